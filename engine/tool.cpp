// Evaluation of a tool definition: its formulas and rules, or its report.
#include "engine/tool.h"
#include "engine/expression.h"
#include "engine/reports/report.h"
#include "engine/text.h"

namespace {

// One result line: label, colon, value and unit; a longer line is cut.
constexpr int32_t LINE_CAPACITY = 256;

const wchar_t PARTIAL_FAILURE_LINE[] = L"（部分结果无法计算，请检查输入是否合理）\r\n";
const wchar_t DEFAULT_VERDICT[] = L"请核对输入参数后重新计算";

bool isEmpty(const wchar_t* text) {
    return !text || text[0] == 0;
}

void clear(wchar_t* buffer, int32_t capacity) {
    if (buffer && capacity >= 1) {
        buffer[0] = 0;
    }
}

// Renders one output's line: label, colon, value and unit, cut at capacity.
void renderOutputLine(const OutputField& output, double value, wchar_t* line, int32_t capacity) {
    wchar_t valueText[VALUE_TEXT_CAPACITY];
    formatValue(output.format, value, valueText, countOf(valueText));
    if (isEmpty(output.unit)) {
        formatBounded(line, capacity, L"%ls：%ls\r\n", output.label, valueText);
    } else {
        formatBounded(line, capacity, L"%ls：%ls %ls\r\n", output.label, valueText, output.unit);
    }
}

} // namespace

// Clears the three texts first, so a caller sees empty texts on any path. A report kind hands the
// whole work to generateReport; otherwise outputs are computed and rendered one line each, then
// the first matching rule sets the verdict and severity, which is also stored in *level when level
// is not null.
SeverityLevel evaluateTool(const ToolDefinition& tool, const double* inputValues, wchar_t* result,
                           int32_t resultCapacity, wchar_t* verdict, int32_t verdictCapacity,
                           int32_t* level, wchar_t* resultCopy, int32_t copyCapacity) {
    clear(resultCopy, copyCapacity);
    clear(verdict, verdictCapacity);
    clear(result, resultCapacity);
    SeverityLevel severity = 0;

    if (tool.reportKind != FormulaTool) {
        severity = generateReport(tool.reportKind, tool, inputValues, result, resultCapacity,
                                  verdict, verdictCapacity);
        copyBounded(resultCopy, copyCapacity, result);
        if (level) {
            *level = severity;
        }
        return severity;
    }

    // Outputs are evaluated in order into one zero-filled array passed to every expression, so
    // entries not yet computed read 0; at most MAX_TOOL_OUTPUTS are evaluated even when
    // outputCount is larger.
    double outputValues[MAX_TOOL_OUTPUTS] = {};
    const int32_t outputCount =
        tool.outputCount < MAX_TOOL_OUTPUTS ? tool.outputCount : MAX_TOOL_OUTPUTS;
    bool anyFailed = false;
    for (int32_t i = 0; i < outputCount; ++i) {
        int32_t failed = 0;
        outputValues[i] = evaluateExpression(tool, tool.outputs[i].expression, inputValues,
                                             outputValues, &failed);
        // A failure in one output does not stop the others, and one note line covers all of them.
        anyFailed = anyFailed || failed != 0;
    }

    for (int32_t j = 0; j < outputCount; ++j) {
        wchar_t line[LINE_CAPACITY];
        renderOutputLine(tool.outputs[j], outputValues[j], line, countOf(line));
        appendBounded(result, resultCapacity, line);
    }
    if (anyFailed) {
        appendBounded(result, resultCapacity, PARTIAL_FAILURE_LINE);
    }

    for (int32_t i = 0; i < tool.ruleCount; ++i) {
        const VerdictRule& rule = tool.rules[i];
        // A null or empty condition always matches, so such a rule acts as a catch-all; a
        // condition that fails to evaluate counts as false, and the first match ends the search.
        bool matches = rule.condition == nullptr || rule.condition[0] == 0;
        if (!matches) {
            int32_t failed = 0;
            const double value =
                evaluateExpression(tool, rule.condition, inputValues, outputValues, &failed);
            matches = failed == 0 && value != 0;
        }
        if (matches) {
            copyBounded(verdict, verdictCapacity, rule.verdict);
            severity = rule.level;
            break;
        }
    }
    // Covers both no matching rule and a matching rule with an empty verdict text; severity keeps
    // 0 only when no rule matched.
    if (isEmpty(verdict)) {
        copyBounded(verdict, verdictCapacity, DEFAULT_VERDICT);
    }

    // resultCopy receives the same text, cut to copyCapacity when that is smaller.
    copyBounded(resultCopy, copyCapacity, result);
    if (level) {
        *level = severity;
    }
    return severity;
}
