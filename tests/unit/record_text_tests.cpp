// The record file's rows as text: header and data rows with their quoting
// and cutting.
#include "engine/records/record_text.h"
#include "engine/text.h"
#include "engine/tool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two inputs whose labels, not their keys or units, appear in header and data rows; values are
// written after the label as "label=value".
const InputField FLUID_INPUTS[] = {
    {"w", L"体重", L"kg", 15, NO_BOUND, NO_BOUND},
    {"pct", L"脱水程度", L"%", 5, NO_BOUND, NO_BOUND},
};
// Its input count of 2 matches FLUID_INPUTS, and its name is the tool field of each data row.
const ToolDefinition FLUID_TOOL = {21,      L"Varnel", nullptr,      L"儿科", L"ref",
                                   nullptr, 2,         FLUID_INPUTS, 0,       nullptr,
                                   0,       nullptr,   FormulaTool};

// A count of 0 with a null input list, so rows carry only time, name and result.
const ToolDefinition NO_INPUT_TOOL = {7,       L"Roster", nullptr, L"护理", L"ref",  nullptr,    0,
                                      nullptr, 0,         nullptr, 0,       nullptr, ShiftRoster};

// A fixed time keeps every expected row exact; dataRow uses it unless told otherwise.
const RecordTime MORNING = {2025, 3, 1, 9, 41, 7};

// Each line ends in CR LF, so the result field must be quoted.
const wchar_t FLUID_RESULT[] = L"累积损失：750 ml\r\n"
                               L"前 8 小时：375 ml\r\n"
                               L"前 8 小时速度：46.9 ml/h\r\n"
                               L"每日维持量：1250 ml\r\n";

// Builds into a full-capacity buffer and keeps the text up to the terminator; the returned bool,
// whether everything fit, is dropped here.
std::wstring dataRow(const ToolDefinition& tool, const double* values, const wchar_t* result,
                     const RecordTime& time = MORNING) {
    std::vector<wchar_t> row(RECORD_ROW_CAPACITY);
    buildDataRow(tool, values, result, time, row.data(), RECORD_ROW_CAPACITY);
    return row.data();
}

// The unit strings never reach the header, only the labels.
TEST(RecordHeader, ListsTimeToolEachLabelAndResult) {
    wchar_t row[RECORD_HEADER_CAPACITY];
    buildHeaderRow(FLUID_TOOL, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,体重,脱水程度,结果\r\n");
    buildHeaderRow(NO_INPUT_TOOL, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,结果\r\n");
}

// builtInTool's inputs must carry the same two labels as FLUID_TOOL.
TEST(RecordHeader, BuiltInToolHasItsTwoInputs) {
    wchar_t row[RECORD_HEADER_CAPACITY];
    buildHeaderRow(builtInTool(), row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,体重,脱水程度,结果\r\n");
}

// Eleven units hold "时间,工具,体重" (8), CR LF (2) and the terminator (1); the next field, ",脱水程度",
// needs five more, so the header stops after a whole field and still ends its line.
TEST(RecordHeader, ACutHeaderStillEndsItsLine) {
    wchar_t row[11];
    buildHeaderRow(FLUID_TOOL, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,体重\r\n");
}

// The result's line breaks stay inside the quotes, so the whole record is still one row ending in
// a single CR LF after the closing quote.
TEST(RecordRow, BuiltInExampleIsOneRowWithItsResultQuoted) {
    const double values[] = {15, 5};
    EXPECT_EQ(dataRow(FLUID_TOOL, values, FLUID_RESULT),
              L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,\"累积损失：750 ml\r\n"
              L"前 8 小时：375 ml\r\n"
              L"前 8 小时速度：46.9 ml/h\r\n"
              L"每日维持量：1250 ml\r\n\"\r\n");
}

TEST(RecordRow, ValuesAreWrittenAsRead) {
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        // Six significant digits or fewer, written plainly: as ever.
        {15, L"15"},
        {12.5, L"12.5"},
        {7.5, L"7.5"},
        {0.1, L"0.1"},
        {0, L"0"},
        {-3.25, L"-3.25"},
        {0.0001, L"0.0001"},
        {100000, L"100000"},
        {123456, L"123456"},
        // More digits: every one of them, never rounded to six.
        {80.00001, L"80.00001"},
        {2.9999999, L"2.9999999"},
        {0.9999999, L"0.9999999"},
        {2.0000004, L"2.0000004"},
        {1234567, L"1234567"},
        {999999.5, L"999999.5"},
        {0.1 + 0.2, L"0.30000000000000004"},
        // Never an exponent.
        {1000000, L"1000000"},
        {0.00001, L"0.00001"},
        {1e22, L"10000000000000000000000"},
        {-0.0, L"0"},
    };
    // The second value stays 5 and the result "r" needs no quotes, so only the first value changes
    // the row.
    for (const auto& c : cases) {
        const double values[] = {c.value, 5};
        const std::wstring expected =
            L"2025-03-01 09:41:07,Varnel,体重=" + std::wstring(c.text) + L",脱水程度=5,r\r\n";
        EXPECT_EQ(dataRow(FLUID_TOOL, values, L"r"), expected) << c.text;
    }
}

// The year is padded to four digits, so 987 becomes 0987; every other part is padded to two.
TEST(RecordRow, DateAndTimeAreZeroPadded) {
    const double values[] = {15, 5};
    const RecordTime newYear = {2031, 12, 31, 23, 59, 59};
    const RecordTime early = {987, 1, 2, 0, 0, 3};
    EXPECT_EQ(dataRow(FLUID_TOOL, values, L"r", newYear),
              L"2031-12-31 23:59:59,Varnel,体重=15,脱水程度=5,r\r\n");
    EXPECT_EQ(dataRow(FLUID_TOOL, values, L"r", early),
              L"0987-01-02 00:00:03,Varnel,体重=15,脱水程度=5,r\r\n");
}

// A field is quoted when it holds a comma, double quote, CR or LF, and each quote inside is
// doubled; label and value form one field, so "剂量,mg=2" is quoted whole.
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
        // One input with a null unit; only its label and the value 2 reach the row.
        const InputField inputs[] = {{"a", c.label, nullptr, 0, NO_BOUND, NO_BOUND}};
        // The case's name becomes the tool field, with one input.
        const ToolDefinition tool = {3,      c.name, nullptr, L"c", L"r",    nullptr,    1,
                                     inputs, 0,      nullptr, 0,    nullptr, FormulaTool};
        const double values[] = {2};
        EXPECT_EQ(dataRow(tool, values, c.result), c.expected) << c.expected;
    }
}

// Header labels follow the same quoting rule as data fields.
TEST(RecordHeader, LabelsWithCommaOrQuoteAreQuoted) {
    const InputField inputs[] = {{"a", L"剂量,mg", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"b", L"\"B\"", nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {3,      L"T", nullptr, L"c", L"r",    nullptr,    2,
                                 inputs, 0,    nullptr, 0,    nullptr, FormulaTool};
    wchar_t row[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, row, countOf(row));
    EXPECT_STREQ(row, L"时间,工具,\"剂量,mg\",\"\"\"B\"\"\",结果\r\n");
}

// Quoting a result never cuts it while it fits the row capacity.
TEST(RecordRow, ResultIsQuotedWhole) {
    const double values[] = {15, 5};
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    // 300 double quotes: every one doubled, the field closed.
    const std::wstring quotes(300, L'"');
    EXPECT_EQ(dataRow(FLUID_TOOL, values, quotes.c_str()),
              prefix + L"\"" + std::wstring(600, L'"') + L"\"\r\n");
    // 300 units of lines: all of them, their line breaks inside the quotes.
    std::wstring lines;
    // Each "一行,\r\n" is five units, so sixty repeats make exactly 300.
    while (lines.size() < 300) {
        lines += L"一行,\r\n";
    }
    EXPECT_EQ(dataRow(FLUID_TOOL, values, lines.c_str()), prefix + L"\"" + lines + L"\"\r\n");
}

TEST(RecordRow, AQuotedFieldCutByTheRowIsStillClosed) {
    const double values[] = {15, 5};
    // Room for the row up to the result, its opening quote and three units.
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    // Prefix, opening quote, three units of text, closing quote, CR LF and terminator: the result
    // gets exactly three units inside its quotes.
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
    // For "ab\"cdef" the doubled quote needs two units with one left, so it is dropped; a
    // surrogate pair likewise needs two and is dropped whole, while a lone high surrogate counts
    // as one unit.
    for (const auto& c : cases) {
        buildDataRow(FLUID_TOOL, values, c.result, MORNING, row.data(), capacity);
        EXPECT_EQ(std::wstring(row.data()), prefix + c.field + L"\r\n") << c.result;
    }
}

// A quoted field is written only if both quotes fit; with one unit of room the field is empty
// rather than half-opened.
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
        // Room is counted after the prefix's final comma, with CR LF and the terminator added on
        // top.
        const int32_t capacity = static_cast<int32_t>(prefix.size()) + c.room + 2 + 1;
        std::vector<wchar_t> row(static_cast<size_t>(capacity));
        buildDataRow(FLUID_TOOL, values, L"a,b", MORNING, row.data(), capacity);
        EXPECT_EQ(std::wstring(row.data()), prefix + c.field + L"\r\n") << c.room;
    }
}

// A null input list means no input fields even though the count says 2; both values are ignored.
TEST(RecordRow, ToolWithoutAnInputListHasNoInputFields) {
    const ToolDefinition tool = {3,       L"T", nullptr, L"c", L"r",    nullptr,    2,
                                 nullptr, 0,    nullptr, 0,    nullptr, FormulaTool};
    const double values[] = {1, 2};
    EXPECT_EQ(dataRow(tool, values, L"r"), L"2025-03-01 09:41:07,T,r\r\n");
    wchar_t header[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, header, countOf(header));
    EXPECT_STREQ(header, L"时间,工具,结果\r\n");
}

// Capacity 0 leaves the buffer untouched; capacity 1 leaves just the terminator.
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
    // A null buffer with a nonzero capacity must return without writing; the test only needs these
    // calls to return.
    buildDataRow(FLUID_TOOL, values, L"r", MORNING, nullptr, 10);
    buildHeaderRow(FLUID_TOOL, nullptr, 10);
}

// Twenty units of time and comma, CR LF and the terminator leave three for the name: "ab" fits,
// the pair needs two of the one left and is dropped, and the row ends there.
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
    // With the row already cut inside the name, the label "量" and this value never appear.
    const double values[] = {2};
    wchar_t row[26];
    buildDataRow(tool, values, L"r", MORNING, row, countOf(row));
    EXPECT_STREQ(row, L"2025-03-01 09:41:07,ab\r\n");
}

// A tool without inputs may be given null values.
TEST(RecordRow, ToolWithoutInputsWritesTimeNameAndResult) {
    EXPECT_EQ(dataRow(NO_INPUT_TOOL, nullptr, L"排班"), L"2025-03-01 09:41:07,Roster,排班\r\n");
}

// The result field holds at most 8191 units, and the bool returned is false whenever any of the
// result is lost.
TEST(RecordRow, ResultIsWrittenWhole) {
    const double values[] = {15, 5};
    const std::wstring prefix = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,";
    const struct {
        std::wstring result;
        std::wstring field;
        bool whole;
    } cases[] = {
        {std::wstring(300, L'结'), std::wstring(300, L'结'), true},
        {std::wstring(4095, L'x'), std::wstring(4095, L'x'), true},
        {std::wstring(8191, L'x'), std::wstring(8191, L'x'), true},
        // Past what the window's result holds: cut, and said so.
        {std::wstring(8192, L'x'), std::wstring(8191, L'x'), false},
        {std::wstring(8190, L'a') + L"\xD83D\xDCA7", std::wstring(8190, L'a'), false},
        {std::wstring(8189, L'a') + L"\xD83D\xDCA7", std::wstring(8189, L'a') + L"\xD83D\xDCA7",
         true},
        {L"", L"", true},
        {L"\xD83D", L"", false}, // a lone half is dropped: not the text shown
    };
    for (const auto& c : cases) {
        std::vector<wchar_t> row(RECORD_ROW_CAPACITY);
        // For 8190 'a' and a surrogate pair the total is 8192, so the pair is dropped whole and
        // the call reports false; with 8189 'a' it fits in 8191.
        EXPECT_EQ(buildDataRow(FLUID_TOOL, values, c.result.c_str(), MORNING, row.data(),
                               RECORD_ROW_CAPACITY),
                  c.whole)
            << c.result.size();
        EXPECT_EQ(std::wstring(row.data()), prefix + c.field + L"\r\n") << c.result.size();
    }
    // A null result gives an empty, unquoted result field.
    EXPECT_EQ(dataRow(FLUID_TOOL, values, nullptr), prefix + L"\r\n");
}

// The row holds every input's value and the longest result whole, however
// many of their units are double quotes to be doubled.
TEST(RecordRow, TheLongestRowFitsWhole) {
    // 126 is the most a label keeps (see the last test), all quotes so each one doubles.
    const std::wstring label(126, L'"');
    InputField inputs[MAX_TOOL_INPUTS] = {};
    double values[MAX_TOOL_INPUTS] = {};
    for (int32_t i = 0; i < MAX_TOOL_INPUTS; ++i) {
        inputs[i] = {"a", label.c_str(), nullptr, 0, NO_BOUND, NO_BOUND};
        // Negative DBL_MAX is the longest value written without an exponent: 310 units.
        values[i] = -1.7976931348623157e308; // 309 digits and the sign
    }
    // A name of 256 quotes doubles to 512 units plus its own two quotes.
    const std::wstring name(256, L'"');
    const ToolDefinition tool = {3,       name.c_str(),    nullptr,    L"c", L"r",
                                 nullptr, MAX_TOOL_INPUTS, inputs,     0,    nullptr,
                                 0,       nullptr,         FormulaTool};
    // The longest result kept whole, all quotes, so it doubles as well.
    const std::wstring result(RECORD_RESULT_CAPACITY - 1, L'"');
    // INT32_MIN in every time part gives each part its widest decimal text.
    const int32_t least = -2147483647 - 1;
    const RecordTime longest = {least, least, least, least, least, least};
    // RECORD_ROW_CAPACITY must hold this worst case whole, which the true result confirms.
    std::vector<wchar_t> row(RECORD_ROW_CAPACITY);
    EXPECT_TRUE(
        buildDataRow(tool, values, result.c_str(), longest, row.data(), RECORD_ROW_CAPACITY));
    const std::wstring text(row.data());
    // Only the tail is checked: comma, quoted doubled result, CR LF.
    const std::wstring resultField = L",\"" + std::wstring(2 * result.size(), L'"') + L"\"\r\n";
    ASSERT_GT(text.size(), resultField.size());
    EXPECT_EQ(text.substr(text.size() - resultField.size()), resultField);
    // A row one unit too short is cut, and says so.
    EXPECT_FALSE(buildDataRow(tool, values, result.c_str(), longest, row.data(),
                              static_cast<int32_t>(text.size())));
}

// Twenty units of time and comma plus CR LF and terminator leave one unit, so the unquoted name is
// cut to "V" rather than dropped.
TEST(RecordRow, ACutRowStillEndsItsLine) {
    const double values[] = {15, 5};
    wchar_t row[24];
    buildDataRow(FLUID_TOOL, values, L"r", MORNING, row, countOf(row));
    EXPECT_STREQ(row, L"2025-03-01 09:41:07,V\r\n");
}

// The 200-unit label is cut to 126 units, while "=2" after it is written in full.
TEST(RecordRow, LongLabelsAreCutAt126UnitsAndTheValueKeptWhole) {
    const std::wstring label(200, L'标');
    const InputField inputs[] = {{"a", label.c_str(), nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {3,      L"T", nullptr, L"c", L"r",    nullptr,    1,
                                 inputs, 0,    nullptr, 0,    nullptr, FormulaTool};
    const double values[] = {2};
    EXPECT_EQ(dataRow(tool, values, L"r"),
              L"2025-03-01 09:41:07,T," + std::wstring(126, L'标') + L"=2,r\r\n");
}

} // namespace
