// The tools made for tests (see test_tools.h).
#include "tests/driver/test_tools.h"

#include "engine/text.h"
#include "engine/tool.h"

namespace {

const InputField PLAIN_INPUTS[] = {
    {"dose", L"剂量", nullptr, 0.5, NO_BOUND, NO_BOUND},
    {"count", L"计数", L"", 1234567, NO_BOUND, NO_BOUND},
    {"w", L"体重", L"kg", 15, NO_BOUND, NO_BOUND},
};
const OutputField PLAIN_OUTPUTS[] = {
    {"sum", L"合计", L"mg", "dose+w", "f2"},
    {"broken", L"无法计算", nullptr, "1/0+5", "f0"},
};
const ToolDefinition PLAIN_TOOL = {
    7,           L"这是一个名称很长很长的测试工具用来检查标题栏末尾是否出现省略号而不会越界绘制",
    nullptr,     L"测试",
    L"测试参考", nullptr,
    3,           PLAIN_INPUTS,
    2,           PLAIN_OUTPUTS,
    0,           nullptr,
    FormulaTool,
};

const OutputField EMPTY_OUTPUTS[] = {
    {"answer", L"常数", L"次", "42", "f0"},
};
const VerdictRule EMPTY_RULES[] = {
    {"answer>40", 2, L"常数大于四十"},
};
const ToolDefinition EMPTY_TOOL = {
    8, L"无输入工具", L"只有常数", L"测试",     L"无",       L"无输入时不应有焦点", 0, nullptr,
    1, EMPTY_OUTPUTS, 1,           EMPTY_RULES, FormulaTool,
};

const ToolDefinition REPORT_TOOL = {
    9, L"危急值速查", L"参考报告", L"检验", L"报告测试",    nullptr, 0, nullptr,
    0, nullptr,       0,           nullptr, CriticalValues,
};

// Six nurses over 31 days make a roster longer than the clipboard text keeps.
const InputField ROSTER_INPUTS[] = {
    {"nurses", L"护士人数", L"人", 6, NO_BOUND, NO_BOUND},
    {"days", L"天数", L"天", 31, NO_BOUND, NO_BOUND},
};
const ToolDefinition ROSTER_TOOL = {
    10, L"排班表", L"三班轮转", L"护理", L"报告测试", nullptr, 2, ROSTER_INPUTS,
    0,  nullptr,   0,           nullptr, ShiftRoster,
};

// Drugs 1 and 2 are the forbidden pair: the report's level is 3.
const InputField DRUG_INPUTS[] = {
    {"drugA", L"药物 A", L"号", 1, NO_BOUND, NO_BOUND},
    {"drugB", L"药物 B", L"号", 2, NO_BOUND, NO_BOUND},
};
const ToolDefinition DRUG_TOOL = {
    11,          L"配伍速查", L"两药同瓶", L"药学", L"报告测试", nullptr,           2,
    DRUG_INPUTS, 0,           nullptr,     0,       nullptr,     DrugCompatibility,
};

const InputField CSV_INPUTS[] = {
    {"dose", L"剂量,\"首剂\"", L"mg", 2.5, NO_BOUND, NO_BOUND},
};
const OutputField CSV_OUTPUTS[] = {
    {"twice", L"加倍,\"两次\"", L"mg", "dose*2", "f1"},
};
const ToolDefinition CSV_TOOL = {
    12, L"记录,\"引号\"", nullptr, L"测试", L"测试参考", nullptr, 1, CSV_INPUTS,
    1,  CSV_OUTPUTS,      0,       nullptr, FormulaTool,
};

// The built-in tool's formulas and rules without plausible ranges: the same
// entries are calculated without any question.
const InputField UNBOUNDED_INPUTS[] = {
    {"w", L"体重", L"kg", 15, NO_BOUND, NO_BOUND},
    {"pct", L"脱水程度", L"%", 5, NO_BOUND, NO_BOUND},
};
const ToolDefinition UNBOUNDED_TOOL = {
    13,
    L"无范围补液",
    nullptr,
    L"测试",
    L"测试参考",
    nullptr,
    countOf(UNBOUNDED_INPUTS),
    UNBOUNDED_INPUTS,
    builtInTool().outputCount,
    builtInTool().outputs,
    builtInTool().ruleCount,
    builtInTool().rules,
    FormulaTool,
};

// A range of each kind beside an output that cannot be computed: the note of
// confirmed values comes after the partial-failure line.
const InputField RANGED_INPUTS[] = {
    {"dose", L"剂量", L"mg", 5, 1, 10},
    {"rate", L"速度", L"ml/h", 5, 2, NO_BOUND},
    {"gap", L"间隔", nullptr, 5, NO_BOUND, 8},
};
const OutputField RANGED_OUTPUTS[] = {
    {"sum", L"合计", L"mg", "dose+rate+gap", "f1"},
    {"broken", L"无法计算", nullptr, "1/0+5", "f0"},
};
const ToolDefinition RANGED_TOOL = {
    14,
    L"范围测试",
    nullptr,
    L"测试",
    L"测试参考",
    nullptr,
    countOf(RANGED_INPUTS),
    RANGED_INPUTS,
    countOf(RANGED_OUTPUTS),
    RANGED_OUTPUTS,
    0,
    nullptr,
    FormulaTool,
};

} // namespace

const TestTool TEST_TOOLS[] = {
    {L"plain", PLAIN_TOOL},         {L"empty", EMPTY_TOOL},   {L"report", REPORT_TOOL},
    {L"roster", ROSTER_TOOL},       {L"drugs", DRUG_TOOL},    {L"csv", CSV_TOOL},
    {L"unbounded", UNBOUNDED_TOOL}, {L"ranged", RANGED_TOOL},
};
const int32_t TEST_TOOL_COUNT = countOf(TEST_TOOLS);
