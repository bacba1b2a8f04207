// The formula number reader against strtod: the same double, bit for bit, and
// the same characters consumed, on edge texts and a million random decimals.
#include "engine/number.h"
#include "engine/text.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

uint64_t bitsOf(double value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// True when readNumber and strtod agree on text; the first disagreement is
// reported with the text.
bool sameAsStrtod(const char* text) {
    char* strtodEnd = nullptr;
    const double expected = std::strtod(text, &strtodEnd);
    const char* end = nullptr;
    const double value = readNumber(text, text + std::strlen(text), &end);
    if (bitsOf(value) == bitsOf(expected) && end == strtodEnd) {
        return true;
    }
    ADD_FAILURE() << "\"" << text << "\": read " << value << " (" << std::hex << bitsOf(value)
                  << ") up to " << std::dec << (end - text) << ", strtod " << expected << " ("
                  << std::hex << bitsOf(expected) << ") up to " << std::dec << (strtodEnd - text);
    return false;
}

const char* const EDGE_TEXTS[] = {
    // The formula numbers and the forms the evaluator accepts or refuses.
    "0",
    "1",
    "2",
    "8",
    "10",
    "20",
    "50",
    "100",
    "1000",
    "1500",
    "0.5",
    "46.9",
    "2.5",
    "3.5",
    ".5",
    "5.",
    ".",
    ".e5",
    "..5",
    "2e",
    "2e+",
    "2e-",
    "2E5",
    "2e+5",
    "2e-5",
    "2.e3",
    ".5e1",
    "1.2.3",
    "10)",
    "2*3",
    "1e5x",
    "5..",
    "1_",
    "7w",
    // Hexadecimal forms, read by strtod alone.
    "0x10",
    "0x1p4",
    "0X1.8p1",
    "0x",
    "0xg",
    "0x.8",
    "0x1P-1074",
    "0x1p1024",
    "0xffp-2",
    // Texts that start with no number.
    "x",
    " 1",
    "\t2",
    "-1",
    "+1",
    "inf",
    "nan",
    "",
    "e5",
    // Leading zeros, in front and behind the point.
    "00012",
    "000",
    "0.000",
    "00.0001",
    "0000000000000000000000000001",
    "0.0000000000000000000001",
    "0e0",
    "0e999",
    "0e-999",
    "0.0e+99999999999999999999",
    // Around the shortcut for short decimals: 15 and 16 digits, 10^22 and 10^23.
    "123456789012345",
    "1234567890123456",
    "999999999999999",
    "9999999999999999",
    "1e22",
    "1e23",
    "1e-22",
    "1e-23",
    "123456789012345e22",
    "123456789012345e-22",
    "1.23456789012345",
    "0.000000000000001",
    "100000000000000000000000",
    "4.5e15",
    "9007199254740992",
    // Halfway cases between two doubles.
    "9007199254740993",
    "9007199254740995",
    "9007199254740993.0000000000000000001",
    "1.00000000000000011102230246251565404236316680908203125",
    "1.00000000000000011102230246251565404236316680908203124",
    "1.00000000000000011102230246251565404236316680908203126",
    "0.1",
    "0.2",
    "0.3",
    "2.5000000000000000000000000000001",
    "8.5",
    "0.15625",
    // The largest double, and past it to infinity.
    "1.7976931348623157e308",
    "1.7976931348623158e308",
    "1.7976931348623159e308",
    "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977"
    "5872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548458"
    "1771153176447573027006985557136695962284291481986083493647529271907416844436551070434271155969"
    "9508093042880177904174497792",
    "1e308",
    "1e309",
    "1e999",
    "1e99999999999999999999",
    "123e306",
    // The smallest normal, the subnormals, and below them to zero.
    "2.2250738585072014e-308",
    "2.2250738585072011e-308",
    "2.2250738585072009e-308",
    "4.9406564584124654e-324",
    "5e-324",
    "3e-324",
    "2.4703282292062328e-324",
    "2.4703282292062327e-324",
    "2.4703282292062327208828439643411e-324",
    "1e-324",
    "1e-400",
    "1e-99999999999999999999",
    // Mantissas of 20 digits and more.
    "12345678901234567890",
    "12345678901234567890123",
    "0.12345678901234567890123e5",
    "98765432109876543210987654321e-30",
    "3.14159265358979323846264338327950288",
    "1000000000000000000000000000000000000000000000000000000000000000000000001",
    "0.000000000000000000000000000000000000000000000000000000000000000000000012345678901234567",
    // Exponents written long.
    "1e0000000000000000000000000000001",
    "1e-0000000000000000000000000000001",
    "1E+022",
    "1e+23",
    "2e-0",
};

TEST(NumberReading, EdgeTextsReadAsStrtodReadsThem) {
    for (const char* text : EDGE_TEXTS) {
        sameAsStrtod(text);
    }
}

// splitmix64: the same sequence on every build.
struct Random {
    uint64_t state;
    uint64_t next() {
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
};

// One random decimal text: digits with an optional point, some leading
// zeros, an optional exponent of either sign and case; or a random double
// printed with 1 to 17 digits; or such a double with digits added near the
// halfway point to its neighbour; each sometimes followed by other text.
void randomText(Random& random, char* text, int capacity) {
    int length = 0;
    auto put = [&](char c) {
        if (length < capacity - 1) {
            text[length++] = c;
        }
    };
    const int kind = random.below(3);
    if (kind == 0) {
        for (int zeros = random.below(4) == 0 ? random.below(5) : 0; zeros > 0; --zeros) {
            put('0');
        }
        const int whole = random.below(22);
        for (int i = 0; i < whole; ++i) {
            put(static_cast<char>('0' + random.below(10)));
        }
        if (random.below(2) == 0 || whole == 0) {
            put('.');
            const int fraction = random.below(22);
            for (int i = 0; i < fraction; ++i) {
                put(static_cast<char>('0' + random.below(10)));
            }
        }
    } else {
        double value = 0;
        do {
            const uint64_t bits = random.next() & 0x7FFFFFFFFFFFFFFFULL;
            std::memcpy(&value, &bits, sizeof value);
        } while (value != value || value - value != 0); // finite only
        char printed[64];
        std::snprintf(printed, sizeof printed, "%.*e", random.below(17), value);
        // The exponent is written below, so only the digits are kept.
        const char* e = std::strchr(printed, 'e');
        for (const char* p = printed; p != e; ++p) {
            put(*p);
        }
        if (kind == 2) {
            put(random.below(2) ? '5' : '4');
            for (int i = random.below(25); i > 0; --i) {
                put(random.below(2) ? '0' : '9');
            }
            put(static_cast<char>('0' + random.below(10)));
        }
        put('e');
        put(*(e + 1));
        for (const char* p = e + 2; *p; ++p) {
            put(*p);
        }
        text[length] = 0;
        return;
    }
    if (random.below(2) == 0) {
        put(random.below(2) ? 'e' : 'E');
        const int sign = random.below(3);
        if (sign != 0) {
            put(sign == 1 ? '+' : '-');
        }
        const int exponent = random.below(4) == 0 ? random.below(400) : random.below(30);
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", exponent);
        for (const char* p = digits; *p; ++p) {
            put(*p);
        }
    }
    const char* const tails[] = {"", "", "", "+w", ")", "e", "e+", ".5", "x"};
    for (const char* p = tails[random.below(countOf(tails))]; *p; ++p) {
        put(*p);
    }
    text[length] = 0;
}

TEST(NumberReading, AMillionRandomDecimalsReadAsStrtodReadsThem) {
    constexpr int COUNT = 1000000;
    Random random{20240611};
    int failures = 0;
    for (int i = 0; i < COUNT && failures < 10; ++i) {
        char text[128];
        randomText(random, text, countOf(text));
        if (!sameAsStrtod(text)) {
            ++failures;
        }
    }
    EXPECT_EQ(failures, 0);
}

} // namespace
