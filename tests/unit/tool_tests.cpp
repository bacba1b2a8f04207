// Evaluation of tool definitions: the built-in tool, failures, rules, cuts.
#include "engine/text.h"
#include "engine/tool.h"

#include <cwchar>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Holds copies of the three output buffers, taken before the next call reuses them, plus the level
// written through the pointer and the value evaluateTool returned.
struct Evaluation {
    std::wstring result;
    std::wstring verdict;
    std::wstring copy;
    int32_t level;
    int32_t returned;
};

// The buffers are static, so every call shares them. The wstrings copy each one up to its
// terminator before returning. The level starts at -99 so that a call which never writes it shows
// up. The verdict buffer always gets its full 512 units, while the result and copy capacities can
// be lowered to test cutting.
Evaluation evaluate(const ToolDefinition& tool, const double* values, int32_t resultCapacity = 4096,
                    int32_t copyCapacity = 8192) {
    static wchar_t result[8192];
    static wchar_t verdict[512];
    static wchar_t copy[8192];
    int32_t level = -99;
    const int32_t returned = evaluateTool(tool, values, result, resultCapacity, verdict,
                                          countOf(verdict), &level, copy, copyCapacity);
    return {result, verdict, copy, level, returned};
}

const wchar_t MILD[] = L"轻度脱水，可口服补液盐观察";
const wchar_t MODERATE[] = L"中度脱水，建议静脉补液并监测电解质";
const wchar_t SEVERE[] = L"重度脱水，先快速扩容 20ml/kg 并评估休克";
const wchar_t DEFAULT_VERDICT[] = L"请核对输入参数后重新计算";
const wchar_t PARTIAL[] = L"（部分结果无法计算，请检查输入是否合理）\r\n";

// Builds the four lines the built-in tool writes, each as label, value and unit, ended by CR LF.
// The expected values in the tests are passed in as text.
std::wstring builtInResult(const wchar_t* deficit, const wchar_t* first8, const wchar_t* rate,
                           const wchar_t* maint) {
    return std::wstring(L"累积损失：") + deficit + L" ml\r\n前 8 小时：" + first8 +
           L" ml\r\n前 8 小时速度：" + rate + L" ml/h\r\n每日维持量：" + maint + L" ml\r\n";
}

TEST(BuiltInTool, DefinitionTextsAreExact) {
    const ToolDefinition& tool = builtInTool();
    EXPECT_EQ(tool.id, 21);
    EXPECT_STREQ(tool.name, L"Varnel");
    EXPECT_STREQ(tool.subtitle, L"累积损失、维持量与首批补液");
    EXPECT_STREQ(tool.category, L"儿科");
    EXPECT_STREQ(tool.reference,
                 L"儿童脱水补液：1% 脱水≈10ml/kg，前 8 小时补半量，后 16 小时补余量");
    EXPECT_STREQ(tool.hint, L"先扩容后补累积；监测尿量、心率、毛细血管充盈时间。");
    EXPECT_EQ(tool.reportKind, 0);
    ASSERT_EQ(tool.inputCount, 2);
    EXPECT_STREQ(tool.inputs[0].key, "w");
    EXPECT_STREQ(tool.inputs[0].label, L"体重");
    EXPECT_STREQ(tool.inputs[0].unit, L"kg");
    EXPECT_EQ(tool.inputs[0].defaultValue, 15.0);
    EXPECT_STREQ(tool.inputs[1].key, "pct");
    EXPECT_STREQ(tool.inputs[1].label, L"脱水程度");
    EXPECT_STREQ(tool.inputs[1].unit, L"%");
    EXPECT_EQ(tool.inputs[1].defaultValue, 5.0);
    ASSERT_EQ(tool.outputCount, 4);
    // Output formats: f0 for the millilitre amounts, f1 for the hourly rate.
    const char* keys[] = {"deficit", "first8", "first8_rate", "maint"};
    const char* formats[] = {"f0", "f0", "f1", "f0"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(tool.outputs[i].key, keys[i]);
        EXPECT_STREQ(tool.outputs[i].format, formats[i]);
    }
    // Piecewise maintenance volume. w=15 gives 1000+50*5=1250; w=20.5 gives 1500+20*0.5=1510.
    EXPECT_STREQ(tool.outputs[3].expression, "w<=10?100*w:w<=20?1000+50*(w-10):1500+20*(w-20)");
    // Rules are tried in order. The last one has an empty condition, which the other tests show
    // always matches.
    ASSERT_EQ(tool.ruleCount, 3);
    EXPECT_STREQ(tool.rules[0].condition, "pct>=10");
    EXPECT_STREQ(tool.rules[1].condition, "pct>=6");
    EXPECT_STREQ(tool.rules[2].condition, "");
}

struct BuiltInCase {
    double w, pct;
    const wchar_t *deficit, *first8, *rate, *maint;
    const wchar_t* verdict;
    int32_t level;
};

// The expected values follow deficit = w*pct*10, first8 = half of it, and rate = first8/8. For
// example, w=15 and pct=5 give 750, 375 and 46.875, which f1 renders as 46.9.
const BuiltInCase BUILT_IN_CASES[] = {
    {15, 5, L"750", L"375", L"46.9", L"1250", MILD, 1}, // 46.875 rounds to 46.9
    {8, 12, L"960", L"480", L"60.0", L"800", SEVERE, 3},
    {25, 7, L"1750", L"875", L"109.4", L"1600", MODERATE, 2},
    {15, 10, L"1500", L"750", L"93.8", L"1250", SEVERE, 3}, // rule boundary
    {15, 6, L"900", L"450", L"56.2", L"1250", MODERATE, 2}, // rule boundary; 56.25 ties to even
    {12, 5.99, L"719", L"359", L"44.9", L"1100", MILD, 1},  // just below the rule boundary
    {10, 5, L"500", L"250", L"31.2", L"1000", MILD, 1},     // maint boundary; 31.25 ties to even
    {20, 5, L"1000", L"500", L"62.5", L"1500", MILD, 1},
    {20.5, 5, L"1025", L"512", L"64.1", L"1510", MILD, 1}, // 512.5 ties to even: 512
    {0, 0, L"0", L"0", L"0.0", L"0", MILD, 1},
};

// For every case the return value equals the level, and the copy is the same text as the result.
TEST(BuiltInTool, EvaluatesResultLinesVerdictAndLevel) {
    for (const BuiltInCase& c : BUILT_IN_CASES) {
        const double values[] = {c.w, c.pct};
        const Evaluation e = evaluate(builtInTool(), values);
        SCOPED_TRACE(testing::Message() << "w=" << c.w << " pct=" << c.pct);
        EXPECT_EQ(e.result, builtInResult(c.deficit, c.first8, c.rate, c.maint));
        EXPECT_EQ(e.verdict, c.verdict);
        EXPECT_EQ(e.level, c.level);
        EXPECT_EQ(e.returned, c.level);
        EXPECT_EQ(e.copy, e.result);
    }
}

// Capacity 20 holds 19 units plus the terminator. The first line is 13 units, and the six units "前
// 8 小时" fill the rest, so the cut falls inside the second line.
TEST(BuiltInTool, SmallResultBufferCutsInsideTheSecondLine) {
    const double values[] = {15, 5};
    const Evaluation e = evaluate(builtInTool(), values, 20);
    EXPECT_EQ(e.result, L"累积损失：750 ml\r\n前 8 小时");
    EXPECT_EQ(e.copy, e.result);
    EXPECT_EQ(e.verdict, MILD);
}

// Capacity 6 holds five units and the terminator. Only the copy is cut; the result keeps all four
// lines.
TEST(BuiltInTool, CopyIsCutToItsOwnCapacity) {
    const double values[] = {15, 5};
    const Evaluation e = evaluate(builtInTool(), values, 4096, 6);
    EXPECT_EQ(e.copy, L"累积损失：");
    EXPECT_EQ(e.result, builtInResult(L"750", L"375", L"46.9", L"1250"));
}

// Buffers of one unit hold only their terminator, whatever they held before.
TEST(BuiltInTool, OneUnitBuffersAreEmptied) {
    // The second unit of each array is outside the capacity of 1. Checking that it still holds 'x'
    // shows that nothing is written past the capacity.
    const double values[] = {15, 5};
    wchar_t result[2] = {L'x', L'x'};
    wchar_t verdict[2] = {L'x', L'x'};
    wchar_t copy[2] = {L'x', L'x'};
    int32_t level = -1;
    evaluateTool(builtInTool(), values, result, 1, verdict, 1, &level, copy, 1);
    EXPECT_EQ(result[0], 0);
    EXPECT_EQ(verdict[0], 0);
    EXPECT_EQ(copy[0], 0);
    EXPECT_EQ(result[1], L'x');
    EXPECT_EQ(level, 1);
}

// A small definition to exercise the evaluation rules one at a time.
struct Fixture {
    // One input with key x and default 2, with no bounds on either side.
    InputField inputs[1] = {{"x", L"X", nullptr, 2, NO_BOUND, NO_BOUND}};
    // Outputs and rules start default-initialised. The tool's counts for both start at zero, so
    // each test fills the entries it needs and sets the matching count.
    OutputField outputs[3];
    VerdictRule rules[3];
    ToolDefinition tool = {9,      L"T", nullptr, L"C", L"R",  nullptr,    1,
                           inputs, 0,    outputs, 0,    rules, FormulaTool};
};

// With x=2: a = 2*10+0+0 = 20, because b is not yet computed and a reads itself as 0. Then b = 21
// and c = 41. A null format gives two decimals. A null or empty unit adds nothing after the value.
TEST(EvaluateTool, OutputsSeeEarlierOutputsAndZeroForTheRest) {
    Fixture f;
    f.outputs[0] = {"a", L"A", L"", "x*10+b+a", "f0"}; // b and a itself read 0
    f.outputs[1] = {"b", L"B", nullptr, "a+1", "f0"};
    f.outputs[2] = {"c", L"C", L"u", "a+b", nullptr};
    f.tool.outputCount = 3;
    const double values[] = {2};
    const Evaluation e = evaluate(f.tool, values);
    EXPECT_EQ(e.result, L"A：20\r\nB：21\r\nC：41.00 u\r\n");
    EXPECT_EQ(e.verdict, DEFAULT_VERDICT);
    EXPECT_EQ(e.level, 0);
}

// "1/0+5" still shows 5, an empty expression shows 0, and the overflowing 1e999 shows "--". Three
// failures add only one warning line, after all the output lines.
TEST(EvaluateTool, FailedOutputsKeepTheirLineAndAddOneWarning) {
    Fixture f;
    f.outputs[0] = {"a", L"A", L"ml", "1/0+5", "f0"};
    f.outputs[1] = {"b", L"B", L"ml", "", "f0"};
    f.outputs[2] = {"c", L"C", L"ml", "1e999", "f1"};
    f.tool.outputCount = 3;
    const double values[] = {2};
    const Evaluation e = evaluate(f.tool, values);
    EXPECT_EQ(e.result, std::wstring(L"A：5 ml\r\nB：0 ml\r\nC：-- ml\r\n") + PARTIAL);
}

// The unknown name makes rule 0 fail, so it is skipped rather than deciding. With no outputs, the
// result stays empty.
TEST(EvaluateTool, RulesDecideInOrderAndFailedConditionsAreSkipped) {
    Fixture f;
    f.rules[0] = {"nosuchname>0", 3, L"never"};
    f.rules[1] = {"x>1", 2, L"big"};
    f.rules[2] = {"", 1, L"always"};
    f.tool.ruleCount = 3;
    double values[] = {2};
    Evaluation e = evaluate(f.tool, values);
    EXPECT_EQ(e.verdict, L"big");
    EXPECT_EQ(e.level, 2);
    values[0] = 1;
    e = evaluate(f.tool, values);
    EXPECT_EQ(e.verdict, L"always");
    EXPECT_EQ(e.level, 1);
    EXPECT_EQ(e.result, L"");
}

// A rule with "<=" decides exactly at its threshold: read as "<" it would not.
TEST(EvaluateTool, RuleAtItsLessOrEqualThresholdMatches) {
    // Cases: x=5 is exactly at the threshold, 4.5 is below it, and 5.5 falls through to the rule
    // with the empty condition.
    Fixture f;
    f.rules[0] = {"x<=5", 2, L"at most five"};
    f.rules[1] = {"", 1, L"more"};
    f.tool.ruleCount = 2;
    const struct {
        double x;
        const wchar_t* verdict;
        int32_t level;
    } cases[] = {{5, L"at most five", 2}, {4.5, L"at most five", 2}, {5.5, L"more", 1}};
    for (const auto& c : cases) {
        const double values[] = {c.x};
        const Evaluation e = evaluate(f.tool, values);
        SCOPED_TRACE(c.x);
        EXPECT_EQ(e.verdict, c.verdict);
        EXPECT_EQ(e.level, c.level);
    }
}

// An unknown name reads 0 with the failure flag set, so "nosuchname>=0" gives
// 1; the failure, not the value, decides that the rule does not match.
TEST(EvaluateTool, FailedConditionWithNonZeroValueDoesNotMatch) {
    Fixture f;
    f.rules[0] = {"nosuchname>=0", 3, L"never"};
    // The division by zero fails here too, even though the expression's value would be non-zero.
    f.rules[1] = {"1/0+1", 3, L"never either"};
    f.rules[2] = {"", 1, L"always"};
    f.tool.ruleCount = 3;
    const double values[] = {2};
    const Evaluation e = evaluate(f.tool, values);
    EXPECT_EQ(e.verdict, L"always");
    EXPECT_EQ(e.level, 1);
}

// Rules are evaluated after every output, so a condition can name an output: with x=2, a = 6.
TEST(EvaluateTool, ConditionsSeeAllComputedOutputs) {
    Fixture f;
    f.outputs[0] = {"a", L"A", nullptr, "x*3", "f0"};
    f.tool.outputCount = 1;
    f.rules[0] = {"a==6", 2, L"six"};
    f.tool.ruleCount = 1;
    const double values[] = {2};
    EXPECT_EQ(evaluate(f.tool, values).verdict, L"six");
}

// The empty verdict text is replaced by the default, but the deciding rule's level 2 is kept.
TEST(EvaluateTool, EmptyVerdictOfTheDecidingRuleGivesTheDefaultAtItsLevel) {
    Fixture f;
    f.rules[0] = {"", 2, L""};
    f.tool.ruleCount = 1;
    const double values[] = {2};
    const Evaluation e = evaluate(f.tool, values);
    EXPECT_EQ(e.verdict, DEFAULT_VERDICT);
    EXPECT_EQ(e.level, 2);
}

// With no outputs and no rules, the level is 0 and the verdict is the default.
TEST(EvaluateTool, EmptyDefinitionGivesEmptyResultAndDefaultVerdict) {
    Fixture f;
    const double values[] = {2};
    const Evaluation e = evaluate(f.tool, values);
    EXPECT_EQ(e.result, L"");
    EXPECT_EQ(e.copy, L"");
    EXPECT_EQ(e.verdict, DEFAULT_VERDICT);
    EXPECT_EQ(e.level, 0);
}

// The 300-unit label pushes the first line past 255 units. The cut drops the rest of that line,
// including its CR LF, so "B" follows straight on.
TEST(EvaluateTool, LongLineIsCutAt255UnitsAndLosesItsBreak) {
    Fixture f;
    static wchar_t label[400];
    for (int i = 0; i < 300; ++i) {
        label[i] = L'标';
    }
    label[300] = 0;
    f.outputs[0] = {"a", label, L"ml", "1", "f0"};
    f.outputs[1] = {"b", L"B", nullptr, "2", "f0"};
    f.tool.outputCount = 2;
    const double values[] = {2};
    const Evaluation e = evaluate(f.tool, values);
    EXPECT_EQ(e.result, std::wstring(255, L'标') + L"B：2\r\n");
}

// Capacity 6 fits "A：0\r\n" (five units) plus the terminator. The B line and the warning line
// caused by 1/0 are both dropped.
TEST(EvaluateTool, FullResultDropsTheWarningLineAndLaterLines) {
    Fixture f;
    f.outputs[0] = {"a", L"A", nullptr, "1/0", "f0"};
    f.outputs[1] = {"b", L"B", nullptr, "2", "f0"};
    f.tool.outputCount = 2;
    const double values[] = {2};
    const Evaluation e = evaluate(f.tool, values, 6);
    EXPECT_EQ(e.result, L"A：0\r\n");
}

struct FormatCase {
    const char* code;
    double value;
    const wchar_t* text;
};

constexpr double INF = std::numeric_limits<double>::infinity();

const FormatCase FORMAT_CASES[] = {
    {"f0", 2.5, L"2"}, // exact ties go to the even digit
    {"f0", 3.5, L"4"},
    {"f0", -0.4, L"-0"}, // the sign survives rounding to zero
    {"f0", 1249.9999, L"1250"},
    {"f1", 46.875, L"46.9"},
    {"f1", 0.25, L"0.2"},
    {"f1", 0.35, L"0.3"}, // 0.35 is stored just below the tie
    {"f2", 1.005, L"1.00"},
    {"f3", 2.0, L"2.000"},
    {"f3", -1e-5, L"-0.000"},
    {"int", 2.5, L"2"},
    {"int", 2.7, L"3"},
    {"pct", 12.345, L"12.3%"},
    {"pct", 50, L"50.0%"},
    {nullptr, 3.14159, L"3.14"},
    {"F0", 2.5, L"2.50"}, // codes are case-sensitive
    {"", 1, L"1.00"},
    {"f0", 1e20, L"100000000000000000000"},
    {"f0", 1e300, L"--"}, // longer than the 79-character number text
    {"f3", 1e76, L"--"},
    {"f3", 2e75, L"--"}, // 80 characters: one more than the number text holds
    {"f0", INF, L"--"},
    {"pct", -INF, L"--"},
    {"date", std::numeric_limits<double>::quiet_NaN(), L"--"},
    {"date", 0, L"1970-01-01"},
    {"date", -1, L"1969-12-31"},
    {"date", 1.9, L"1970-01-02"},
    {"date", -0.5, L"1970-01-01"},
    {"date", 19723, L"2024-01-01"},
    {"date", 1e300, L"--"}, // no day number that far out
    {"date", -9223372036854775808.0, L"-25252734927764585-06-07"},
};

// The 128-unit buffer is far larger than any expected text, so no case here is cut.
TEST(FormatValue, RendersEachCode) {
    for (const FormatCase& c : FORMAT_CASES) {
        wchar_t text[128];
        formatValue(c.code, c.value, text, countOf(text));
        SCOPED_TRACE(testing::Message() << (c.code ? c.code : "(null)") << " " << c.value);
        EXPECT_EQ(std::wstring(text), c.text);
    }
}

// The full text would be "1234.500". Capacity 4 keeps three units and the terminator, and text[4]
// stays untouched.
TEST(FormatValue, SmallBufferKeepsAPrefix) {
    wchar_t text[5] = {L'x', L'x', L'x', L'x', L'x'};
    formatValue("f3", 1234.5, text, 4);
    EXPECT_EQ(std::wstring(text), L"123");
    EXPECT_EQ(text[4], L'x');
}

// Passes as long as nothing is written and the null buffer call returns without a fault.
TEST(FormatValue, CapacityZeroOrNullBufferWritesNothing) {
    wchar_t text[2] = {L'x', L'x'};
    formatValue("f0", 1.0, text, 0);
    EXPECT_EQ(text[0], L'x');
    formatValue("date", 0.0, text, 0);
    EXPECT_EQ(text[0], L'x');
    formatValue("f0", 1.0, nullptr, 10);
}

struct CivilCase {
    int32_t year, month, day;
    int64_t dayNumber;
};

// Dates are proleptic Gregorian with a year 0. Day -865565 is -400-03-01, the first day of a
// 400-year cycle, and the day before it is -400-02-29.
const CivilCase CIVIL_CASES[] = {
    {1970, 1, 1, 0},         {1969, 12, 31, -1},     {2024, 1, 1, 19723}, {2000, 2, 29, 11016},
    {9999, 12, 31, 2932896}, {10000, 1, 1, 2932897}, {1, 1, 1, -719162},  {0, 12, 31, -719163},
    {2024, 2, 27, 19780},    {1900, 3, 1, -25508},   {0, 3, 1, -719468},  {-400, 3, 1, -865565},
    {-400, 2, 29, -865566},
};

// The expected text uses %04d, whose width counts the sign, so year -400 prints as "-400".
TEST(DayNumbers, RoundTripBetweenCivilDatesAndDayNumbers) {
    for (const CivilCase& c : CIVIL_CASES) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        EXPECT_EQ(daysFromCivil(c.year, c.month, c.day), c.dayNumber);
        wchar_t text[32];
        civilFromDays(c.dayNumber, text, countOf(text));
        wchar_t expected[32];
        formatBounded(expected, countOf(expected), L"%04d-%02d-%02d", c.year, c.month, c.day);
        EXPECT_EQ(std::wstring(text), std::wstring(expected));
    }
}

// Every day of the two 400-year cycles on each side of year 0: the date text
// reads back to its day number, and each day follows the one before.
TEST(DayNumbers, EveryDayOfTheTwoErasAroundYearZeroRoundTrips) {
    // The range is 292194 days, which is exactly two cycles of 146097 days.
    constexpr int64_t FIRST = -865565; // -400-03-01
    constexpr int64_t LAST = -573372;  // 0400-02-29
    // Starts on the day before FIRST, so the first date must pass the "next day" check like every
    // other.
    int32_t previousYear = -400;
    int32_t previousMonth = 2;
    int32_t previousDay = 29;
    for (int64_t dayNumber = FIRST; dayNumber <= LAST; ++dayNumber) {
        wchar_t text[32];
        civilFromDays(dayNumber, text, countOf(text));
        int year = 0;
        int month = 0;
        int day = 0;
        ASSERT_EQ(std::swscanf(text, L"%d-%d-%d", &year, &month, &day), 3) << dayNumber;
        ASSERT_EQ(daysFromCivil(year, month, day), dayNumber) << std::wstring(text);
        // nextMonth and nextYear do not check that the previous day was the last of its month. The
        // daysFromCivil round trip one step earlier catches any skipped or repeated day.
        const bool nextDay =
            year == previousYear && month == previousMonth && day == previousDay + 1;
        const bool nextMonth = year == previousYear && month == previousMonth + 1 && day == 1;
        const bool nextYear =
            year == previousYear + 1 && month == 1 && day == 1 && previousMonth == 12;
        ASSERT_TRUE(nextDay || nextMonth || nextYear) << std::wstring(text);
        previousYear = year;
        previousMonth = month;
        previousDay = day;
    }
    // The walk must finish on 0400-02-29, the last day of the second cycle.
    EXPECT_EQ(previousYear, 400);
    EXPECT_EQ(previousMonth, 2);
    EXPECT_EQ(previousDay, 29);
}

// In 2023, which is not a leap year, February 29 rolls over to March 1. Day 0 and month 13 roll
// over the same way.
TEST(DayNumbers, OutOfRangeMonthsAndDaysRollOver) {
    EXPECT_EQ(daysFromCivil(2023, 1, 0), daysFromCivil(2022, 12, 31));
    EXPECT_EQ(daysFromCivil(2023, 2, 29), daysFromCivil(2023, 3, 1));
    EXPECT_EQ(daysFromCivil(2024, 13, 1), daysFromCivil(2025, 1, 1));
    // Extreme arguments stay defined (no overflow) and give some day number.
    daysFromCivil(INT32_MAX, INT32_MAX, INT32_MAX);
    daysFromCivil(INT32_MIN, INT32_MIN, INT32_MIN);
}

// Both ends of the 64-bit day range still print a full date. Years longer than four digits are not
// cut.
TEST(DayNumbers, CivilDatesAtThe64BitLimits) {
    wchar_t text[32];
    civilFromDays(INT64_MAX, text, countOf(text));
    EXPECT_EQ(std::wstring(text), L"25252734927768524-07-27");
    civilFromDays(INT64_MIN, text, countOf(text));
    EXPECT_EQ(std::wstring(text), L"-25252734927764585-06-07");
    // Day -719163 is 0000-12-31. Stepping back 366 days crosses year 0's leap year and lands on
    // -0001-12-31, printed "-001" because %04d counts the sign.
    civilFromDays(-719163 - 366, text, countOf(text)); // year 0 is a leap year
    EXPECT_EQ(std::wstring(text), L"-001-12-31");
}

} // namespace
