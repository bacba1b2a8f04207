// The copied text: the inputs line of a formula tool before its result, a
// report alone, both cut at the capacity.
#include "engine/copy_text.h"

#include "engine/text.h"
#include "engine/tool.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Inputs without a unit (null and empty) beside one with a unit.
const InputField MIXED_INPUTS[] = {
    {"dose", L"剂量", nullptr, 0.5, NO_BOUND, NO_BOUND},
    {"count", L"计数", L"", 3, NO_BOUND, NO_BOUND},
    {"w", L"体重", L"kg", 15, NO_BOUND, NO_BOUND},
};
const ToolDefinition MIXED_TOOL = {
    7, L"混合", nullptr, L"测试", L"测试参考", nullptr, 3, MIXED_INPUTS,
    0, nullptr, 0,       nullptr, FormulaTool,
};
const ToolDefinition NO_INPUTS_TOOL = {
    8,       L"无输入", nullptr, L"测试", L"测试参考", nullptr,     0,
    nullptr, 0,         nullptr, 0,       nullptr,     FormulaTool,
};
const InputField DRUG_INPUTS[] = {
    {"drugA", L"药物 A", L"号", 1, NO_BOUND, NO_BOUND},
    {"drugB", L"药物 B", L"号", 2, NO_BOUND, NO_BOUND},
};
const ToolDefinition REPORT_TOOL = {
    11,          L"配伍速查", nullptr, L"药学", L"报告测试", nullptr,           2,
    DRUG_INPUTS, 0,           nullptr, 0,       nullptr,     DrugCompatibility,
};

const double NO_VALUES[MAX_TOOL_INPUTS] = {};

struct InputsLineCase {
    const ToolDefinition* tool;
    double values[3];
    int32_t capacity;
    const wchar_t* expected;
};

const InputsLineCase INPUTS_LINE_CASES[] = {
    {&builtInTool(), {15, 5}, 256, L"体重 15 kg，脱水程度 5 %"},
    {&builtInTool(), {8, 12}, 256, L"体重 8 kg，脱水程度 12 %"},
    {&builtInTool(), {20.5, 5}, 256, L"体重 20.5 kg，脱水程度 5 %"},
    {&builtInTool(), {5.99, 0}, 256, L"体重 5.99 kg，脱水程度 0 %"},
    // Values as read: in full, without an exponent, -0 as 0.
    {&builtInTool(), {1234567, 0.00001}, 256, L"体重 1234567 kg，脱水程度 0.00001 %"},
    {&builtInTool(), {80.00001, 15.00001}, 256, L"体重 80.00001 kg，脱水程度 15.00001 %"},
    {&builtInTool(), {2.9999999, -0.0}, 256, L"体重 2.9999999 kg，脱水程度 0 %"},
    {&builtInTool(), {1e-7, 0.1}, 256, L"体重 0.0000001 kg，脱水程度 0.1 %"},
    {&builtInTool(), {-2.5, 100000}, 256, L"体重 -2.5 kg，脱水程度 100000 %"},
    // Neither space nor unit where an input has none.
    {&MIXED_TOOL, {0.5, 3, 15}, 256, L"剂量 0.5，计数 3，体重 15 kg"},
    {&NO_INPUTS_TOOL, {1, 2}, 256, L""},
    // Cut where the capacity ends, also inside a label or a value.
    {&builtInTool(), {15, 5}, 8, L"体重 15 k"},
    {&builtInTool(), {15, 5}, 12, L"体重 15 kg，脱水"},
    {&builtInTool(), {15, 5}, 4, L"体重 "},
    {&builtInTool(), {15, 5}, 1, L""},
};

TEST(InputsLine, NamesEachInputWithItsValueAndUnit) {
    for (const InputsLineCase& c : INPUTS_LINE_CASES) {
        wchar_t line[300];
        for (wchar_t& unit : line) {
            unit = L'#';
        }
        formatInputsLine(*c.tool, c.values, line, c.capacity);
        SCOPED_TRACE(testing::Message()
                     << c.values[0] << " " << c.values[1] << " capacity " << c.capacity);
        EXPECT_EQ(std::wstring(line), c.expected);
        EXPECT_EQ(line[c.capacity], L'#') << "written past the capacity";
    }
}

TEST(InputsLine, WithoutValuesIsEmpty) {
    wchar_t line[64] = L"old";
    formatInputsLine(builtInTool(), nullptr, line, countOf(line));
    EXPECT_STREQ(line, L"");
}

TEST(InputsLine, ZeroCapacityWritesNothing) {
    wchar_t line[4] = L"old";
    formatInputsLine(builtInTool(), NO_VALUES, line, 0);
    EXPECT_STREQ(line, L"old");
}

const wchar_t PREPARED[] = L"累积损失：750 ml\r\n前 8 小时：375 ml\r\n前 8 小时速度：46.9 ml/h\r\n"
                           L"每日维持量：1250 ml\r\n—— 轻度脱水，可口服补液盐观察";

struct CopyTextCase {
    const ToolDefinition* tool;
    double values[3];
    const wchar_t* prepared;
    const wchar_t* expected;
};

const CopyTextCase COPY_TEXT_CASES[] = {
    {&builtInTool(),
     {15, 5},
     PREPARED,
     L"体重 15 kg，脱水程度 5 %\r\n累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
     L"前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n—— 轻度脱水，可口服补液盐观察"},
    {&MIXED_TOOL,
     {0.5, 3, 15},
     L"合计：15.50 mg\r\n—— 请核对输入参数后重新计算",
     L"剂量 0.5，计数 3，体重 15 kg\r\n合计：15.50 mg\r\n—— 请核对输入参数后重新计算"},
    // One line of the inputs even when there are none.
    {&NO_INPUTS_TOOL, {}, L"常数：42 次\r\n—— 常数大于四十", L"\r\n常数：42 次\r\n—— 常数大于四十"},
    // A report is copied as it is, whatever its inputs.
    {&REPORT_TOOL, {1, 2}, L"待查：1 号\r\n", L"待查：1 号\r\n"},
    {&builtInTool(), {15, 5}, nullptr, L"体重 15 kg，脱水程度 5 %\r\n"},
    {&REPORT_TOOL, {1, 2}, nullptr, L""},
};

TEST(CopyText, PutsTheInputsLineBeforeAFormulaResult) {
    for (const CopyTextCase& c : COPY_TEXT_CASES) {
        wchar_t text[1024];
        formatCopyText(*c.tool, c.values, c.prepared, text, countOf(text));
        EXPECT_EQ(std::wstring(text), c.expected) << c.tool->name;
    }
}

// A long text keeps its first capacity - 1 units, inputs line included.
TEST(CopyText, IsCutAtTheCapacity) {
    std::wstring prepared(2000, L'x');
    wchar_t text[1025];
    text[1024] = L'#';
    const double values[] = {15, 5};
    formatCopyText(builtInTool(), values, prepared.c_str(), text, 1024);
    const std::wstring expected = (L"体重 15 kg，脱水程度 5 %\r\n" + prepared).substr(0, 1023);
    EXPECT_EQ(std::wstring(text), expected);
    EXPECT_EQ(text[1024], L'#');

    formatCopyText(REPORT_TOOL, values, prepared.c_str(), text, 1024);
    EXPECT_EQ(std::wstring(text), prepared.substr(0, 1023));
}

} // namespace
