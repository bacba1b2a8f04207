// The record file's text: header and data rows with their quoting and
// cutting, their UTF-8 bytes, and what goes before a row given the bytes that
// a file already holds.
#include "engine/record_row.h"
#include "engine/text.h"
#include "engine/tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const InputField FLUID_INPUTS[] = {
    {"w", L"体重", L"kg", 15, NO_BOUND, NO_BOUND},
    {"pct", L"脱水程度", L"%", 5, NO_BOUND, NO_BOUND},
};
const ToolDefinition FLUID_TOOL = {21,      L"Varnel", nullptr,      L"儿科", L"ref",
                                   nullptr, 2,         FLUID_INPUTS, 0,       nullptr,
                                   0,       nullptr,   FormulaTool};

const ToolDefinition NO_INPUT_TOOL = {7,       L"Roster", nullptr, L"护理", L"ref",  nullptr,    0,
                                      nullptr, 0,         nullptr, 0,       nullptr, ShiftRoster};

const RecordTime MORNING = {2025, 3, 1, 9, 41, 7};

const wchar_t FLUID_RESULT[] = L"累积损失：750 ml\r\n"
                               L"前 8 小时：375 ml\r\n"
                               L"前 8 小时速度：46.9 ml/h\r\n"
                               L"每日维持量：1250 ml\r\n";

std::wstring dataRow(const ToolDefinition& tool, const double* values, const wchar_t* result,
                     const RecordTime& time = MORNING) {
    wchar_t row[RECORD_ROW_CAPACITY];
    buildDataRow(tool, values, result, time, row, countOf(row));
    return row;
}

TEST(RecordHeader, ListsTimeToolEachLabelAndResult) {
    wchar_t row[RECORD_HEADER_CAPACITY];
    buildHeaderRow(FLUID_TOOL, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,体重,脱水程度,结果\r\n");
    buildHeaderRow(NO_INPUT_TOOL, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,结果\r\n");
}

TEST(RecordHeader, BuiltInToolHasItsTwoInputs) {
    wchar_t row[RECORD_HEADER_CAPACITY];
    buildHeaderRow(builtInTool(), row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,体重,脱水程度,结果\r\n");
}

TEST(RecordHeader, ACutHeaderStillEndsItsLine) {
    wchar_t row[11];
    buildHeaderRow(FLUID_TOOL, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,体重\r\n");
}

TEST(RecordRow, BuiltInExampleIsOneRowWithItsResultQuoted) {
    const double values[] = {15, 5};
    EXPECT_EQ(dataRow(FLUID_TOOL, values, FLUID_RESULT),
              L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,\"累积损失：750 ml\r\n"
              L"前 8 小时：375 ml\r\n"
              L"前 8 小时速度：46.9 ml/h\r\n"
              L"每日维持量：1250 ml\r\n\"\r\n");
}

TEST(RecordRow, ValuesPrintAsPercentG) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {15, L"15"},
        {12.5, L"12.5"},
        {0.1, L"0.1"},
        {0, L"0"},
        {-3.25, L"-3.25"},
        {0.0001, L"0.0001"}, // exponent -4 still prints plainly
        {0.00001, L"1e-05"}, // below -4: exponent form, two digits
        {100000, L"100000"}, // exponent 5 prints plainly
        {1000000, L"1e+06"}, // exponent 6: exponent form
        {1234567, L"1.23457e+06"},
        {999999.5, L"1e+06"}, // rounds up into the exponent form
        {2.0000004, L"2"},    // six significant digits, trailing zeros dropped
    };
    for (const auto& c : cases) {
        const double values[] = {c.value, 5};
        const std::wstring expected =
            L"2025-03-01 09:41:07,Varnel,体重=" + std::wstring(c.text) + L",脱水程度=5,r\r\n";
        EXPECT_EQ(dataRow(FLUID_TOOL, values, L"r"), expected) << c.text;
    }
}

TEST(RecordRow, DateAndTimeAreZeroPadded) {
    const double values[] = {15, 5};
    const RecordTime newYear = {2031, 12, 31, 23, 59, 59};
    const RecordTime early = {987, 1, 2, 0, 0, 3};
    EXPECT_EQ(dataRow(FLUID_TOOL, values, L"r", newYear),
              L"2031-12-31 23:59:59,Varnel,体重=15,脱水程度=5,r\r\n");
    EXPECT_EQ(dataRow(FLUID_TOOL, values, L"r", early),
              L"0987-01-02 00:00:03,Varnel,体重=15,脱水程度=5,r\r\n");
}

TEST(RecordRow, FieldsWithCommaQuoteOrLineBreakAreQuoted) {
    const struct {
        const wchar_t* name;
        const wchar_t* label;
        const wchar_t* result;
        const wchar_t* expected;
    } cases[] = {
        {L"A", L"剂量", L"x", L"2025-03-01 09:41:07,A,剂量=2,x\r\n"},
        {L"A,B", L"剂量", L"x", L"2025-03-01 09:41:07,\"A,B\",剂量=2,x\r\n"},
        {L"A\"B\"", L"剂量", L"x", L"2025-03-01 09:41:07,\"A\"\"B\"\"\",剂量=2,x\r\n"},
        {L"A", L"剂量,mg", L"x", L"2025-03-01 09:41:07,A,\"剂量,mg=2\",x\r\n"},
        {L"A", L"剂量", L"x,\"y\"\r\nz", L"2025-03-01 09:41:07,A,剂量=2,\"x,\"\"y\"\"\r\nz\"\r\n"},
        {L"A", L"剂量", L"lone\nLF", L"2025-03-01 09:41:07,A,剂量=2,\"lone\nLF\"\r\n"},
        {L"A", L"剂量", L"lone\rCR", L"2025-03-01 09:41:07,A,剂量=2,\"lone\rCR\"\r\n"},
        {L"A", L"剂量", L"\"", L"2025-03-01 09:41:07,A,剂量=2,\"\"\"\"\r\n"},
        {L"A", L"剂量", L"\xD83D\xDCA7,x", L"2025-03-01 09:41:07,A,剂量=2,\"\xD83D\xDCA7,x\"\r\n"},
        // Semicolons, tabs and apostrophes mean nothing to a comma-separated reader.
        {L"A;B", L"剂'量", L"a\tb;c", L"2025-03-01 09:41:07,A;B,剂'量=2,a\tb;c\r\n"},
    };
    for (const auto& c : cases) {
        const InputField inputs[] = {{"a", c.label, nullptr, 0, NO_BOUND, NO_BOUND}};
        const ToolDefinition tool = {3,      c.name, nullptr, L"c", L"r",    nullptr,    1,
                                     inputs, 0,      nullptr, 0,    nullptr, FormulaTool};
        const double values[] = {2};
        EXPECT_EQ(dataRow(tool, values, c.result), c.expected) << c.expected;
    }
}

TEST(RecordHeader, LabelsWithCommaOrQuoteAreQuoted) {
    const InputField inputs[] = {{"a", L"剂量,mg", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"b", L"\"B\"", nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {3,      L"T", nullptr, L"c", L"r",    nullptr,    2,
                                 inputs, 0,    nullptr, 0,    nullptr, FormulaTool};
    wchar_t row[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,\"剂量,mg\",\"\"\"B\"\"\",结果\r\n");
}

TEST(RecordRow, ResultIsCutAt254UnitsBeforeItIsQuoted) {
    const double values[] = {15, 5};
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    // 254 double quotes: every one doubled, the field still closed.
    const std::wstring quotes(300, L'"');
    EXPECT_EQ(dataRow(FLUID_TOOL, values, quotes.c_str()),
              prefix + L"\"" + std::wstring(508, L'"') + L"\"\r\n");
    // 300 units of lines: the first 254 units, their line breaks inside the quotes.
    std::wstring lines;
    while (lines.size() < 300) {
        lines += L"一行,\r\n";
    }
    EXPECT_EQ(dataRow(FLUID_TOOL, values, lines.c_str()),
              prefix + L"\"" + lines.substr(0, 254) + L"\"\r\n");
}

TEST(RecordRow, AQuotedFieldCutByTheRowIsStillClosed) {
    const double values[] = {15, 5};
    // Room for the row up to the result, its opening quote and three units.
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    const int32_t capacity = static_cast<int32_t>(prefix.size()) + 1 + 3 + 1 + 2 + 1;
    std::vector<wchar_t> row(static_cast<size_t>(capacity));
    const struct {
        const wchar_t* result;
        const wchar_t* field;
    } cases[] = {
        {L"ab,cdef", L"\"ab,\""},
        {L"a\"bcdef", L"\"a\"\"\""},       // the doubled quote fits whole
        {L"ab\"cdef", L"\"ab\""},          // or not at all
        {L"ab\xD83D\xDCA7,", L"\"ab\""},   // nor is a surrogate pair split
        {L"ab\xD83Dxy,", L"\"ab\xD83D\""}, // a lone half is one unit like any other
    };
    for (const auto& c : cases) {
        buildDataRow(FLUID_TOOL, values, c.result, MORNING, row.data(), capacity);
        EXPECT_EQ(std::wstring(row.data()), prefix + c.field + L"\r\n") << c.result;
    }
}

TEST(RecordRow, AQuotedFieldIsLeftOutWithoutRoomForBothQuotes) {
    const double values[] = {15, 5};
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    const struct {
        int32_t room; // units after the comma, before CR LF and the terminator
        const wchar_t* field;
    } cases[] = {
        {1, L""},       // not both quotes: nothing
        {2, L"\"\""},   // both quotes, none of the text
        {3, L"\"a\""},  // one unit of it
        {4, L"\"a,\""}, // two
    };
    for (const auto& c : cases) {
        const int32_t capacity = static_cast<int32_t>(prefix.size()) + c.room + 2 + 1;
        std::vector<wchar_t> row(static_cast<size_t>(capacity));
        buildDataRow(FLUID_TOOL, values, L"a,b", MORNING, row.data(), capacity);
        EXPECT_EQ(std::wstring(row.data()), prefix + c.field + L"\r\n") << c.room;
    }
}

TEST(RecordRow, ToolWithoutAnInputListHasNoInputFields) {
    const ToolDefinition tool = {3,       L"T", nullptr, L"c", L"r",    nullptr,    2,
                                 nullptr, 0,    nullptr, 0,    nullptr, FormulaTool};
    const double values[] = {1, 2};
    EXPECT_EQ(dataRow(tool, values, L"r"), L"2025-03-01 09:41:07,T,r\r\n");
    wchar_t header[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, header, countOf(header));
    EXPECT_STREQ(header, L"时间,工具,结果\r\n");
}

TEST(RecordRow, NoRoomOrNoRowWritesNothing) {
    const double values[] = {15, 5};
    for (const int32_t capacity : {0, 1}) {
        wchar_t row[4] = {L'x', L'x', L'x', 0};
        buildDataRow(FLUID_TOOL, values, L"r", MORNING, row, capacity);
        EXPECT_EQ(std::wstring(row), capacity == 0 ? L"xxx" : L"") << capacity;
        wchar_t header[4] = {L'x', L'x', L'x', 0};
        buildHeaderRow(FLUID_TOOL, header, capacity);
        EXPECT_EQ(std::wstring(header), capacity == 0 ? L"xxx" : L"") << capacity;
    }
    buildDataRow(FLUID_TOOL, values, L"r", MORNING, nullptr, 10);
    buildHeaderRow(FLUID_TOOL, nullptr, 10);
}

TEST(RecordRow, AFieldCutByTheRowIsItsLast) {
    // The name is cut inside its surrogate pair, which is dropped whole: the
    // unit left free takes no further field.
    const InputField inputs[] = {{"a", L"量", nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {3,
                                 L"ab\xD83D\xDCA7"
                                 L"cd",
                                 nullptr,
                                 L"c",
                                 L"r",
                                 nullptr,
                                 1,
                                 inputs,
                                 0,
                                 nullptr,
                                 0,
                                 nullptr,
                                 FormulaTool};
    const double values[] = {2};
    wchar_t row[26];
    buildDataRow(tool, values, L"r", MORNING, row, countOf(row));
    EXPECT_STREQ(row, L"2025-03-01 09:41:07,ab\r\n");
}

TEST(RecordRow, ToolWithoutInputsWritesTimeNameAndResult) {
    EXPECT_EQ(dataRow(NO_INPUT_TOOL, nullptr, L"排班"), L"2025-03-01 09:41:07,Roster,排班\r\n");
}

TEST(RecordRow, ResultIsCutAt254Units) {
    const double values[] = {15, 5};
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    const std::wstring longResult(300, L'结');
    EXPECT_EQ(dataRow(FLUID_TOOL, values, longResult.c_str()),
              prefix + std::wstring(254, L'结') + L"\r\n");
    const std::wstring exact(254, L'x');
    EXPECT_EQ(dataRow(FLUID_TOOL, values, exact.c_str()), prefix + exact + L"\r\n");
    EXPECT_EQ(dataRow(FLUID_TOOL, values, L""), prefix + L"\r\n");
    EXPECT_EQ(dataRow(FLUID_TOOL, values, nullptr), prefix + L"\r\n");
}

TEST(RecordRow, CutNeverSplitsASurrogatePair) {
    const double values[] = {15, 5};
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    // U+1F4A7 (droplet) as its pair of units, straddling the 254-unit cut.
    const std::wstring result = std::wstring(253, L'a') + L"\xD83D\xDCA7" + L"tail";
    EXPECT_EQ(dataRow(FLUID_TOOL, values, result.c_str()),
              prefix + std::wstring(253, L'a') + L"\r\n");
    const std::wstring fits = std::wstring(252, L'a') + L"\xD83D\xDCA7";
    EXPECT_EQ(dataRow(FLUID_TOOL, values, fits.c_str()), prefix + fits + L"\r\n");
    // A text that is only a lone half: nothing of it is kept.
    EXPECT_EQ(dataRow(FLUID_TOOL, values, L"\xD83D"), prefix + L"\r\n");
}

TEST(RecordRow, ACutRowStillEndsItsLine) {
    const double values[] = {15, 5};
    wchar_t row[24];
    buildDataRow(FLUID_TOOL, values, L"r", MORNING, row, countOf(row));
    EXPECT_STREQ(row, L"2025-03-01 09:41:07,V\r\n");
}

TEST(RecordRow, LongLabelPiecesAreCutAt127Units) {
    const std::wstring label(200, L'标');
    const InputField inputs[] = {{"a", label.c_str(), nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {3,      L"T", nullptr, L"c", L"r",    nullptr,    1,
                                 inputs, 0,    nullptr, 0,    nullptr, FormulaTool};
    const double values[] = {2};
    EXPECT_EQ(dataRow(tool, values, L"r"),
              L"2025-03-01 09:41:07,T," + std::wstring(126, L'标') + L",r\r\n");
}

// The bytes of a save for a new file, as the file gets them.
std::string saveBytes(const RecordLead& lead, const wchar_t* header, const wchar_t* row,
                      int32_t capacity = RECORD_BYTES_CAPACITY) {
    // Guard bytes past the capacity, which nothing may touch.
    constexpr char GUARD = '\x5A';
    const size_t usable = static_cast<size_t>(capacity > 0 ? capacity : 0);
    std::vector<char> bytes(usable + 8, GUARD);
    const int32_t count = formRecordBytes(lead, header, row, bytes.data(), capacity);
    for (size_t i = usable; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i], GUARD) << "byte " << i << " past the capacity " << capacity;
    }
    EXPECT_GE(count, -1);
    return count < 0 ? std::string("(none)")
                     : std::string(bytes.data(), static_cast<size_t>(count));
}

const char MARK[] = "\xEF\xBB\xBF";

// The header the look at a file's start compares with: 时间,工具 CR LF.
const wchar_t LEAD_HEADER[] = L"时间,工具\r\n";
const std::string HEAD =
    std::string(MARK) + "\xE6\x97\xB6\xE9\x97\xB4,\xE5\xB7\xA5\xE5\x85\xB7\r\n";
constexpr int32_t NONE = RECORD_NO_HEAD;

struct LeadCase {
    std::string file; // the file's bytes before the save
    bool refused;
    int32_t dropBytes;
    int32_t headFrom;
    TornEnd end;
};

const LeadCase LEAD_CASES[] = {
    // No header yet: the rest of the mark and the header.
    {"", false, 0, 0, TornEnd::None},
    {"\xEF", false, 0, 1, TornEnd::None},
    {"\xEF\xBB", false, 0, 2, TornEnd::None},
    {"\xEF\xBB\xBF", false, 0, 3, TornEnd::None},
    // A first write cut short: the rest of the header, even inside a character.
    {HEAD.substr(0, 4), false, 0, 4, TornEnd::None},
    {HEAD.substr(0, 5), false, 0, 5, TornEnd::None},
    {HEAD.substr(0, 6), false, 0, 6, TornEnd::None},
    {HEAD.substr(0, 13), false, 0, 13, TornEnd::None},
    {HEAD.substr(0, HEAD.size() - 1), false, 0, static_cast<int32_t>(HEAD.size() - 1),
     TornEnd::None},
    {HEAD, false, 0, NONE, TornEnd::None},
    // A start of a header that is not ours after a whole character, cut
    // inside the next: only the cut character goes.
    {HEAD.substr(0, 6) + "\xE4", false, 1, 6, TornEnd::None},
    {HEAD.substr(0, 6) + "x", false, 0, NONE, TornEnd::LineBreak},
    // Whole last records.
    {std::string(MARK) + "h\r\nrow\r\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\nrow ended by LF\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\na,\"x\r\ny\"\r\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\na,\"say \"\"hi\"\"\"\r\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\nab\"c\r\n", false, 0, NONE, TornEnd::None},
    {HEAD + "row\r\n", false, 0, NONE, TornEnd::None},
    // Torn outside quotes: the record is ended.
    {std::string(MARK) + "h\r\nrow cut short", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nrow,", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\na,\"x\"", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nab\"c", false, 0, NONE, TornEnd::LineBreak}, // quote as text
    {std::string(MARK) + "h\r\na,\"x\"y", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nrow\r", false, 0, NONE, TornEnd::LineFeed},
    {std::string(MARK) + "h\r\na,\"x\"\r", false, 0, NONE, TornEnd::LineFeed},
    {std::string(MARK) + "h\r\n\r", false, 0, NONE, TornEnd::LineFeed},
    {HEAD + "2025", false, 0, NONE, TornEnd::LineBreak},
    // Torn inside a quoted field: closed and ended.
    {std::string(MARK) + "h\r\nrow,\"open quote", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"line\r\n", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"line\r", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"a\"\"", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"a\"\"b,c", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"a\"\"bcdefg", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"a\"\"\"\"bcdefg", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"a\"bcdefg", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "\"", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\n\"a", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\n\"a", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\"a", false, 0, NONE, TornEnd::QuoteAndLineBreak},
    // An earlier record torn in quotes and closed by a later save stays closed.
    {std::string(MARK) + "h\r\na,\"torn\"\r\nb,\"x\r\ny\"\r\n", false, 0, NONE, TornEnd::None},
    // A character cut short at the end is dropped, and the record ended as
    // the bytes before it leave it.
    {std::string(MARK) + "h\r\nrow,\"\xE4\xBD", false, 2, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\"ab\xE4", false, 1, NONE, TornEnd::QuoteAndLineBreak},
    {std::string(MARK) + "h\r\nrow,\xE4\xBD", false, 2, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nrow,x\xE4", false, 1, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\n\xE4\xBD", false, 2, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\nrow\r\xE4", false, 1, NONE, TornEnd::LineFeed},
    {std::string(MARK) + "h\r\nrow,\"a\"\xE4", false, 1, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xC3", false, 1, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xF0\x9F\x92", false, 3, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xF0\x90\x80", false, 3, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xE0\xA0", false, 2, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xED\x9F", false, 2, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xF4\x8F\xBF", false, 3, NONE, TornEnd::LineBreak},
    // Whole characters, and bytes that no character starts with, stay.
    {std::string(MARK) + "h\r\nx\xE4\xBD\xA0", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xF0\x9F\x92\xA7", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xBD", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xE0\x80", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xED\xA0", false, 0, NONE, TornEnd::LineBreak},
    // 一 (E4 B8 80) before: nothing of a whole character counts as the cut one's.
    {std::string(MARK) + "h\r\n\xE4\xB8\x80x\xED\xA0", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xE4\xB8\x80\x80", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xF4\x90", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xC1", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xF5\x80", false, 0, NONE, TornEnd::LineBreak},
    // With the mark, bytes are not looked at as UTF-8.
    {std::string(MARK) + "\xCA\xB1\xBC\xE4\r\n", false, 0, NONE, TornEnd::None},
    // Without the mark: UTF-8 bytes are appended to, others refused.
    {"x", false, 0, NONE, TornEnd::LineBreak},
    {"\"open", false, 0, NONE, TornEnd::QuoteAndLineBreak}, // a first field quoted, no mark
    {"h\r\nrow\r\n", false, 0, NONE, TornEnd::None},
    {"h\nrow\n", false, 0, NONE, TornEnd::None},
    {"\xE6\x97\xB6\xE9\x97\xB4\r\n", false, 0, NONE, TornEnd::None},          // 时间
    {"\xF0\x9F\x92\xA7", false, 0, NONE, TornEnd::LineBreak},                 // U+1F4A7
    {"\xEF\xBB\xBE", false, 0, NONE, TornEnd::LineBreak},                     // U+FEFE, no mark
    {"\xC2\x80\xDF\xBF", false, 0, NONE, TornEnd::LineBreak},                 // U+0080, U+07FF
    {"\xE0\xA0\x80\xED\x9F\xBF", false, 0, NONE, TornEnd::LineBreak},         // U+0800, U+D7FF
    {"\xEE\x80\x80\xEF\xBF\xBF", false, 0, NONE, TornEnd::LineBreak},         // U+E000, U+FFFF
    {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", false, 0, NONE, TornEnd::LineBreak}, // U+10000, U+10FFFF
    {"\xEF\xBB\xBE\"", false, 0, NONE, TornEnd::LineBreak},                   // quote as text
    // Without the mark, a character cut short at the end is no other
    // encoding: it is dropped like any other.
    {"\xE6\x97", false, 2, 0, TornEnd::None},
    {"\xE6", false, 1, 0, TornEnd::None},
    {"h\r\nrow,\"\xE4\xBD", false, 2, NONE, TornEnd::QuoteAndLineBreak},
    {"h\nrow,\xE4\xBD", false, 2, NONE, TornEnd::LineBreak},
    {"h\r\nrow\r\n\xF0\x9F\x92", false, 3, NONE, TornEnd::None},
    {"\xE6\x97\xB6\xE9", false, 1, NONE, TornEnd::LineBreak}, // 时, cut in 间: no mark, no head
    // Other bytes that are not UTF-8, anywhere, refuse the file.
    {"\xC1\xBF", true, 0, NONE, TornEnd::None}, // overlong
    {"\xC2\xC0", true, 0, NONE, TornEnd::None}, // no continuation
    {"\xC2\x7F", true, 0, NONE, TornEnd::None},
    {"\xCA\xB1\xBC\xE4,\xB9\xA4\xBE\xDF\r\n", true, 0, NONE, TornEnd::None}, // GBK 时间,工具
    {"h\r\n\xB2\xE2", true, 0, NONE, TornEnd::None},                         // GBK at the end
    {"\xB2\xE2h\r\nrow,\xE4\xBD", true, 0, NONE, TornEnd::None}, // GBK, then a cut character
    {"h\r\nx\xE0\x80", true, 0, NONE, TornEnd::None},            // an overlong start
    {"h\r\nx\xED\xA0", true, 0, NONE, TornEnd::None},            // a surrogate's start
    {"\xC0\xAF", true, 0, NONE, TornEnd::None},                  // overlong
    {"\xE0\x80\xAF", true, 0, NONE, TornEnd::None},              // overlong
    {"\xED\xA0\x80", true, 0, NONE, TornEnd::None},              // surrogate
    {"\xF4\x90\x80\x80", true, 0, NONE, TornEnd::None},          // above U+10FFFF
    {"\xF0\x8F\xBF\xBF", true, 0, NONE, TornEnd::None},          // overlong
    {"\xF5\x80\x80\x80", true, 0, NONE, TornEnd::None},
    {"\x80", true, 0, NONE, TornEnd::None},
    {"\xE6\xE6\x97", true, 0, NONE, TornEnd::None}, // a cut character before a cut one
    {"\xEF\xBBx", true, 0, NONE, TornEnd::None},    // a mark's start, then not UTF-8
    {"\xEF\"", true, 0, NONE, TornEnd::None},
};

// Feeds the bytes in pieces of the given size, as the file is read.
RecordLead leadFor(const std::string& file, size_t piece) {
    RecordFileScan scan = {};
    for (size_t at = 0; at < file.size(); at += piece) {
        const size_t count = file.size() - at < piece ? file.size() - at : piece;
        scanRecordBytes(scan, file.data() + at, static_cast<int32_t>(count));
    }
    EXPECT_EQ(scan.size, static_cast<int64_t>(file.size()));
    return decideRecordLead(scan, LEAD_HEADER);
}

// Names the case by its file's bytes, escaped; GoogleTest would otherwise
// print the record's raw bytes, padding included.
void PrintTo(const LeadCase& c, std::ostream* out) {
    *out << '"';
    for (const char byte : c.file) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7F && byte != '"' && byte != '\\') {
            *out << byte;
        } else {
            constexpr char HEX[] = "0123456789ABCDEF";
            *out << "\\x" << HEX[code >> 4] << HEX[code & 0xF];
        }
    }
    *out << '"';
}

class RecordLeadTest : public ::testing::TestWithParam<LeadCase> {};

TEST_P(RecordLeadTest, FollowsTheFileBytesHoweverTheyAreRead) {
    const LeadCase& c = GetParam();
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, c.file.size() + 1}) {
        const RecordLead lead = leadFor(c.file, piece);
        EXPECT_EQ(lead.refused, c.refused) << piece;
        if (!c.refused) {
            EXPECT_EQ(lead.dropBytes, c.dropBytes) << piece;
            EXPECT_EQ(lead.headFrom, c.headFrom) << piece;
            EXPECT_EQ(lead.end, c.end) << piece;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RecordLeadTest, ::testing::ValuesIn(LEAD_CASES));

TEST(RecordScan, NullOrEmptyBytesChangeNothing) {
    RecordFileScan scan = {};
    scanRecordBytes(scan, nullptr, 5);
    scanRecordBytes(scan, "abc", 0);
    scanRecordBytes(scan, "abc", -1);
    EXPECT_EQ(scan.size, 0);
    const RecordLead lead = decideRecordLead(scan, LEAD_HEADER);
    EXPECT_EQ(lead.headFrom, 0);
    EXPECT_EQ(lead.dropBytes, 0);
}

// No header of ours is too long for a first write; one that were would be
// compared by its mark alone, and a save that needs it writes nothing.
TEST(RecordScan, AHeaderTooLongForAFirstWriteIsComparedByTheMarkAlone) {
    const std::wstring header(RECORD_HEADER_CAPACITY, L'水');
    RecordFileScan scan = {};
    scanRecordBytes(scan, MARK, 1);
    EXPECT_EQ(decideRecordLead(scan, header.c_str()).headFrom, 1);
    scanRecordBytes(scan, MARK + 1, 2);
    EXPECT_EQ(decideRecordLead(scan, header.c_str()).headFrom, NONE);
    const RecordLead fresh = {false, 0, 0, TornEnd::None};
    EXPECT_EQ(saveBytes(fresh, header.c_str(), L"r"), "(none)");
}

// The file's first bytes are kept for the look at a cut header, never more
// than there is room for, however large the pieces are.
TEST(RecordScan, KeepsTheFirstBytesWithinItsRoom) {
    struct {
        RecordFileScan scan;
        char guard[64];
    } guarded = {};
    const std::string file = std::string(MARK) + std::string(2 * RECORD_HEAD_BYTES, 'x') + "\r\n";
    scanRecordBytes(guarded.scan, file.data(), 10);
    scanRecordBytes(guarded.scan, file.data() + 10, static_cast<int32_t>(file.size() - 10));
    EXPECT_EQ(guarded.scan.size, static_cast<int64_t>(file.size()));
    EXPECT_EQ(std::string(guarded.scan.head, RECORD_HEAD_BYTES), file.substr(0, RECORD_HEAD_BYTES));
    EXPECT_EQ(std::string(guarded.guard, sizeof guarded.guard),
              std::string(sizeof guarded.guard, '\0'));
    EXPECT_EQ(decideRecordLead(guarded.scan, LEAD_HEADER).end, TornEnd::None);
}

TEST(RecordBytes, LeadThenHeaderThenRow) {
    const wchar_t* header = L"时间,工具\r\n";
    const wchar_t* row = L"a,\"b\r\n\"\r\n";
    const std::string headerBytes = "\xE6\x97\xB6\xE9\x97\xB4,\xE5\xB7\xA5\xE5\x85\xB7\r\n";
    const std::string rowBytes = "a,\"b\r\n\"\r\n";
    const struct {
        RecordLead lead;
        std::string bytes;
    } cases[] = {
        {{false, 0, 0, TornEnd::None}, MARK + headerBytes + rowBytes},
        {{false, 0, 1, TornEnd::None}, "\xBB\xBF" + headerBytes + rowBytes},
        {{false, 0, 2, TornEnd::None}, "\xBF" + headerBytes + rowBytes},
        {{false, 0, 3, TornEnd::None}, headerBytes + rowBytes},
        {{false, 0, 5, TornEnd::None}, headerBytes.substr(2) + rowBytes}, // inside 时
        {{false, 2, 3, TornEnd::None}, headerBytes + rowBytes},
        {{false, 0, 17, TornEnd::None}, "\n" + rowBytes},
        {{false, 0, 18, TornEnd::None}, rowBytes},
        {{false, 0, 99, TornEnd::None}, rowBytes},
        {{false, 0, NONE, TornEnd::None}, rowBytes},
        {{false, 0, -7, TornEnd::None}, rowBytes},
        {{false, 0, NONE, TornEnd::LineFeed}, "\n" + rowBytes},
        {{false, 0, NONE, TornEnd::LineBreak}, "\r\n" + rowBytes},
        {{false, 1, NONE, TornEnd::QuoteAndLineBreak}, "\"\r\n" + rowBytes},
        {{true, 0, NONE, TornEnd::None}, "(none)"},
        {{true, 0, 0, TornEnd::LineBreak}, "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveBytes(c.lead, header, row), c.bytes) << c.bytes;
    }
}

TEST(RecordBytes, NullHeaderIsEmptyAndNullRowWritesNothing) {
    const RecordLead fresh = {false, 0, 0, TornEnd::None};
    EXPECT_EQ(saveBytes(fresh, nullptr, L"r\r\n"), std::string(MARK) + "r\r\n");
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", nullptr), "(none)");
    EXPECT_EQ(formRecordBytes(fresh, L"h", L"r", nullptr, 10), -1);
}

TEST(RecordBytes, AllOrNothingWithinTheCapacity) {
    const RecordLead fresh = {false, 0, 0, TornEnd::None};
    const std::string whole = std::string(MARK) + "h\r\nr\xE6\xB0\xB4\r\n"; // 12 bytes
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"r水\r\n", 12), whole);
    for (const int32_t capacity : {0, 1, 2, 3, 4, 6, 7, 9, 11}) {
        EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"r水\r\n", capacity), "(none)") << capacity;
    }
    // The rest of mark and header alone, to the last byte of the room.
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"", 6), std::string(MARK) + "h\r\n");
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"", 5), "(none)");
    const RecordLead cutMark = {false, 0, 1, TornEnd::None};
    EXPECT_EQ(saveBytes(cutMark, L"h\r\n", L"", 5), "\xBB\xBFh\r\n");
    EXPECT_EQ(saveBytes(cutMark, L"h\r\n", L"", 4), "(none)");
    const RecordLead torn = {false, 0, NONE, TornEnd::QuoteAndLineBreak};
    EXPECT_EQ(saveBytes(torn, nullptr, L"r", 4), "\"\r\nr");
    EXPECT_EQ(saveBytes(torn, nullptr, L"r", 3), "(none)");
    EXPECT_EQ(saveBytes(torn, nullptr, L"r", 2), "(none)");
}

TEST(RecordBytes, LongestRowAndHeaderOfWideCharactersFit) {
    const RecordLead fresh = {false, 0, 0, TornEnd::None};
    const std::wstring header = std::wstring(RECORD_HEADER_CAPACITY - 3, L'水') + L"\r\n";
    const std::wstring row = std::wstring(RECORD_ROW_CAPACITY - 3, L'水') + L"\r\n";
    const std::string bytes = saveBytes(fresh, header.c_str(), row.c_str());
    EXPECT_EQ(bytes.size(), 3 + 3 * (header.size() - 2) + 2 + 3 * (row.size() - 2) + 2);
}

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
        const int32_t end = appendUtf8(bytes, countOf(bytes), 0, c.text);
        ASSERT_GE(end, 0) << c.bytes;
        EXPECT_EQ(std::string(bytes, static_cast<size_t>(end)), c.bytes);
    }
}

TEST(RecordUtf8, UnitsBeyondSixteenBitsWhereWideCharactersHoldThem) {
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
