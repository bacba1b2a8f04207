// Reading a typed input field: what reads as which number, what is refused
// (and why) rather than read as a number the person did not mean, and which
// values lie in an input's plausible range.
#include "engine/entry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

// Failures name the cause rather than print its bytes.
static void PrintTo(EntryRefusal refusal, std::ostream* out) {
    const char* const NAMES[] = {
        "None",           "NoNumber",  "NotTheUnit",      "SecondNumber",
        "TooLong",        "Tab",       "InvisibleBefore", "InvisibleInside",
        "InvisibleAfter", "Invisible", "Empty",           "Impossible"};
    *out << NAMES[static_cast<int>(refusal)];
}

namespace {

struct EntryCase {
    std::wstring text;
    const wchar_t* unit; // the input's unit
    EntryRefusal refusal;
    double value; // when read
};

constexpr EntryRefusal READS = EntryRefusal::None;
constexpr EntryRefusal NO_NUMBER = EntryRefusal::NoNumber;
constexpr EntryRefusal NOT_THE_UNIT = EntryRefusal::NotTheUnit;
constexpr EntryRefusal SECOND_NUMBER = EntryRefusal::SecondNumber;
constexpr EntryRefusal TOO_LONG = EntryRefusal::TooLong;
constexpr EntryRefusal TAB = EntryRefusal::Tab;
constexpr EntryRefusal INVISIBLE_BEFORE = EntryRefusal::InvisibleBefore;
constexpr EntryRefusal INVISIBLE_INSIDE = EntryRefusal::InvisibleInside;
constexpr EntryRefusal INVISIBLE_AFTER = EntryRefusal::InvisibleAfter;
constexpr EntryRefusal INVISIBLE = EntryRefusal::Invisible;

std::wstring blanks(int count) {
    return std::wstring(static_cast<size_t>(count), L' ');
}

const wchar_t KG[] = L"kg";
const wchar_t PERCENT[] = L"%";
const wchar_t* const NO_UNIT = nullptr;
const wchar_t EMPTY_UNIT[] = L"";

const EntryCase ENTRY_CASES[] = {
    {L"15", KG, READS, 15.0},
    {L"12.5", KG, READS, 12.5},
    {L"", KG, READS, 0.0},    // an empty entry reads 0
    {L"   ", KG, READS, 0.0}, // so does one of blanks alone
    {L"   15", KG, READS, 15.0},
    {L"  12", KG, READS, 12.0},
    {L"15  ", KG, READS, 15.0},
    {L"-15", KG, READS, -15.0},
    {L"0.1", KG, READS, 0.1}, // read exactly as the compiler reads 0.1
    {L"0.0000001", KG, READS, 1e-7},
    {L"80.00001", KG, READS, 80.00001},
    {L"2.9999999", KG, READS, 2.9999999},
    {L"1234567", KG, READS, 1234567.0},
    {L"+15", KG, READS, 15.0},
    {L"-0", KG, READS, -0.0},
    {L"15.", KG, READS, 15.0},
    {L".5", KG, READS, 0.5},
    {L"-.5", KG, READS, -0.5},
    {L"0015", KG, READS, 15.0},
    // More digits than a double holds, rounded as the compiler rounds them.
    {L"0.30000000000000000000000000000000001", KG, READS, 0.30000000000000000000000000000000001},
    {L"1" + std::wstring(126, L'0'), KG, READS, 1e126},
    {L"9007199254740993", KG, READS, 9007199254740992.0}, // a tie, to the even double
    // The input's own unit, in any case and width, with blanks around it.
    {L"12kg", KG, READS, 12.0},
    {L"12 kg", KG, READS, 12.0},
    {L"12 KG", KG, READS, 12.0},
    {L"12Kg", KG, READS, 12.0},
    {L"12kG  ", KG, READS, 12.0},
    {L"12公斤", KG, READS, 12.0},
    {L"12 公斤", KG, READS, 12.0},
    {L"12千克", KG, READS, 12.0},
    {L"１２ｋｇ", KG, READS, 12.0},
    {L"１２ＫＧ", KG, READS, 12.0},
    {L"12　kg　", KG, READS, 12.0}, // ideographic spaces
    // Every space separator pasted from a document or a chat tool is a blank,
    // before and after the number and before the unit.
    {L"15\u00A0kg", KG, READS, 15.0},
    {L"\u00A015", KG, READS, 15.0},
    {L"\u00A015\u00A0", KG, READS, 15.0},
    {L"\u00A0", KG, READS, 0.0},
    {L"\u00A0\u3000 ", KG, READS, 0.0},
    {L"15\u1680kg", KG, READS, 15.0},
    {L"15\u2000kg", KG, READS, 15.0},
    {L"15\u2001kg", KG, READS, 15.0},
    {L"15\u2002kg", KG, READS, 15.0},
    {L"15\u2003kg", KG, READS, 15.0},
    {L"15\u2004kg", KG, READS, 15.0},
    {L"15\u2005kg", KG, READS, 15.0},
    {L"15\u2006kg", KG, READS, 15.0},
    {L"15\u2007kg", KG, READS, 15.0},
    {L"15\u2008kg", KG, READS, 15.0},
    {L"15\u2009kg", KG, READS, 15.0},
    {L"15\u200Akg", KG, READS, 15.0},
    {L"15\u202Fkg", KG, READS, 15.0},
    {L"15\u205Fkg", KG, READS, 15.0},
    {L"\u2009１５．５\u202F％", PERCENT, READS, 15.5},
    // The invisible zero-width space, word joiner and byte-order mark that
    // chat tools and web pages leave around a pasted text are blanks too.
    {L"\u200B15", KG, READS, 15.0},
    {L"15\u200B", KG, READS, 15.0},
    {L"\uFEFF15", KG, READS, 15.0},
    {L"15\uFEFF", KG, READS, 15.0},
    {L"\u206015\u2060", KG, READS, 15.0},
    {L"\uFEFF\u200B15 kg\u2060", KG, READS, 15.0},
    {L"15\u200Bkg", KG, READS, 15.0},
    {L"\u200B", KG, READS, 0.0},
    {L"\uFEFF５％", PERCENT, READS, 5.0},
    {L"12\u00A0公斤", KG, READS, 12.0},
    {L"5%", PERCENT, READS, 5.0},
    {L"5 ％", PERCENT, READS, 5.0},
    {L"５％", PERCENT, READS, 5.0},
    {L"3 ml/h", L"ml/h", READS, 3.0},
    {L"3 ML/H", L"ml/h", READS, 3.0},
    {L"12 kg", L"KG", READS, 12.0}, // the unit as the tool writes it is compared the same way
    {L"12 公斤", L"ＫＧ", READS, 12.0},
    {L"2 m2", L"m2", READS, 2.0}, // a unit's own digit is no second number
    // What a Chinese input method types in full-width mode.
    {L"１５", KG, READS, 15.0},
    {L"１５．５", KG, READS, 15.5},
    {L"15．5", KG, READS, 15.5},
    {L"　15", KG, READS, 15.0}, // ideographic space
    {L"　", KG, READS, 0.0},
    {L"－１５", KG, READS, -15.0},
    {L"＋１５", KG, READS, 15.0},
    {L"1５", KG, READS, 15.0},
    {L"９０", KG, READS, 90.0}, // the first and last full-width digits
    // A unit's letters at the ends of the alphabet, in either case and width.
    {L"3 ＺＡ", L"za", READS, 3.0},
    {L"3 ｚａ", L"ZA", READS, 3.0},
    {L"3 ZA", L"za", READS, 3.0},
    {L"3 ＺＡ", L"zb", NOT_THE_UNIT, 0.0},
    // No plain decimal: the library's own forms of numbers are none.
    {L"abc", KG, NO_NUMBER, 0.0},
    {L"inf", KG, NO_NUMBER, 0.0},
    {L"-inf", KG, NO_NUMBER, 0.0},
    {L"infinity", KG, NO_NUMBER, 0.0},
    {L"nan", KG, NO_NUMBER, 0.0},
    {L"0x10", KG, NO_NUMBER, 0.0},
    {L"0X10", KG, NO_NUMBER, 0.0},
    {L"0x1p4", KG, NO_NUMBER, 0.0},
    {L"0x1p3", KG, NO_NUMBER, 0.0},
    {L"0x10kg", KG, NO_NUMBER, 0.0},
    {L"-0x10", KG, NO_NUMBER, 0.0},
    {L"0x.8", KG, NO_NUMBER, 0.0},
    {L"1e1", KG, NO_NUMBER, 0.0},
    {L"1e1", PERCENT, NO_NUMBER, 0.0},
    {L"1E-1", KG, NO_NUMBER, 0.0},
    {L"1e+1", KG, NO_NUMBER, 0.0},
    {L"1e3", KG, NO_NUMBER, 0.0},
    {L"1.5e1 kg", KG, NO_NUMBER, 0.0},
    {L" 1e1 ", KG, NO_NUMBER, 0.0},
    {L"１ｅ１", KG, SECOND_NUMBER, 0.0}, // a full-width e is no exponent: digits after
    {L"1e999", KG, NO_NUMBER, 0.0},
    {L"-1e999", KG, NO_NUMBER, 0.0},
    {L"1e-999", KG, NO_NUMBER, 0.0},
    {L"\t\t", KG, TAB, 0.0},
    {L"\t7", KG, TAB, 0.0}, // a tab is no blank
    {L"\u00A0\t7", KG, TAB, 0.0},
    {L"1\t5", KG, TAB, 0.0},
    {L"\t\u202E15", KG, TAB, 0.0}, // named as the tab it is, whatever else is there
    {L"+-1", KG, NO_NUMBER, 0.0},
    {L"--1", KG, NO_NUMBER, 0.0},
    {L"kg12", KG, NO_NUMBER, 0.0},
    {L"kg", KG, NO_NUMBER, 0.0},
    {L".", KG, NO_NUMBER, 0.0},
    {L"-", KG, NO_NUMBER, 0.0},
    {L"，5", KG, NO_NUMBER, 0.0},
    {L"−15", KG, NO_NUMBER, 0.0}, // U+2212 is not the minus a keyboard types
    {L"ｉｎｆ", KG, NO_NUMBER, 0.0},
    // Something after the number that is not the input's unit.
    {L"30斤", KG, NOT_THE_UNIT, 0.0},
    {L"15磅", KG, NOT_THE_UNIT, 0.0},
    {L"7.7lb", KG, NOT_THE_UNIT, 0.0},
    {L"3500g", KG, NOT_THE_UNIT, 0.0},
    {L"1l", KG, NOT_THE_UNIT, 0.0},
    {L"1O", PERCENT, NOT_THE_UNIT, 0.0}, // the letter O typed for a zero
    {L"15 (体重)", KG, NOT_THE_UNIT, 0.0},
    {L"15.5.", KG, NOT_THE_UNIT, 0.0},
    {L"12kgs", KG, NOT_THE_UNIT, 0.0},
    {L"12k", KG, NOT_THE_UNIT, 0.0},
    {L"12 kg kg", KG, NOT_THE_UNIT, 0.0},
    {L"12%", KG, NOT_THE_UNIT, 0.0},
    {L"5kg", PERCENT, NOT_THE_UNIT, 0.0},
    {L"5公斤", PERCENT, NOT_THE_UNIT, 0.0}, // the words for kg only where the unit is kg
    {L"5 ％％", PERCENT, NOT_THE_UNIT, 0.0},
    {L"12公", KG, NOT_THE_UNIT, 0.0},
    {L"1ｅ", KG, NOT_THE_UNIT, 0.0},
    {L"1e", KG, NOT_THE_UNIT, 0.0},        // no exponent without its digits
    {L"0x", KG, NOT_THE_UNIT, 0.0},        // nor hexadecimal without digits
    {L"7\t", KG, TAB, 0.0},                // a tab is no blank after the number either
    {L"12kg", NO_UNIT, NOT_THE_UNIT, 0.0}, // an input without a unit takes nothing
    {L"12kg", EMPTY_UNIT, NOT_THE_UNIT, 0.0},
    {L"12 ", NO_UNIT, READS, 12.0},
    {L"12", EMPTY_UNIT, READS, 12.0},
    // Digits after the number: meant as some other number.
    {L"7,5", KG, SECOND_NUMBER, 0.0},
    {L"5,5", PERCENT, SECOND_NUMBER, 0.0},
    {L"1 5", KG, SECOND_NUMBER, 0.0},
    {L"15.5.1", KG, SECOND_NUMBER, 0.0},
    {L"12kg3", KG, SECOND_NUMBER, 0.0},
    {L"７，５", KG, SECOND_NUMBER, 0.0},
    {L"15。5", KG, SECOND_NUMBER, 0.0}, // the ideographic full stop is no decimal point
    {L"1　5", KG, SECOND_NUMBER, 0.0},
    {L"1\u00A05", KG, SECOND_NUMBER, 0.0},
    {L"1\u20095", KG, SECOND_NUMBER, 0.0},
    {L"12kg３", KG, SECOND_NUMBER, 0.0},
    {L"1ｅ5", KG, SECOND_NUMBER, 0.0},
    {L"1 5", NO_UNIT, SECOND_NUMBER, 0.0},
    {L"1\u200B5", KG, SECOND_NUMBER, 0.0}, // an invisible blank parts digits as "1 5" does
    {L"1\uFEFF5", KG, SECOND_NUMBER, 0.0},
    {L"1\u20605", KG, SECOND_NUMBER, 0.0},
    // Every other control or format character, invisible in the field, is
    // refused and placed against the digits.
    {L"\u202E15", KG, INVISIBLE_BEFORE, 0.0}, // right-to-left override
    {L"\u200F15", KG, INVISIBLE_BEFORE, 0.0}, // right-to-left mark
    {L"15\u202E", KG, INVISIBLE_AFTER, 0.0},
    {L"15\u200F", KG, INVISIBLE_AFTER, 0.0},
    {L"1\u202E5", KG, INVISIBLE_INSIDE, 0.0},
    {L"1\u200D5", KG, INVISIBLE_INSIDE, 0.0}, // zero-width joiner
    {L"1.\u200C5", KG, INVISIBLE_INSIDE, 0.0},
    {L"15 \u200Ekg", KG, INVISIBLE_AFTER, 0.0},
    {L"-\u202A15", KG, INVISIBLE_BEFORE, 0.0},
    {L"\u206615\u2069", KG, INVISIBLE_BEFORE, 0.0}, // isolates
    {L"15\u00AD", KG, INVISIBLE_AFTER, 0.0},        // soft hyphen
    {L"15\u2061", KG, INVISIBLE_AFTER, 0.0},
    {L"15\u0007", KG, INVISIBLE_AFTER, 0.0}, // a control character
    {L"\u001B15", KG, INVISIBLE_BEFORE, 0.0},
    {L"15\u0085", KG, INVISIBLE_AFTER, 0.0},
    {L"15\n", KG, INVISIBLE_AFTER, 0.0},
    {L"1\u06015", KG, INVISIBLE_INSIDE, 0.0},
    {L"15\uFFF9", KG, INVISIBLE_AFTER, 0.0},
    {L"15\U000E0001", KG, INVISIBLE_AFTER, 0.0}, // a language tag, as a surrogate pair
    {L"15\U0001D173", KG, INVISIBLE_AFTER, 0.0},
    {L"\u202E", KG, INVISIBLE, 0.0},
    {L"abc\u200F", KG, INVISIBLE, 0.0},
    // Neighbours of the invisible characters are visible and read as before.
    {L"15\u2065", KG, NOT_THE_UNIT, 0.0},
    {L"15\u00AC", KG, NOT_THE_UNIT, 0.0},
    {L"15\u00A0", KG, READS, 15.0},
    {L"15\U0001D17B", KG, NOT_THE_UNIT, 0.0},
    // Read whole or not at all.
    {blanks(126) + L"75", KG, TOO_LONG, 0.0},
    {blanks(125) + L"75", KG, READS, 75.0},
    {blanks(127), KG, READS, 0.0},
    {blanks(128), KG, TOO_LONG, 0.0},
    {L"12" + blanks(123) + L"kg", KG, READS, 12.0},
    {L"12" + blanks(124) + L"kg", KG, TOO_LONG, 0.0},
    {L"12" + std::wstring(125, L'k'), KG, NOT_THE_UNIT, 0.0},
    {L"12" + std::wstring(126, L'k'), KG, TOO_LONG, 0.0},
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.text) << " for the unit "
         << testing::PrintToString(std::wstring(c.unit ? c.unit : L"(none)"));
}

class ReadEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(ReadEntry, ReadsOrRefusesWithItsCause) {
    const EntryCase& c = GetParam();
    constexpr double untouched = 42.0;
    double value = untouched;
    EXPECT_EQ(readEntry(c.text.c_str(), c.unit, &value), c.refusal);
    // A refused entry leaves the value alone.
    EXPECT_EQ(value, c.refusal == READS ? c.value : untouched);
}

INSTANTIATE_TEST_SUITE_P(Entries, ReadEntry, testing::ValuesIn(ENTRY_CASES));

struct RangeCase {
    double min;
    double max;
    double value;
    bool inside;
};

const RangeCase RANGE_CASES[] = {
    {3, 80, 15, true},
    {3, 80, 3, true}, // both bounds belong to the range
    {3, 80, 80, true},
    {3, 80, 2.999, false},
    {3, 80, 80.001, false},
    {3, 80, 150, false},
    {3, 80, 0, false},
    {3, 80, -15, false},
    {1, 15, 5.99, true},
    {1, 15, 1, true},
    {1, 15, 15, true},
    {1, 15, 0, false},
    {1, 15, 20, false},
    {1, 15, 0.5, false},
    // A NaN bound leaves its side open.
    {NO_BOUND, 80, -1e300, true},
    {NO_BOUND, 80, 80, true},
    {NO_BOUND, 80, 81, false},
    {3, NO_BOUND, 1e300, true},
    {3, NO_BOUND, 3, true},
    {3, NO_BOUND, 2, false},
    {NO_BOUND, NO_BOUND, -1e300, true},
    {NO_BOUND, NO_BOUND, 0, true},
    {NO_BOUND, NO_BOUND, 1e300, true},
    // A value that is no number lies outside any bound.
    {3, 80, NO_BOUND, false},
    {NO_BOUND, NO_BOUND, NO_BOUND, true},
    {-0.0, 0.0, 0.0, true},
    {0.0, 0.0, -0.0, true},
};

void PrintTo(const RangeCase& c, std::ostream* out) {
    *out << c.value << " in [" << c.min << ", " << c.max << "]";
}

class IsPlausible : public testing::TestWithParam<RangeCase> {};

TEST_P(IsPlausible, TellsInsideFromOutside) {
    const RangeCase& c = GetParam();
    const InputField input = {"x", L"X", L"kg", 0, c.min, c.max};
    EXPECT_EQ(isPlausible(input, c.value), c.inside);
}

INSTANTIATE_TEST_SUITE_P(Ranges, IsPlausible, testing::ValuesIn(RANGE_CASES));

// Inputs with the possible limits of a weight (more than 0) and of a degree
// of dehydration (0 or more, less than 100), and with no limits.
const InputField WEIGHT = {"w", L"体重", L"kg", 15, 3, 80, {0, false}, NO_LIMIT};
const InputField DEGREE = {"pct", L"脱水程度", L"%", 5, 1, 15, {0, true}, {100, false}};
const InputField UP_TO_TEN = {"n", L"次数", nullptr, 5, 1, 8, NO_LIMIT, {10, true}};
const InputField ANY = {"x", L"任意", L"kg", 0, NO_BOUND, NO_BOUND};

struct PossibleCase {
    const InputField* input;
    std::wstring text;
    EntryRefusal refusal;
    double value; // when read
};

constexpr EntryRefusal EMPTY = EntryRefusal::Empty;
constexpr EntryRefusal IMPOSSIBLE = EntryRefusal::Impossible;

const PossibleCase POSSIBLE_CASES[] = {
    {&WEIGHT, L"15", READS, 15.0},
    {&WEIGHT, L"0.0000001", READS, 1e-7},
    {&WEIGHT, L"2.9", READS, 2.9}, // unusual, but possible: only asked about
    {&WEIGHT, L"150", READS, 150.0},
    {&WEIGHT, L"0", IMPOSSIBLE, 0.0},
    {&WEIGHT, L"-0", IMPOSSIBLE, 0.0},
    {&WEIGHT, L"0.0", IMPOSSIBLE, 0.0},
    {&WEIGHT, L"-15", IMPOSSIBLE, 0.0},
    {&WEIGHT, L"－１５", IMPOSSIBLE, 0.0},
    {&WEIGHT, L"０", IMPOSSIBLE, 0.0},
    {&WEIGHT, L"", EMPTY, 0.0},
    {&WEIGHT, L"   ", EMPTY, 0.0},
    {&WEIGHT, L"\u3000\u200B", EMPTY, 0.0},
    {&WEIGHT, L"abc", NO_NUMBER, 0.0}, // what cannot be read is refused as such first
    {&WEIGHT, L"-1 5", SECOND_NUMBER, 0.0},
    {&DEGREE, L"0", READS, 0.0}, // no dehydration
    {&DEGREE, L"", READS, 0.0},
    {&DEGREE, L"-0", READS, -0.0},
    {&DEGREE, L"16", READS, 16.0},
    {&DEGREE, L"99.99", READS, 99.99},
    {&DEGREE, L"-1", IMPOSSIBLE, 0.0},
    {&DEGREE, L"-0.0001", IMPOSSIBLE, 0.0},
    {&DEGREE, L"100", IMPOSSIBLE, 0.0},
    {&DEGREE, L"100 %", IMPOSSIBLE, 0.0},
    {&DEGREE, L"150", IMPOSSIBLE, 0.0},
    {&UP_TO_TEN, L"10", READS, 10.0},
    {&UP_TO_TEN, L"10.0000001", IMPOSSIBLE, 0.0},
    {&UP_TO_TEN, L"-1e0", NO_NUMBER, 0.0},
    {&UP_TO_TEN, L"-1000000", READS, -1000000.0},
    {&ANY, L"", READS, 0.0},
    {&ANY, L"-15", READS, -15.0},
};

void PrintTo(const PossibleCase& c, std::ostream* out) {
    *out << testing::PrintToString(c.text) << " for " << c.input->key;
}

class ReadInputEntry : public testing::TestWithParam<PossibleCase> {};

TEST_P(ReadInputEntry, RefusesWhatNoPatientHas) {
    const PossibleCase& c = GetParam();
    constexpr double untouched = 42.0;
    double value = untouched;
    EXPECT_EQ(readInputEntry(*c.input, c.text.c_str(), &value), c.refusal);
    if (c.refusal == READS) {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::signbit(value), std::signbit(c.value));
    } else {
        EXPECT_EQ(value, untouched);
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, ReadInputEntry, testing::ValuesIn(POSSIBLE_CASES));

} // namespace
