#include "engine/entry_messages.h"

#include "engine/decimal_text.h"
#include "engine/text.h"

#include <cmath>

namespace {

constexpr wchar_t REFUSED_ENTRY[] = L"第 %d 项“%ls”请输入数字。";
constexpr wchar_t CAUSE_NO_NUMBER[] = L"请输入一个数值，例如 15 或 15.5。";
constexpr wchar_t CAUSE_NOT_THE_UNIT[] = L"数值后只能写单位 %ls。";
constexpr wchar_t CAUSE_NOTHING_AFTER[] = L"数值后不能再有其他字符。";
constexpr wchar_t CAUSE_SECOND_NUMBER[] = L"小数点请用“.”，一个输入框只填一个数值。";
constexpr wchar_t CAUSE_TOO_LONG[] = L"输入过长（最多 %d 个字符）。";
constexpr wchar_t CAUSE_TAB[] = L"输入框中有制表符（Tab），请删除后重新输入。";
constexpr wchar_t CAUSE_INVISIBLE_AT[] = L"输入框中有不可见的字符（%ls），请清空后重新输入。";
constexpr wchar_t CAUSE_INVISIBLE[] = L"输入框中有不可见的字符，请清空后重新输入。";
constexpr wchar_t BEFORE_THE_NUMBER[] = L"数值前";
constexpr wchar_t INSIDE_THE_NUMBER[] = L"数值中间";
constexpr wchar_t AFTER_THE_NUMBER[] = L"数值后";

// A blank entry where 0 is no possible value, and a value no patient has:
// the first line, and the second in the words of the input's limits, each
// a bound with the unit ("大于 0 kg").
constexpr wchar_t EMPTY_ENTRY[] = L"第 %d 项“%ls”未填写。";
constexpr wchar_t IMPOSSIBLE_ENTRY[] = L"第 %d 项“%ls”的数值超出可能的范围。";
constexpr wchar_t ABOVE_LIMIT[] = L"大于 %ls%ls";
constexpr wchar_t FROM_LIMIT[] = L"不小于 %ls%ls";
constexpr wchar_t BELOW_LIMIT[] = L"小于 %ls%ls";
constexpr wchar_t UP_TO_LIMIT[] = L"不大于 %ls%ls";
constexpr wchar_t ONE_LIMIT[] = L"%ls必须%ls。";
constexpr wchar_t BOTH_LIMITS[] = L"%ls必须%ls 且%ls。";

// One line about a value outside its range, by the bounds the input has. The
// first %ls is the input with its value ("体重 150 kg"), then the bounds, each
// followed by the unit after a space, or by nothing for a unitless input.
struct OutsideWords {
    const wchar_t* bothBounds; // the input, the lower and upper bound, the unit
    const wchar_t* lowerBound; // the input, the lower bound, the unit
    const wchar_t* upperBound; // the input, the upper bound, the unit
};
constexpr OutsideWords QUESTION_LINE = {
    L"%ls 不在常见范围 %ls～%ls%ls 内。\r\n",
    L"%ls 低于常见下限 %ls%ls。\r\n",
    L"%ls 高于常见上限 %ls%ls。\r\n",
};
constexpr OutsideWords OVERRIDE_LINE = {
    L"注意：%ls 超出常见范围 %ls～%ls%ls，已确认后计算。\r\n",
    L"注意：%ls 低于常见下限 %ls%ls，已确认后计算。\r\n",
    L"注意：%ls 高于常见上限 %ls%ls，已确认后计算。\r\n",
};
constexpr wchar_t QUESTION[] = L"\r\n仍按这些数值计算吗？";

// A line holds three numbers in full with room for the label, the unit twice
// and the words; the input with its value, one number and room for both.
constexpr int32_t LINE_CAPACITY = 3 * DECIMAL_TEXT_CAPACITY + 300;
constexpr int32_t INPUT_CAPACITY = DECIMAL_TEXT_CAPACITY + 200;
constexpr int32_t UNIT_CAPACITY = 64;
constexpr int32_t CAUSE_CAPACITY = 256;

bool hasUnit(const InputField& input) {
    return input.unit != nullptr && input.unit[0] != L'\0';
}

// The input's unit after a space, or nothing for a unitless input.
void formatUnit(const InputField& input, wchar_t* unit, int32_t capacity) {
    copyBounded(unit, capacity, L"");
    if (hasUnit(input)) {
        formatBounded(unit, capacity, L" %ls", input.unit);
    }
}

// One limit in words with its unit: words takes the value and the unit.
void formatLimit(const PossibleLimit& limit, const wchar_t* words, const wchar_t* unit,
                 wchar_t* text, int32_t capacity) {
    wchar_t number[DECIMAL_TEXT_CAPACITY];
    formatDecimal(limit.value, number, countOf(number));
    formatBounded(text, capacity, words, number, unit);
}

// The line that says which values input can have: one clause per limit.
void formatLimits(const InputField& input, wchar_t* line, int32_t capacity) {
    wchar_t unit[UNIT_CAPACITY];
    formatUnit(input, unit, countOf(unit));
    wchar_t lower[INPUT_CAPACITY];
    formatLimit(input.possibleMin, input.possibleMin.included ? FROM_LIMIT : ABOVE_LIMIT, unit,
                lower, countOf(lower));
    wchar_t upper[INPUT_CAPACITY];
    formatLimit(input.possibleMax, input.possibleMax.included ? UP_TO_LIMIT : BELOW_LIMIT, unit,
                upper, countOf(upper));
    const bool hasMin = !std::isnan(input.possibleMin.value);
    const bool hasMax = !std::isnan(input.possibleMax.value);
    if (hasMin && hasMax) {
        formatBounded(line, capacity, BOTH_LIMITS, input.label, lower, upper);
    } else if (hasMin || hasMax) {
        formatBounded(line, capacity, ONE_LIMIT, input.label, hasMin ? lower : upper);
    } else {
        copyBounded(line, capacity, L"");
    }
}

// The cause's line; for None, nothing.
void formatCause(const InputField& input, EntryRefusal cause, wchar_t* line, int32_t capacity) {
    copyBounded(line, capacity, L"");
    switch (cause) {
    case EntryRefusal::NoNumber:
        copyBounded(line, capacity, CAUSE_NO_NUMBER);
        break;
    case EntryRefusal::NotTheUnit:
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
    case EntryRefusal::Tab:
        copyBounded(line, capacity, CAUSE_TAB);
        break;
    case EntryRefusal::InvisibleBefore:
        formatBounded(line, capacity, CAUSE_INVISIBLE_AT, BEFORE_THE_NUMBER);
        break;
    case EntryRefusal::InvisibleInside:
        formatBounded(line, capacity, CAUSE_INVISIBLE_AT, INSIDE_THE_NUMBER);
        break;
    case EntryRefusal::InvisibleAfter:
        formatBounded(line, capacity, CAUSE_INVISIBLE_AT, AFTER_THE_NUMBER);
        break;
    case EntryRefusal::Invisible:
        copyBounded(line, capacity, CAUSE_INVISIBLE);
        break;
    case EntryRefusal::Impossible:
        formatLimits(input, line, capacity);
        break;
    case EntryRefusal::Empty:
    case EntryRefusal::None:
        break;
    }
}

// The line about input's value outside its range, in words: both bounds, or
// the one there is.
void formatOutsideLine(const InputField& input, double value, const OutsideWords& words,
                       wchar_t* line, int32_t capacity) {
    wchar_t unit[UNIT_CAPACITY];
    formatUnit(input, unit, countOf(unit));
    wchar_t number[DECIMAL_TEXT_CAPACITY];
    formatDecimal(value, number, countOf(number));
    wchar_t named[INPUT_CAPACITY];
    formatBounded(named, countOf(named), L"%ls %ls%ls", input.label, number, unit);
    wchar_t lower[DECIMAL_TEXT_CAPACITY];
    formatDecimal(input.plausibleMin, lower, countOf(lower));
    wchar_t upper[DECIMAL_TEXT_CAPACITY];
    formatDecimal(input.plausibleMax, upper, countOf(upper));
    if (std::isnan(input.plausibleMax)) {
        formatBounded(line, capacity, words.lowerBound, named, lower, unit);
    } else if (std::isnan(input.plausibleMin)) {
        formatBounded(line, capacity, words.upperBound, named, upper, unit);
    } else {
        formatBounded(line, capacity, words.bothBounds, named, lower, upper, unit);
    }
}

// Appends a line in words for each value outside its input's range; returns
// the index of the first such input, or -1.
int32_t appendOutsideLines(const ToolDefinition& tool, const double* values,
                           const OutsideWords& words, wchar_t* lines, int32_t capacity) {
    int32_t first = -1;
    for (int32_t i = 0; i < tool.inputCount; ++i) {
        const InputField& input = tool.inputs[i];
        if (isPlausible(input, values[i])) {
            continue;
        }
        if (first < 0) {
            first = i;
        }
        wchar_t line[LINE_CAPACITY];
        formatOutsideLine(input, values[i], words, line, countOf(line));
        appendBounded(lines, capacity, line);
    }
    return first;
}

} // namespace

void formatRefusal(const ToolDefinition& tool, int32_t index, EntryRefusal cause, wchar_t* message,
                   int32_t capacity) {
    const InputField& input = tool.inputs[index];
    const wchar_t* first = cause == EntryRefusal::Empty        ? EMPTY_ENTRY
                           : cause == EntryRefusal::Impossible ? IMPOSSIBLE_ENTRY
                                                               : REFUSED_ENTRY;
    formatBounded(message, capacity, first, index + 1, input.label);
    wchar_t line[CAUSE_CAPACITY];
    formatCause(input, cause, line, countOf(line));
    if (line[0] != L'\0') {
        appendBounded(message, capacity, L"\r\n");
        appendBounded(message, capacity, line);
    }
}

int32_t formatRangeQuestion(const ToolDefinition& tool, const double* values, wchar_t* message,
                            int32_t capacity) {
    copyBounded(message, capacity, L"");
    const int32_t first = appendOutsideLines(tool, values, QUESTION_LINE, message, capacity);
    if (first >= 0) {
        appendBounded(message, capacity, QUESTION);
    }
    return first;
}

void formatOverrideNote(const ToolDefinition& tool, const double* values, wchar_t* note,
                        int32_t capacity) {
    copyBounded(note, capacity, L"");
    appendOutsideLines(tool, values, OVERRIDE_LINE, note, capacity);
}
