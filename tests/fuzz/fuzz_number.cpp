// Fuzzes the formula number reader against strtod on arbitrary text: the
// same double, bit for bit, and the same characters consumed.
#include "engine/number.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The evaluator reads from a zero-terminated formula; so do both here.
    const std::string text(reinterpret_cast<const char*>(data), size);
    char* strtodEnd = nullptr;
    const double expected = std::strtod(text.c_str(), &strtodEnd);
    const char* end = nullptr;
    const double value = readNumber(text.c_str(), text.c_str() + text.size(), &end);
    uint64_t expectedBits = 0;
    uint64_t valueBits = 0;
    std::memcpy(&expectedBits, &expected, sizeof expectedBits);
    std::memcpy(&valueBits, &value, sizeof valueBits);
    FUZZ_CHECK(end == strtodEnd);
    FUZZ_CHECK(valueBits == expectedBits);
    return 0;
}
