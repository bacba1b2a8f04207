// Reading a typed input field: what reads as which number, and what is
// refused rather than read as a number the person did not mean.
#include "engine/entry.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct EntryCase {
    std::wstring text;
    bool accepted;
    double value; // when accepted
};

constexpr bool REFUSED = false;
constexpr bool READS = true;

std::wstring blanks(int count) {
    return std::wstring(static_cast<size_t>(count), L' ');
}

TEST(ReadEntry, ReadsOrRefusesEveryEntry) {
    const EntryCase cases[] = {
        {L"15", READS, 15.0},
        {L"12.5", READS, 12.5},
        {L"", READS, 0.0},    // an empty entry reads 0
        {L"   ", READS, 0.0}, // so does one of blanks alone
        {L"   15", READS, 15.0},
        {L"  12", READS, 12.0},
        {L"\t7", READS, 7.0}, // the library skips a tab before a number
        // Units after the number are ignored.
        {L"12kg", READS, 12.0},
        {L"12 kg", READS, 12.0},
        {L"12公斤", READS, 12.0},
        {L"15 (体重)", READS, 15.0},
        {L"15.5.", READS, 15.5},
        {L"-15", READS, -15.0}, // the sign is the clinician's business
        {L"1e1", READS, 10.0},
        {L"1e3", READS, 1000.0},
        {L"0x10", READS, 16.0},
        {L"0x1p3", READS, 8.0},
        {L"0.1", READS, 0.1},    // read exactly as the compiler reads 0.1
        {L"1e-999", READS, 0.0}, // underflow gives a finite zero
        // What a Chinese input method types in full-width mode.
        {L"１５", READS, 15.0},
        {L"１５．５", READS, 15.5},
        {L"15．5", READS, 15.5},
        {L"　15", READS, 15.0}, // ideographic space
        {L"　", READS, 0.0},
        {L"－１５", READS, -15.0},
        {L"＋１５", READS, 15.0},
        {L"１２ｋｇ", READS, 12.0},
        {L"1５", READS, 15.0},
        // No finite number.
        {L"abc", REFUSED, 0.0},
        {L"inf", REFUSED, 0.0},
        {L"-inf", REFUSED, 0.0},
        {L"nan", REFUSED, 0.0},
        {L"1e999", REFUSED, 0.0},
        {L"-1e999", REFUSED, 0.0},
        {L"\t\t", REFUSED, 0.0},
        {L"kg12", REFUSED, 0.0},
        {L".", REFUSED, 0.0},
        {L"-", REFUSED, 0.0},
        {L"，5", REFUSED, 0.0},
        {L"−15", REFUSED, 0.0}, // U+2212 is not the minus a keyboard types
        // A digit after the number: meant as some other number.
        {L"7,5", REFUSED, 0.0},
        {L"5,5", REFUSED, 0.0},
        {L"1 5", REFUSED, 0.0},
        {L"15.5.1", REFUSED, 0.0},
        {L"12kg3", REFUSED, 0.0},
        {L"７，５", REFUSED, 0.0},
        {L"15。5", REFUSED, 0.0}, // the ideographic full stop is no decimal point
        {L"1　5", REFUSED, 0.0},
        {L"12kg３", REFUSED, 0.0},
        {L"1ｅ5", REFUSED, 0.0},
        // Read whole or not at all.
        {blanks(126) + L"75", REFUSED, 0.0},
        {blanks(125) + L"75", READS, 75.0},
        {blanks(127), READS, 0.0},
        {blanks(128), REFUSED, 0.0},
        {L"12" + std::wstring(125, L'k'), READS, 12.0},
        {L"12" + std::wstring(126, L'k'), REFUSED, 0.0},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "entry \"" << c.text << "\"");
        constexpr double untouched = 42.0;
        double value = untouched;
        EXPECT_EQ(readEntry(c.text.c_str(), &value), c.accepted);
        // A refused entry leaves the value alone.
        EXPECT_EQ(value, c.accepted ? c.value : untouched);
    }
}

} // namespace
