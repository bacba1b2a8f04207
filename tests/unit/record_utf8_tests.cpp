// The UTF-8 bytes of the record file's texts.
#include "engine/records/record_utf8.h"
#include "engine/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case pairs a wide text with the exact bytes expected. The one-, two- and three-byte limits
// are at 0x7F, 0x80, 0x7FF, 0x800 and 0xFFFF. A surrogate pair becomes a single four-byte
// sequence: D83D DCA7 gives 0x10000 + (0x3D << 10) + 0xA7 = 0x1F4A7, which encodes as F0 9F 92 A7.
// A half without its partner becomes EF BF BD, whatever order or position it is in.
TEST(RecordUtf8, EncodesEachCharacterAndReplacesHalfPairs) {
    const struct {
        const wchar_t* text;
        std::string bytes;
    } cases[] = {
        {L"", ""},
        {L"a,\r\n", "a,\r\n"},
        {L"\x7F", "\x7F"},
        {L"\x80", "\xC2\x80"},
        {L"é", "\xC3\xA9"},
        {L"\x7FF", "\xDF\xBF"},
        {L"\x800", "\xE0\xA0\x80"},
        {L"水", "\xE6\xB0\xB4"},
        {L"\xFFFF", "\xEF\xBF\xBF"},
        {L"\xD83D\xDCA7", "\xF0\x9F\x92\xA7"}, // a pair: one character
        {L"\xDBFF\xDFFF", "\xF4\x8F\xBF\xBF"},
        {L"\xD800\xDC00", "\xF0\x90\x80\x80"},
        {L"\xD83Dx", "\xEF\xBF\xBDx"}, // a lone half: U+FFFD
        {L"\xDCA7\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {L"a\xD83D", "a\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        char bytes[16];
        // appendUtf8 writes the bytes from the given offset and returns the offset just past them.
        // That offset is used as the byte count, and 16 bytes hold the longest case.
        const int32_t end = appendUtf8(bytes, countOf(bytes), 0, c.text);
        ASSERT_GE(end, 0) << c.bytes;
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(end)), c.bytes);
    }
}

TEST(RecordUtf8, UnitsBeyondSixteenBitsWhereWideCharactersHoldThem) {
    // A single unit above 0xFFFF is only possible with 32-bit wchar_t, so elsewhere the test does
    // nothing. The highest code point 0x10FFFF takes four bytes, and 0x110000 is replaced by the
    // three bytes of U+FFFD.
    if constexpr (sizeof(wchar_t) == 4) {
        const wchar_t top[] = {static_cast<wchar_t>(0x10FFFF), 0};
        const wchar_t beyond[] = {static_cast<wchar_t>(0x110000), 0};
        char bytes[8];
        ASSERT_EQ(appendUtf8(bytes, countOf(bytes), 0, top), 4);
        EXPECT_EQ(std::string(bytes, 4), "\xF4\x8F\xBF\xBF");
        ASSERT_EQ(appendUtf8(bytes, countOf(bytes), 0, beyond), 3);
        EXPECT_EQ(std::string(bytes, 3), "\xEF\xBF\xBD");
    }
}

// The start offset must lie in 0..capacity and the whole character must fit, or the result is -1.
// 水 takes three bytes, so it fits from 5 (ending at 8) but not from 6. A pair needs four bytes, so
// it fits from 4 but not from 5. An empty or null text returns the offset unchanged, even at the
// capacity.
TEST(RecordUtf8, RefusesWhatDoesNotFitOrABadPlace) {
    char bytes[8] = {};
    EXPECT_EQ(appendUtf8(bytes, 8, 5, L"水"), 8);
    EXPECT_EQ(appendUtf8(bytes, 8, 6, L"水"), -1);
    EXPECT_EQ(appendUtf8(bytes, 8, 4, L"\xD83D\xDCA7"), 8);
    EXPECT_EQ(appendUtf8(bytes, 8, 5, L"\xD83D\xDCA7"), -1);
    EXPECT_EQ(appendUtf8(bytes, 8, 7, L"a"), 8);
    EXPECT_EQ(appendUtf8(bytes, 8, 8, L"a"), -1);
    EXPECT_EQ(appendUtf8(bytes, 8, 8, L""), 8);
    EXPECT_EQ(appendUtf8(bytes, 8, 3, nullptr), 3);
    EXPECT_EQ(appendUtf8(bytes, 8, -1, L""), -1);
    EXPECT_EQ(appendUtf8(bytes, 8, 9, L""), -1);
    EXPECT_EQ(appendUtf8(nullptr, 8, 0, L""), -1);
}

} // namespace
