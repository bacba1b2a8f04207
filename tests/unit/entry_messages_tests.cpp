// What Calculate says about entries: the refusal with its cause line, the
// question about values outside their plausible ranges, and the note that
// goes with a result from confirmed values outside them.
#include "engine/entry_messages.h"

#include "engine/text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const InputField INPUTS[] = {
    {"w", L"体重", L"kg", 15, 3, 80, {0, false}, NO_LIMIT},
    {"pct", L"脱水程度", L"%", 5, 1, 15, {0, true}, {100, false}},
    {"n", L"次数", nullptr, 2, 1, 6, {1, true}, {10, true}},
    {"low", L"下限", L"mg", 5, 3, NO_BOUND, NO_LIMIT, {1000, true}},
    {"high", L"上限", L"ml", 5, NO_BOUND, 80, NO_LIMIT, {0.5, false}},
    {"any", L"任意", L"", 0, NO_BOUND, NO_BOUND},
};
// TOOL wraps the six inputs, taking its input count from countOf(INPUTS), and has no outputs.
// Every test below formats messages for this tool.
const ToolDefinition TOOL = {
    1,      L"测试", nullptr, L"测试", L"测试", nullptr,     countOf(INPUTS),
    INPUTS, 0,       nullptr, 0,       nullptr, FormulaTool,
};

// One refusal to format. index is zero-based into INPUTS, while the message numbers items from 1,
// so index 0 appears as 第 1 项.
struct RefusalCase {
    int32_t index;
    EntryRefusal cause;
    const wchar_t* message;
};

// Each message starts with the item's number and label. A second line after \r\n follows for every
// cause except None. NotTheUnit names the unit when there is one; for "n" (null unit) and "any"
// (empty unit) it says that nothing may follow. Empty and Impossible use their own heads.
// Impossible spells out the limits: an exclusive lower limit reads 大于, an inclusive one 不小于, an
// inclusive upper limit 不大于, an exclusive one 小于. Two sides are joined by 且. The unit comes after
// a space and is left out for "n".
const RefusalCase REFUSAL_CASES[] = {
    {0, EntryRefusal::NoNumber, L"第 1 项“体重”请输入数字。\r\n请输入一个数值，例如 15 或 15.5。"},
    {0, EntryRefusal::NotTheUnit, L"第 1 项“体重”请输入数字。\r\n数值后只能写单位 kg。"},
    {1, EntryRefusal::NotTheUnit, L"第 2 项“脱水程度”请输入数字。\r\n数值后只能写单位 %。"},
    {2, EntryRefusal::NotTheUnit, L"第 3 项“次数”请输入数字。\r\n数值后不能再有其他字符。"},
    {5, EntryRefusal::NotTheUnit, L"第 6 项“任意”请输入数字。\r\n数值后不能再有其他字符。"},
    {0, EntryRefusal::SecondNumber,
     L"第 1 项“体重”请输入数字。\r\n小数点请用“.”，一个输入框只填一个数值。"},
    {1, EntryRefusal::TooLong, L"第 2 项“脱水程度”请输入数字。\r\n输入过长（最多 127 个字符）。"},
    {0, EntryRefusal::None, L"第 1 项“体重”请输入数字。"},
    {0, EntryRefusal::Tab,
     L"第 1 项“体重”请输入数字。\r\n输入框中有制表符（Tab），请删除后重新输入。"},
    {0, EntryRefusal::InvisibleBefore,
     L"第 1 项“体重”请输入数字。\r\n输入框中有不可见的字符（数值前），请清空后重新输入。"},
    {1, EntryRefusal::InvisibleInside,
     L"第 2 项“脱水程度”请输入数字。\r\n输入框中有不可见的字符（数值中间），请清空后重新输入。"},
    {0, EntryRefusal::InvisibleAfter,
     L"第 1 项“体重”请输入数字。\r\n输入框中有不可见的字符（数值后），请清空后重新输入。"},
    {2, EntryRefusal::Invisible,
     L"第 3 项“次数”请输入数字。\r\n输入框中有不可见的字符，请清空后重新输入。"},
    // What no patient has: the input's limits in words, with its unit.
    {0, EntryRefusal::Empty, L"第 1 项“体重”未填写。"},
    {0, EntryRefusal::Impossible, L"第 1 项“体重”的数值超出可能的范围。\r\n体重必须大于 0 kg。"},
    {1, EntryRefusal::Impossible,
     L"第 2 项“脱水程度”的数值超出可能的范围。\r\n脱水程度必须不小于 0 % 且小于 100 %。"},
    {2, EntryRefusal::Impossible,
     L"第 3 项“次数”的数值超出可能的范围。\r\n次数必须不小于 1 且不大于 10。"},
    {3, EntryRefusal::Impossible,
     L"第 4 项“下限”的数值超出可能的范围。\r\n下限必须不大于 1000 mg。"},
    {4, EntryRefusal::Impossible, L"第 5 项“上限”的数值超出可能的范围。\r\n上限必须小于 0.5 ml。"},
};

// gtest finds this overload through the anonymous namespace, so a failing case is shown by its
// expected message rather than by its raw bytes.
void PrintTo(const RefusalCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::wstring(c.message));
}

class FormatRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(FormatRefusal, NamesTheEntryAndTheCause) {
    const RefusalCase& c = GetParam();
    wchar_t message[512];
    // The buffer is compared as a whole string, so formatRefusal must write a terminated message
    // well within 512 characters.
    formatRefusal(TOOL, c.index, c.cause, message, countOf(message));
    EXPECT_EQ(std::wstring(message), c.message);
}

INSTANTIATE_TEST_SUITE_P(Causes, FormatRefusal, testing::ValuesIn(REFUSAL_CASES));

// values holds one entry per input, in INPUTS order. first is the expected return: the index of
// the first input outside its plausible range, or -1 when there is none, in which case the
// question is empty.
struct QuestionCase {
    double values[countOf(INPUTS)];
    int32_t first;
    const wchar_t* question;
};

// Ranges are checked here, not possible limits. For example, 0 and -15 for the weight are only
// outside 3～80 and get a question. -0.0 is written as 0, and 1e-7 is written in full without an
// exponent. A one-sided range gives a 低于常见下限 or 高于常见上限 line. The "any" input has no bounds, so it
// never produces a line. In the last case the weight of 15 is inside, so first is 1 even though
// four lines follow.
const QuestionCase QUESTION_CASES[] = {
    {{15, 5, 2, 5, 5, 0}, -1, L""},
    // Both bounds belong to the range.
    {{3, 1, 1, 3, 80, -1e300}, -1, L""},
    {{80, 15, 6, 1e300, -1e300, 1e300}, -1, L""},
    {{150, 5, 2, 5, 5, 0},
     0,
     L"体重 150 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    {{15, 20, 2, 5, 5, 0},
     1,
     L"脱水程度 20 % 不在常见范围 1～15 % 内。\r\n\r\n仍按这些数值计算吗？"},
    {{150, 20, 2, 5, 5, 0},
     0,
     L"体重 150 kg 不在常见范围 3～80 kg 内。\r\n"
     L"脱水程度 20 % 不在常见范围 1～15 % 内。\r\n\r\n仍按这些数值计算吗？"},
    {{0, 0, 2, 5, 5, 0},
     0,
     L"体重 0 kg 不在常见范围 3～80 kg 内。\r\n"
     L"脱水程度 0 % 不在常见范围 1～15 % 内。\r\n\r\n仍按这些数值计算吗？"},
    {{-15, 5, 2, 5, 5, 0},
     0,
     L"体重 -15 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    // Values as they were read, never cut to fewer digits: a line never
    // names a value that lies inside the range it states.
    {{2.999, 5, 2, 5, 5, 0},
     0,
     L"体重 2.999 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    {{80.00001, 5, 2, 5, 5, 0},
     0,
     L"体重 80.00001 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    {{2.9999999, 5, 2, 5, 5, 0},
     0,
     L"体重 2.9999999 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    {{15, 15.00001, 2, 5, 5, 0},
     1,
     L"脱水程度 15.00001 % 不在常见范围 1～15 % 内。\r\n\r\n仍按这些数值计算吗？"},
    {{1234567, 5, 2, 5, 5, 0},
     0,
     L"体重 1234567 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    {{-0.0, 5, 2, 5, 5, 0}, 0, L"体重 0 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    {{1e-7, 5, 2, 5, 5, 0},
     0,
     L"体重 0.0000001 kg 不在常见范围 3～80 kg 内。\r\n\r\n仍按这些数值计算吗？"},
    // No unit: no space after the value or the range.
    {{15, 5, 7, 5, 5, 0}, 2, L"次数 7 不在常见范围 1～6 内。\r\n\r\n仍按这些数值计算吗？"},
    // One bound: the value is below the lower or above the upper one.
    {{15, 5, 2, 2.5, 5, 0}, 3, L"下限 2.5 mg 低于常见下限 3 mg。\r\n\r\n仍按这些数值计算吗？"},
    {{15, 5, 2, 5, 81, 0}, 4, L"上限 81 ml 高于常见上限 80 ml。\r\n\r\n仍按这些数值计算吗？"},
    {{15, 5, 2, 5, 80.00001, 0},
     4,
     L"上限 80.00001 ml 高于常见上限 80 ml。\r\n\r\n仍按这些数值计算吗？"},
    // Every line, in input order; the first such input is named.
    {{15, 0.5, 0, 0, 100, 0},
     1,
     L"脱水程度 0.5 % 不在常见范围 1～15 % 内。\r\n"
     L"次数 0 不在常见范围 1～6 内。\r\n"
     L"下限 0 mg 低于常见下限 3 mg。\r\n"
     L"上限 100 ml 高于常见上限 80 ml。\r\n\r\n仍按这些数值计算吗？"},
};

void PrintTo(const QuestionCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::wstring(c.question));
}

class FormatRangeQuestion : public testing::TestWithParam<QuestionCase> {};

TEST_P(FormatRangeQuestion, NamesEveryValueOutsideItsRange) {
    const QuestionCase& c = GetParam();
    wchar_t question[4200];
    // The buffer starts with "old", so the empty expectation proves the function overwrites the
    // buffer even when it returns -1.
    copyBounded(question, countOf(question), L"old");
    EXPECT_EQ(formatRangeQuestion(TOOL, c.values, question, countOf(question)), c.first);
    EXPECT_EQ(std::wstring(question), c.question);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatRangeQuestion, testing::ValuesIn(QUESTION_CASES));

// The extremes of a double, written in full: no buffer on the way cuts them.
TEST(FormatRangeQuestion, WritesExtremeValuesInFull) {
    // w, pct and n are inside their ranges. 5e-324 lies below 3, so the first index is 3. The
    // expected text keeps the literals' short digits, padded with zeros (323 zeros before the 5,
    // and 1 followed by 300 zeros), rather than the double's exact binary value.
    const double values[countOf(INPUTS)] = {15, 5, 2, 5e-324, 1e300, 0};
    wchar_t question[4200];
    EXPECT_EQ(formatRangeQuestion(TOOL, values, question, countOf(question)), 3);
    EXPECT_EQ(std::wstring(question), L"下限 0." + std::wstring(323, L'0') +
                                          L"5 mg 低于常见下限 3 mg。\r\n"
                                          L"上限 1" +
                                          std::wstring(300, L'0') +
                                          L" ml 高于常见上限 80 ml。\r\n\r\n仍按这些数值计算吗？");
}

// Bounds are written as the values are: in full, without an exponent.
const InputField FINE_INPUTS[] = {
    {"dose", L"剂量", L"mg", 1, 0.00001, 1234567},
    {"rate", L"速度", L"ml/h", 1, 0.1, NO_BOUND},
    {"gap", L"间隔", L"h", 1, NO_BOUND, 2.9999999},
};
// A second tool whose bounds have many digits. This checks that bounds, like values, are written
// without rounding or an exponent.
const ToolDefinition FINE_TOOL = {
    2,           L"细", nullptr, L"测试", L"测试", nullptr,     countOf(FINE_INPUTS),
    FINE_INPUTS, 0,     nullptr, 0,       nullptr, FormulaTool,
};

TEST(FormatRangeQuestion, WritesBoundsInFull) {
    const double values[] = {0.000001, 0.0999, 3};
    wchar_t question[1024];
    // Every input is outside its range. 0.000001 < 0.00001 makes index 0 the first; 0.0999 lies
    // below 0.1 and 3 lies above 2.9999999.
    EXPECT_EQ(formatRangeQuestion(FINE_TOOL, values, question, countOf(question)), 0);
    EXPECT_EQ(std::wstring(question), L"剂量 0.000001 mg 不在常见范围 0.00001～1234567 mg 内。\r\n"
                                      L"速度 0.0999 ml/h 低于常见下限 0.1 ml/h。\r\n"
                                      L"间隔 3 h 高于常见上限 2.9999999 h。\r\n\r\n"
                                      L"仍按这些数值计算吗？");
}

TEST(FormatRangeQuestion, CutsAtTheCapacity) {
    const double values[countOf(INPUTS)] = {150, 5, 2, 5, 5, 0};
    // With 8 slots only 7 characters fit before the terminator: 体, 重, a space, 1, 5, 0 and a
    // space. The returned index does not depend on the truncation.
    wchar_t question[8];
    EXPECT_EQ(formatRangeQuestion(TOOL, values, question, countOf(question)), 0);
    EXPECT_EQ(std::wstring(question), L"体重 150 ");
}

// The note case has no index: formatOverrideNote's result is not checked.
struct NoteCase {
    double values[countOf(INPUTS)];
    const wchar_t* note;
};

// Unlike the question, each line starts with 注意：, uses 超出常见范围 (or the one-bound wording) and ends
// with ，已确认后计算。\r\n. No closing question is added. Values inside their ranges, bounds included,
// add nothing, so the note can be empty.
const NoteCase NOTE_CASES[] = {
    // Every value inside its range, the bounds included: no note.
    {{15, 5, 2, 5, 5, 0}, L""},
    {{3, 1, 1, 3, 80, -1e300}, L""},
    {{80, 15, 6, 1e300, -1e300, 1e300}, L""},
    {{150, 5, 2, 5, 5, 0}, L"注意：体重 150 kg 超出常见范围 3～80 kg，已确认后计算。\r\n"},
    {{2, 5, 2, 5, 5, 0}, L"注意：体重 2 kg 超出常见范围 3～80 kg，已确认后计算。\r\n"},
    {{80.00001, 5, 2, 5, 5, 0},
     L"注意：体重 80.00001 kg 超出常见范围 3～80 kg，已确认后计算。\r\n"},
    {{1234567, 5, 2, 5, 5, 0}, L"注意：体重 1234567 kg 超出常见范围 3～80 kg，已确认后计算。\r\n"},
    {{-0.0, 5, 2, 5, 5, 0}, L"注意：体重 0 kg 超出常见范围 3～80 kg，已确认后计算。\r\n"},
    {{15, 15.00001, 2, 5, 5, 0},
     L"注意：脱水程度 15.00001 % 超出常见范围 1～15 %，已确认后计算。\r\n"},
    // One line per value outside, in input order.
    {{150, 20, 2, 5, 5, 0},
     L"注意：体重 150 kg 超出常见范围 3～80 kg，已确认后计算。\r\n"
     L"注意：脱水程度 20 % 超出常见范围 1～15 %，已确认后计算。\r\n"},
    // No unit; one bound.
    {{15, 5, 7, 5, 5, 0}, L"注意：次数 7 超出常见范围 1～6，已确认后计算。\r\n"},
    {{15, 5, 2, 2.5, 5, 0}, L"注意：下限 2.5 mg 低于常见下限 3 mg，已确认后计算。\r\n"},
    {{15, 5, 2, 5, 81, 0}, L"注意：上限 81 ml 高于常见上限 80 ml，已确认后计算。\r\n"},
};

void PrintTo(const NoteCase& c, std::ostream* out) {
    *out << testing::PrintToString(std::wstring(c.note));
}

class FormatOverrideNote : public testing::TestWithParam<NoteCase> {};

TEST_P(FormatOverrideNote, NamesEveryConfirmedValueOutsideItsRange) {
    const NoteCase& c = GetParam();
    wchar_t note[2048];
    // The "old" prefill shows that an empty note still overwrites the buffer.
    copyBounded(note, countOf(note), L"old");
    formatOverrideNote(TOOL, c.values, note, countOf(note));
    EXPECT_EQ(std::wstring(note), c.note);
}

INSTANTIATE_TEST_SUITE_P(Values, FormatOverrideNote, testing::ValuesIn(NOTE_CASES));

TEST(FormatOverrideNote, CutsAtTheCapacity) {
    const double values[countOf(INPUTS)] = {150, 20, 2, 5, 5, 0};
    // 12 slots hold 11 characters plus the terminator. The weight line is cut after "k", and the
    // line for 20 % is never reached.
    wchar_t note[12];
    formatOverrideNote(TOOL, values, note, countOf(note));
    EXPECT_EQ(std::wstring(note), L"注意：体重 150 k");
}

} // namespace
