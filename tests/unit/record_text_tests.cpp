// The record file's rows as text: header and data rows with their quoting
// and cutting.
#include "engine/records/record_text.h"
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

} // namespace
