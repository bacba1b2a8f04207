/*
 * Evaluates a tool once with its default inputs and assembles a line-based report: TOOL, LEVEL,
 * one OUT line per output (or a fixed OUT line for a report-kind tool), VERDICT, a flattened
 * DETAIL and ERRORS. evaluateTool supplies the result text, verdict and level. For a formula tool,
 * each output expression is evaluated again on its own to count failures, and that count decides
 * the exit code. Every write goes through the bounded helpers into the caller's buffer, so an
 * overlong report is cut at its capacity.
 */
#include "app/self_test.h"

#include "engine/expression.h"
#include "engine/text.h"

namespace {

// Capacities of the report's working texts, in units.
constexpr int32_t RESULT_CAPACITY = 8192;
constexpr int32_t VERDICT_CAPACITY = 512;
constexpr int32_t LINE_CAPACITY = 512;

// DETAIL holds at most this many units of the flattened result text.
constexpr int32_t DETAIL_LIMIT = 8000;

const wchar_t REPORT_OUT_LINE[] = L"OUT|报告文本|见 DETAIL|\r\n";

// Appends the result text as one line: CR dropped, LF turned into a blank,
// at most DETAIL_LIMIT units kept.
void appendDetail(wchar_t* report, int32_t capacity, const wchar_t* resultText) {
    // Starts at the report's current end. Each kept unit is followed by a new terminating zero, so
    // the report stays a terminated string at every step.
    int32_t length = textLength(report);
    int32_t appended = 0;
    // appended counts source units (CR excluded) even after the report is full; for example
    // L"a\r\nb" appends "a b" and counts 3.
    for (const wchar_t* unit = resultText; *unit && appended < DETAIL_LIMIT; ++unit) {
        if (*unit == L'\r') {
            continue;
        }
        if (length < capacity - 1) {
            report[length++] = *unit == L'\n' ? L' ' : *unit;
            report[length] = 0;
        }
        ++appended;
    }
}

} // namespace

int buildSelfTestReport(const ToolDefinition& tool, wchar_t* report, int32_t capacity) {
    // Zero-filled, so any input slot past inputCount reads 0.
    double inputValues[MAX_TOOL_INPUTS] = {};
    for (int32_t i = 0; i < tool.inputCount && i < MAX_TOOL_INPUTS; ++i) {
        inputValues[i] = tool.inputs[i].defaultValue;
    }
    wchar_t result[RESULT_CAPACITY];
    wchar_t verdict[VERDICT_CAPACITY];
    wchar_t resultCopy[RESULT_CAPACITY];
    int32_t level = 0;
    evaluateTool(tool, inputValues, result, countOf(result), verdict, countOf(verdict), &level,
                 resultCopy, countOf(resultCopy));

    // formatBounded starts the report afresh, so whatever the caller's buffer held is replaced.
    formatBounded(report, capacity, L"TOOL|%d|%ls|%ls\r\n", tool.id, tool.name, tool.category);
    wchar_t line[LINE_CAPACITY];
    formatBounded(line, countOf(line), L"LEVEL|%d\r\n", level);
    appendBounded(report, capacity, line);

    int32_t errorCount = 0;
    if (tool.reportKind != FormulaTool) {
        appendBounded(report, capacity, REPORT_OUT_LINE);
    } else {
        for (int32_t i = 0; i < tool.outputCount && i < MAX_TOOL_OUTPUTS; ++i) {
            // Each output alone: names of other outputs read 0 here.
            const double outputValues[MAX_TOOL_OUTPUTS] = {};
            const OutputField& output = tool.outputs[i];
            int32_t failed = 0;
            const double value =
                evaluateExpression(tool, output.expression, inputValues, outputValues, &failed);
            if (failed) {
                ++errorCount;
            }
            wchar_t valueText[VALUE_TEXT_CAPACITY];
            formatValue(output.format, value, valueText, countOf(valueText));
            formatBounded(line, countOf(line), L"OUT|%ls|%ls|%ls\r\n", output.label, valueText,
                          output.unit ? output.unit : L"");
            appendBounded(report, capacity, line);
        }
    }

    appendBounded(report, capacity, L"VERDICT|");
    appendBounded(report, capacity, verdict);
    appendBounded(report, capacity, L"\r\n");
    appendBounded(report, capacity, L"DETAIL|");
    // Flattening keeps the whole result text on the single DETAIL line.
    appendDetail(report, capacity, result);
    appendBounded(report, capacity, L"\r\n");
    formatBounded(line, countOf(line), L"ERRORS|%d\r\n", errorCount);
    appendBounded(report, capacity, line);
    return errorCount > 0 ? 2 : 0;
}
