#include "engine/records/record_text.h"

#include "engine/decimal_text.h"
#include "engine/text.h"

namespace {

// A label keeps 126 units before it is quoted, in the header as in the
// row's label=value pieces, as it did when each piece still carried its
// comma in 128 units. The value after it is never cut: a number cut short
// would read as another number.
constexpr int32_t LABEL_FIELD_CAPACITY = 127;
constexpr int32_t PIECE_CAPACITY = LABEL_FIELD_CAPACITY + 1 + DECIMAL_TEXT_CAPACITY;
// "YYYY-MM-DD hh:mm:ss" for any 32-bit parts.
constexpr int32_t STAMP_CAPACITY = 80;
// The longest display name a row is sized for.
constexpr int32_t ROW_NAME_UNITS = 256;

// The units a field of the given length takes at most in a row: its comma,
// its quotes and every unit a doubled double quote.
constexpr int32_t mostRowUnits(int32_t fieldUnits) {
    return 1 + 2 + 2 * fieldUnits;
}

// A row of any input values and any result that the result's capacity holds
// fits whole, with up to MAX_TOOL_INPUTS labels and a name of ROW_NAME_UNITS.
static_assert(mostRowUnits(STAMP_CAPACITY - 1) + mostRowUnits(ROW_NAME_UNITS) +
                  MAX_TOOL_INPUTS * mostRowUnits(PIECE_CAPACITY - 1) +
                  mostRowUnits(RECORD_RESULT_CAPACITY - 1) + 2 <
              RECORD_ROW_CAPACITY);

int32_t usedInputCount(const ToolDefinition& tool) {
    if (!tool.inputs || tool.inputCount < 0) {
        return 0;
    }
    return tool.inputCount < MAX_TOOL_INPUTS ? tool.inputCount : MAX_TOOL_INPUTS;
}

// A text cut inside a surrogate pair would reach the file as a replacement
// character; the half pair is dropped instead.
void dropTrailingHalfPair(wchar_t* text) {
    const int32_t length = textLength(text);
    if (length > 0 && isHighSurrogate(text[length - 1])) {
        text[length - 1] = 0;
    }
}

// Spreadsheets split rows at line breaks and fields at commas unless the
// field stands in double quotes, so exactly those fields are quoted; every
// other field stays byte for byte as earlier versions wrote it.
bool needsQuoting(const wchar_t* field) {
    for (const wchar_t* c = field; *c; ++c) {
        if (*c == L',' || *c == L'"' || *c == L'\r' || *c == L'\n') {
            return true;
        }
    }
    return false;
}

// Appends a comma (unless the row is still empty) and field to row, which
// must keep its last two units free for the row's CR LF. A quoted field that
// does not fit whole is cut inside its quotes, never between a double quote
// and its doubling nor inside a surrogate pair, and is always closed: the
// row stays one record however long its texts are. Returns false when the
// field did not fit whole: the row then takes no further field, so that only
// its last field is ever cut.
bool appendField(wchar_t* row, int32_t capacity, const wchar_t* field) {
    const int32_t room = capacity - 2; // the row's CR LF
    int32_t at = textLength(row);
    if (at > 0) {
        if (at + 1 >= room) {
            return false;
        }
        row[at++] = L',';
        row[at] = 0;
    }
    if (!needsQuoting(field)) {
        appendBounded(row, room, field);
        if (textLength(row) - at == textLength(field)) {
            return true;
        }
        dropTrailingHalfPair(row);
        return false;
    }
    // The opening quote, at least the closing one and the terminator.
    if (at + 3 > room) {
        return false;
    }
    row[at++] = L'"';
    bool whole = true;
    for (const wchar_t* c = field; *c; ++c) {
        const bool pair = isHighSurrogate(c[0]) && isLowSurrogate(c[1]);
        const int32_t units = (*c == L'"' || pair) ? 2 : 1;
        if (at + units + 2 > room) {
            whole = false;
            break;
        }
        row[at++] = *c;
        if (*c == L'"') {
            row[at++] = L'"';
        } else if (pair) {
            row[at++] = *++c;
        }
    }
    row[at++] = L'"';
    row[at] = 0;
    return whole;
}

} // namespace

void buildHeaderRow(const ToolDefinition& tool, wchar_t* row, int32_t capacity) {
    if (!row || capacity < 1) {
        return;
    }
    row[0] = 0;
    bool whole = appendField(row, capacity, L"时间") && appendField(row, capacity, L"工具");
    for (int32_t i = 0; whole && i < usedInputCount(tool); ++i) {
        wchar_t label[LABEL_FIELD_CAPACITY];
        formatBounded(label, countOf(label), L"%ls", tool.inputs[i].label);
        dropTrailingHalfPair(label);
        whole = appendField(row, capacity, label);
    }
    if (whole) {
        appendField(row, capacity, L"结果");
    }
    appendBounded(row, capacity, L"\r\n");
}

bool buildDataRow(const ToolDefinition& tool, const double* inputValues, const wchar_t* resultText,
                  const RecordTime& time, wchar_t* row, int32_t capacity) {
    if (!row || capacity < 1) {
        return false;
    }
    row[0] = 0;
    wchar_t stamp[STAMP_CAPACITY];
    formatBounded(stamp, countOf(stamp), L"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    bool whole = appendField(row, capacity, stamp) &&
                 appendField(row, capacity, tool.name ? tool.name : L"");
    for (int32_t i = 0; whole && inputValues && i < usedInputCount(tool); ++i) {
        // The value as it was read, in the same digits as every other text
        // about a typed value shows it.
        wchar_t piece[PIECE_CAPACITY];
        formatBounded(piece, LABEL_FIELD_CAPACITY, L"%ls", tool.inputs[i].label);
        dropTrailingHalfPair(piece);
        wchar_t value[DECIMAL_TEXT_CAPACITY];
        formatDecimal(inputValues[i], value, countOf(value));
        appendBounded(piece, countOf(piece), L"=");
        appendBounded(piece, countOf(piece), value);
        whole = appendField(row, capacity, piece);
    }
    if (whole) {
        wchar_t result[RECORD_RESULT_CAPACITY];
        copyBounded(result, countOf(result), resultText);
        dropTrailingHalfPair(result);
        whole = appendField(row, capacity, result) && textLength(result) == textLength(resultText);
    }
    appendBounded(row, capacity, L"\r\n");
    return whole;
}
