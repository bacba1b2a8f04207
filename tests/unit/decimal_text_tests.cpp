// A value written back as a person types it: the shortest plain decimal that
// reads back as the same double, never an exponent, never cut to six digits.
#include "engine/decimal_text.h"

#include "engine/entry.h"
#include "engine/number.h"
#include "engine/text.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <ostream>
#include <string>

namespace {

struct DecimalCase {
    double value;
    std::wstring shown;
};

const DecimalCase DECIMAL_CASES[] = {
    {80.00001, L"80.00001"},
    {2.9999999, L"2.9999999"},
    {15.00001, L"15.00001"},
    {1234567, L"1234567"},
    {-0.0, L"0"},
    {0.0, L"0"},
    {0.1, L"0.1"},
    {1e-7, L"0.0000001"},
    {15, L"15"},
    {12.5, L"12.5"},
    {-15, L"-15"},
    {-2.5, L"-2.5"},
    {3, L"3"},
    {80, L"80"},
    {100, L"100"},
    {100000, L"100000"},
    {0.00001, L"0.00001"},
    {0.5, L"0.5"},
    {5.99, L"5.99"},
    {123.456, L"123.456"},
    {1234567.125, L"1234567.125"},
    {0.1 + 0.2, L"0.30000000000000004"},
    {1.0 / 3.0, L"0.3333333333333333"},
    {2.0 / 3.0, L"0.6666666666666666"},
    {9007199254740992.0, L"9007199254740992"},
    {123456789012345680.0, L"123456789012345680"},
    {1e21, L"1000000000000000000000"},
    {-1e-5, L"-0.00001"},
    // The extremes, in full.
    {1e300, L"1" + std::wstring(300, L'0')},
    {-1e300, L"-1" + std::wstring(300, L'0')},
    {5e-324, L"0." + std::wstring(323, L'0') + L"5"},
    {DBL_MAX, L"17976931348623157" + std::wstring(292, L'0')},
    {-DBL_MAX, L"-17976931348623157" + std::wstring(292, L'0')},
    {DBL_MIN, L"0." + std::wstring(307, L'0') + L"22250738585072014"},
    // No number: the sign of a text that names none.
    {std::numeric_limits<double>::infinity(), L"--"},
    {-std::numeric_limits<double>::infinity(), L"--"},
    {std::numeric_limits<double>::quiet_NaN(), L"--"},
};

void PrintTo(const DecimalCase& c, std::ostream* out) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", c.value);
    *out << text;
}

class FormatDecimal : public testing::TestWithParam<DecimalCase> {};

TEST_P(FormatDecimal, WritesTheShortestPlainDecimal) {
    const DecimalCase& c = GetParam();
    wchar_t text[DECIMAL_TEXT_CAPACITY + 1];
    for (wchar_t& unit : text) {
        unit = L'#';
    }
    formatDecimal(c.value, text, DECIMAL_TEXT_CAPACITY);
    EXPECT_EQ(std::wstring(text), c.shown);
    EXPECT_EQ(text[DECIMAL_TEXT_CAPACITY], L'#') << "written past the capacity";
}

INSTANTIATE_TEST_SUITE_P(Values, FormatDecimal, testing::ValuesIn(DECIMAL_CASES));

// What was typed into an entry is shown as typed, once the number is plain.
struct TypedCase {
    const wchar_t* typed;
    const wchar_t* shown;
};

const TypedCase TYPED_CASES[] = {
    {L"0.0000001", L"0.0000001"},
    {L"80.00001", L"80.00001"},
    {L"2.9999999", L"2.9999999"},
    {L"15.00001", L"15.00001"},
    {L"1234567", L"1234567"},
    {L"-0", L"0"},
    {L"0.1", L"0.1"},
    {L"１５．５", L"15.5"},
    {L"15.", L"15"},
    {L"15.50", L"15.5"},
    {L"0015", L"15"},
    {L"+3", L"3"},
    {L".5", L"0.5"},
    {L"12345678901234567890", L"12345678901234567000"},
};

TEST(FormatDecimal, ShowsTypedEntriesAsTyped) {
    for (const TypedCase& c : TYPED_CASES) {
        double value = 42.0;
        ASSERT_EQ(readEntry(c.typed, L"kg", &value), EntryRefusal::None) << c.typed;
        wchar_t text[DECIMAL_TEXT_CAPACITY];
        formatDecimal(value, text, countOf(text));
        EXPECT_STREQ(text, c.shown) << c.typed;
    }
}

// Reads text back as the library does.
double readBack(const wchar_t* text) {
    char narrow[DECIMAL_TEXT_CAPACITY];
    int32_t i = 0;
    for (; text[i] != L'\0'; ++i) {
        narrow[i] = static_cast<char>(text[i]);
    }
    narrow[i] = '\0';
    const char* end = nullptr;
    const double value = readNumber(narrow, narrow + i, &end);
    EXPECT_EQ(end, narrow + i) << narrow;
    return value;
}

// Doubles spread over every exponent, with all kinds of significands; each
// is written as a plain decimal that reads back as it, and one digit fewer
// would not do.
TEST(FormatDecimal, EveryTextReadsBackAsItsValue) {
    uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double value = 0.0;
        static_assert(sizeof value == sizeof state);
        std::memcpy(&value, &state, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        wchar_t text[DECIMAL_TEXT_CAPACITY];
        formatDecimal(value, text, countOf(text));
        const std::wstring shown(text);
        ASSERT_EQ(shown.find_first_not_of(L"-0123456789."), std::wstring::npos) << value;
        ASSERT_LT(shown.size(), static_cast<size_t>(DECIMAL_TEXT_CAPACITY - 1)) << value;
        ASSERT_EQ(readBack(text), value == 0.0 ? 0.0 : value) << shown.c_str();
    }
}

TEST(FormatDecimal, UsesTheFewestDigits) {
    // Each written with fewer significant digits than %.17g gives, and no
    // digit can go: the text less its last digit reads as another value.
    const double values[] = {0.1, 80.00001, 2.9999999, 1e-7, 1.0 / 3.0, 123.456, 5e-324};
    for (double value : values) {
        wchar_t text[DECIMAL_TEXT_CAPACITY];
        formatDecimal(value, text, countOf(text));
        std::wstring shorter(text);
        shorter.pop_back();
        if (!shorter.empty() && shorter.back() == L'.') {
            shorter.pop_back();
        }
        EXPECT_NE(readBack(shorter.c_str()), value) << text;
    }
}

TEST(FormatDecimal, CutsAtTheCapacity) {
    wchar_t text[8];
    for (wchar_t& unit : text) {
        unit = L'#';
    }
    formatDecimal(-1234567.125, text, 5);
    EXPECT_STREQ(text, L"-123");
    EXPECT_EQ(text[5], L'#');
    formatDecimal(1e-7, text, 4);
    EXPECT_STREQ(text, L"0.0");
    formatDecimal(15, text, 1);
    EXPECT_STREQ(text, L"");
    formatDecimal(-0.0, text, 1);
    EXPECT_STREQ(text, L"");
    text[0] = L'x';
    formatDecimal(15, text, 0);
    EXPECT_EQ(text[0], L'x');
    formatDecimal(15, nullptr, 8); // writes nothing, and does not crash
}

struct RoundedCase {
    double value;
    int32_t digits;
    const wchar_t* shown;
};

const RoundedCase ROUNDED_CASES[] = {
    // Six digits, as the fields show default values.
    {15, 6, L"15"},
    {0.5, 6, L"0.5"},
    {1234567, 6, L"1234570"},
    {0.0000001, 6, L"0.0000001"},
    {-2.25, 6, L"-2.25"},
    {-0.0, 6, L"0"},
    {1000000, 6, L"1000000"},
    {3.14159265, 6, L"3.14159"},
    {2.9999999, 6, L"3"},
    {0.000012345678, 6, L"0.0000123457"},
    {2.5, 1, L"2"}, // a tie of the binary value rounds to even, as printf does
    {3.5, 1, L"4"},
    {0.1, 17, L"0.1"},
    {80.00001, 17, L"80.00001"},
    // Digits outside 1 to 17 count as the nearer end.
    {1234567, 0, L"1000000"},
    {1234567, -3, L"1000000"},
    {1.0 / 3.0, 99, L"0.3333333333333333"},
    {std::numeric_limits<double>::infinity(), 6, L"--"},
    {std::numeric_limits<double>::quiet_NaN(), 6, L"--"},
};

TEST(FormatRoundedDecimal, RoundsThenWritesAPlainDecimal) {
    for (const RoundedCase& c : ROUNDED_CASES) {
        wchar_t text[DECIMAL_TEXT_CAPACITY];
        formatRoundedDecimal(c.value, c.digits, text, countOf(text));
        EXPECT_STREQ(text, c.shown) << c.value << " to " << c.digits;
    }
    wchar_t cut[4];
    formatRoundedDecimal(1234567, 6, cut, countOf(cut));
    EXPECT_STREQ(cut, L"123");
}

} // namespace
