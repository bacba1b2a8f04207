/*
 * Builds the texts of the two warning boxes that Calculate may show: the refusal of one field's
 * entry, and the question about values outside their plausible ranges. formatRefusal names the
 * field by its position from one and its label, then adds the cause's line when the cause has one.
 * formatRangeQuestion writes a line for each value that isPlausible rejects, with its unit and the
 * range from formatRange, and then the question. It returns the index of the first such input, or
 * -1 when every value passes and the message is left empty.
 */
#include "ui/entry_messages.h"

#include "engine/text.h"

#include <cmath>

namespace {

constexpr wchar_t REFUSED_ENTRY[] = L"第 %d 项“%ls”请输入数字。";
constexpr wchar_t CAUSE_NO_NUMBER[] = L"请输入一个数值，例如 15 或 15.5。";
constexpr wchar_t CAUSE_NOT_THE_UNIT[] = L"数值后只能写单位 %ls。";
constexpr wchar_t CAUSE_NOTHING_AFTER[] = L"数值后不能再有其他字符。";
constexpr wchar_t CAUSE_SECOND_NUMBER[] = L"小数点请用“.”，一个输入框只填一个数值。";
constexpr wchar_t CAUSE_TOO_LONG[] = L"输入过长（最多 %d 个字符）。";

// Values and bounds print as the record file prints them ("%g"), each
// followed by the unit after a space, or by nothing for a unitless input.
constexpr wchar_t OUTSIDE_RANGE[] = L"%ls %g%ls 不在%ls 内。\r\n";
// Each range form takes its bound or bounds and then the unit piece, which is either empty or
// already begins with its space.
constexpr wchar_t BOTH_BOUNDS[] = L"常见范围 %g～%g%ls";
constexpr wchar_t LOWER_BOUND[] = L"不低于 %g%ls";
constexpr wchar_t UPPER_BOUND[] = L"不高于 %g%ls";
constexpr wchar_t QUESTION[] = L"\r\n仍按这些数值计算吗？";

// A line of the question holds a label, two numbers and the unit twice.
constexpr int32_t LINE_CAPACITY = 256;
// Room for the unit piece and for the range piece, each of which is later spliced into a line.
constexpr int32_t PIECE_CAPACITY = 128;

bool hasUnit(const InputField& input) {
    return input.unit != nullptr && input.unit[0] != L'\0';
}

// The cause's line; for None, nothing.
void formatCause(const InputField& input, EntryRefusal cause, wchar_t* line, int32_t capacity) {
    // Emptied first, so for None the line stays empty, and formatRefusal then adds no cause.
    copyBounded(line, capacity, L"");
    switch (cause) {
    case EntryRefusal::NoNumber:
        copyBounded(line, capacity, CAUSE_NO_NUMBER);
        break;
    case EntryRefusal::NotTheUnit:
        // An input without a unit takes nothing after its number, so the cause names no unit.
        if (hasUnit(input)) {
            formatBounded(line, capacity, CAUSE_NOT_THE_UNIT, input.unit);
        } else {
            copyBounded(line, capacity, CAUSE_NOTHING_AFTER);
        }
        break;
    case EntryRefusal::SecondNumber:
        copyBounded(line, capacity, CAUSE_SECOND_NUMBER);
        break;
    case EntryRefusal::TooLong:
        formatBounded(line, capacity, CAUSE_TOO_LONG, MAX_ENTRY_LENGTH);
        break;
    case EntryRefusal::None:
        break;
    }
}

// The range as the question names it: both bounds, or the one there is.
void formatRange(const InputField& input, const wchar_t* unit, wchar_t* range, int32_t capacity) {
    // A NaN bound means there is no limit on that side; with min 30, max NaN and unit " kg", only
    // the lower-bound form is written, with 30 and " kg".
    if (std::isnan(input.plausibleMax)) {
        formatBounded(range, capacity, LOWER_BOUND, input.plausibleMin, unit);
    } else if (std::isnan(input.plausibleMin)) {
        formatBounded(range, capacity, UPPER_BOUND, input.plausibleMax, unit);
    } else {
        formatBounded(range, capacity, BOTH_BOUNDS, input.plausibleMin, input.plausibleMax, unit);
    }
}

} // namespace

void formatRefusal(const ToolDefinition& tool, int32_t index, EntryRefusal cause, wchar_t* message,
                   int32_t capacity) {
    const InputField& input = tool.inputs[index];
    // Fields are numbered from one for the reader, so index 0 shows as item 1.
    formatBounded(message, capacity, REFUSED_ENTRY, index + 1, input.label);
    wchar_t line[LINE_CAPACITY];
    formatCause(input, cause, line, countOf(line));
    if (line[0] != L'\0') {
        appendBounded(message, capacity, L"\r\n");
        appendBounded(message, capacity, line);
    }
}

int32_t formatRangeQuestion(const ToolDefinition& tool, const double* values, wchar_t* message,
                            int32_t capacity) {
    // Cleared first, so that when every value is plausible the message is empty and -1 is
    // returned.
    copyBounded(message, capacity, L"");
    int32_t first = -1;
    for (int32_t i = 0; i < tool.inputCount; ++i) {
        const InputField& input = tool.inputs[i];
        if (isPlausible(input, values[i])) {
            continue;
        }
        // Only the first rejected index is kept; the caller puts the focus on that field after a
        // "no".
        if (first < 0) {
            first = i;
        }
        wchar_t unit[PIECE_CAPACITY];
        copyBounded(unit, countOf(unit), L"");
        if (hasUnit(input)) {
            formatBounded(unit, countOf(unit), L" %ls", input.unit);
        }
        wchar_t range[PIECE_CAPACITY];
        formatRange(input, unit, range, countOf(range));
        wchar_t line[LINE_CAPACITY];
        formatBounded(line, countOf(line), OUTSIDE_RANGE, input.label, values[i], unit, range);
        appendBounded(message, capacity, line);
    }
    // The question follows only when at least one line was written.
    if (first >= 0) {
        appendBounded(message, capacity, QUESTION);
    }
    return first;
}
