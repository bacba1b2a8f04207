/*
 * Builds the text after the tool's name for Copy: formatInputsLine writes the inputs line by
 * appending each input at the end of the text so far, and formatCopyText puts that line, CR LF and
 * the prepared text together for a formula tool, or copies prepared alone for any other kind.
 */
#include "engine/copy_text.h"

#include "engine/decimal_text.h"
#include "engine/text.h"

void formatInputsLine(const ToolDefinition& tool, const double* values, wchar_t* line,
                      int32_t capacity) {
    if (!line || capacity < 1) {
        return;
    }
    line[0] = L'\0';
    // At most MAX_TOOL_INPUTS values are read, whatever inputCount claims.
    const int32_t count = tool.inputCount < MAX_TOOL_INPUTS ? tool.inputCount : MAX_TOOL_INPUTS;
    for (int32_t i = 0; values && i < count; ++i) {
        const InputField& input = tool.inputs[i];
        const wchar_t* separator = i > 0 ? L"，" : L"";
        const wchar_t* label = input.label ? input.label : L"";
        // Written straight behind the text so far: a long label is cut only
        // where the whole line ends.
        const int32_t length = textLength(line);
        wchar_t value[DECIMAL_TEXT_CAPACITY];
        formatDecimal(values[i], value, countOf(value));
        if (input.unit && input.unit[0] != L'\0') {
            formatBounded(line + length, capacity - length, L"%ls%ls %ls %ls", separator, label,
                          value, input.unit);
        } else {
            formatBounded(line + length, capacity - length, L"%ls%ls %ls", separator, label, value);
        }
    }
}

void formatCopyText(const ToolDefinition& tool, const double* values, const wchar_t* prepared,
                    wchar_t* text, int32_t capacity) {
    if (!text || capacity < 1) {
        return;
    }
    if (tool.reportKind != FormulaTool) {
        copyBounded(text, capacity, prepared);
        return;
    }
    // This call starts the text afresh, since formatInputsLine clears the line first; the two
    // appends must follow it.
    formatInputsLine(tool, values, text, capacity);
    appendBounded(text, capacity, L"\r\n");
    appendBounded(text, capacity, prepared);
}
