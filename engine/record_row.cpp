#include "engine/record_row.h"

#include "engine/text.h"

#include <cstring>
#include <type_traits>

namespace {

// Fields of a row are cut to these before they are quoted: a label, or a
// label=value piece, keeps 126 units and the result text 254, as they did
// when each piece still carried its comma in 128 and 256 units.
constexpr int32_t LABEL_FIELD_CAPACITY = 127;
constexpr int32_t RESULT_FIELD_CAPACITY = 255;
// "YYYY-MM-DD hh:mm:ss" for any 32-bit parts.
constexpr int32_t STAMP_CAPACITY = 80;

constexpr unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
constexpr int32_t BYTE_ORDER_MARK_LENGTH = 3;

int32_t usedInputCount(const ToolDefinition& tool) {
    if (!tool.inputs || tool.inputCount < 0) {
        return 0;
    }
    return tool.inputCount < MAX_TOOL_INPUTS ? tool.inputCount : MAX_TOOL_INPUTS;
}

// A unit's value as a number; wchar_t is a signed type on some systems.
uint32_t unitValue(wchar_t unit) {
    return static_cast<std::make_unsigned_t<wchar_t>>(unit);
}

bool isHighSurrogate(uint32_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(uint32_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// A text cut inside a surrogate pair would reach the file as a replacement
// character; the half pair is dropped instead.
void dropTrailingHalfPair(wchar_t* text) {
    const int32_t length = textLength(text);
    if (length > 0 && isHighSurrogate(unitValue(text[length - 1]))) {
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
        const bool pair = isHighSurrogate(unitValue(c[0])) && isLowSurrogate(unitValue(c[1]));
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

// The comma-separated reader's next place after byte b.
CsvPlace nextPlace(CsvPlace place, unsigned char b) {
    if (place == CsvPlace::Quoted) {
        return b == '"' ? CsvPlace::QuoteInQuoted : CsvPlace::Quoted;
    }
    if (b == ',') {
        return CsvPlace::FieldStart;
    }
    if (b == '\r') {
        return CsvPlace::AfterReturn;
    }
    if (b == '\n') {
        return CsvPlace::RecordStart;
    }
    if (b == '"') {
        // Only a field's first byte opens quotes; a doubled quote stays inside
        // them; any other double quote is text, as readers take it.
        if (place == CsvPlace::QuoteInQuoted) {
            return CsvPlace::Quoted;
        }
        if (place != CsvPlace::Unquoted) {
            return CsvPlace::Quoted;
        }
    }
    return CsvPlace::Unquoted;
}

// Checks one byte against the well-formed UTF-8 sequences: no overlong
// forms, no surrogates, nothing above U+10FFFF.
void checkUtf8(RecordFileScan& scan, unsigned char b) {
    if (scan.utf8Wanted > 0) {
        if (b < scan.utf8Low || b > scan.utf8High) {
            scan.notUtf8 = true;
            scan.utf8Wanted = 0;
            return;
        }
        --scan.utf8Wanted;
        scan.utf8Low = 0x80;
        scan.utf8High = 0xBF;
        return;
    }
    if (b < 0x80) {
        return;
    }
    scan.utf8Low = 0x80;
    scan.utf8High = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        scan.utf8Wanted = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
        scan.utf8Wanted = 2;
        scan.utf8Low = b == 0xE0 ? 0xA0 : 0x80;
        scan.utf8High = b == 0xED ? 0x9F : 0xBF;
    } else if (b >= 0xF0 && b <= 0xF4) {
        scan.utf8Wanted = 3;
        scan.utf8Low = b == 0xF0 ? 0x90 : 0x80;
        scan.utf8High = b == 0xF4 ? 0x8F : 0xBF;
    } else {
        scan.notUtf8 = true;
    }
}

void scanByte(RecordFileScan& scan, unsigned char b) {
    if (!scan.notUtf8) {
        checkUtf8(scan, b);
    }
    const bool allMark = scan.markBytes == scan.size;
    if (allMark && scan.size < BYTE_ORDER_MARK_LENGTH && b == BYTE_ORDER_MARK[scan.size]) {
        ++scan.markBytes;
        ++scan.size;
        return;
    }
    // The start of a mark that was text after all reads as plain bytes of a
    // field, which leave the place as b alone decides it.
    scan.place = nextPlace(scan.place, b);
    ++scan.size;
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

void buildDataRow(const ToolDefinition& tool, const double* inputValues, const wchar_t* resultText,
                  const RecordTime& time, wchar_t* row, int32_t capacity) {
    if (!row || capacity < 1) {
        return;
    }
    row[0] = 0;
    wchar_t stamp[STAMP_CAPACITY];
    formatBounded(stamp, countOf(stamp), L"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    bool whole = appendField(row, capacity, stamp) &&
                 appendField(row, capacity, tool.name ? tool.name : L"");
    for (int32_t i = 0; whole && inputValues && i < usedInputCount(tool); ++i) {
        wchar_t piece[LABEL_FIELD_CAPACITY];
        formatBounded(piece, countOf(piece), L"%ls=%g", tool.inputs[i].label, inputValues[i]);
        dropTrailingHalfPair(piece);
        whole = appendField(row, capacity, piece);
    }
    if (whole) {
        wchar_t result[RESULT_FIELD_CAPACITY];
        copyBounded(result, countOf(result), resultText);
        dropTrailingHalfPair(result);
        appendField(row, capacity, result);
    }
    appendBounded(row, capacity, L"\r\n");
}

void scanRecordBytes(RecordFileScan& scan, const char* bytes, int32_t count) {
    if (!bytes) {
        return;
    }
    int32_t i = 0;
    // A file without the mark has every byte checked as UTF-8.
    while (i < count &&
           (scan.size < BYTE_ORDER_MARK_LENGTH || scan.markBytes < BYTE_ORDER_MARK_LENGTH)) {
        scanByte(scan, static_cast<unsigned char>(bytes[i++]));
    }
    // After the mark only the double quotes need a look of their own: outside
    // quotes, the place after a run of other bytes follows from its last byte
    // alone, and inside quotes nothing but a double quote moves it. A file
    // of megabytes is read at the speed of memchr.
    while (i < count) {
        const void* found = std::memchr(bytes + i, '"', static_cast<size_t>(count - i));
        const int32_t quote =
            found ? static_cast<int32_t>(static_cast<const char*>(found) - bytes) : count;
        if (quote > i && scan.place != CsvPlace::Quoted) {
            scan.place = nextPlace(scan.place, static_cast<unsigned char>(bytes[quote - 1]));
        }
        scan.size += quote - i;
        i = quote;
        if (i < count) {
            scan.place = nextPlace(scan.place, '"');
            ++scan.size;
            ++i;
        }
    }
}

RecordLead decideRecordLead(const RecordFileScan& scan) {
    RecordLead lead = {};
    lead.markFrom = BYTE_ORDER_MARK_LENGTH;
    lead.end = TornEnd::None;
    // Nothing but a mark, or the start of one that a crash cut: the rest of
    // the mark and the header, which the file never got.
    if (scan.size == scan.markBytes) {
        lead.markFrom = scan.markBytes;
        lead.header = true;
        return lead;
    }
    // Without the mark a file is UTF-8 only by its bytes; bytes of another
    // code page with UTF-8 rows after them would be read garbled.
    if (scan.markBytes < BYTE_ORDER_MARK_LENGTH && (scan.notUtf8 || scan.utf8Wanted > 0)) {
        lead.refused = true;
        return lead;
    }
    switch (scan.place) {
    case CsvPlace::RecordStart:
        break;
    case CsvPlace::AfterReturn:
        lead.end = TornEnd::LineFeed;
        break;
    case CsvPlace::Quoted:
        lead.end = TornEnd::QuoteAndLineBreak;
        break;
    default:
        lead.end = TornEnd::LineBreak;
        break;
    }
    return lead;
}

int32_t appendUtf8(char* bytes, int32_t capacity, int32_t at, const wchar_t* text) {
    if (!bytes || at < 0 || at > capacity) {
        return -1;
    }
    for (const wchar_t* c = text; c && *c; ++c) {
        uint32_t code = unitValue(*c);
        if (isHighSurrogate(code) && isLowSurrogate(unitValue(c[1]))) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unitValue(c[1]) - 0xDC00);
            ++c;
        } else if (isHighSurrogate(code) || isLowSurrogate(code) || code > 0x10FFFF) {
            code = 0xFFFD;
        }
        const int32_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (length > capacity - at) {
            return -1;
        }
        // The lead byte carries the length in its high bits, each following
        // byte six bits of the code behind 10.
        const unsigned char leads[] = {0, 0xC0, 0xE0, 0xF0};
        bytes[at] = static_cast<char>(leads[length - 1] | (code >> (6 * (length - 1))));
        for (int32_t i = 1; i < length; ++i) {
            bytes[at + i] = static_cast<char>(0x80 | ((code >> (6 * (length - 1 - i))) & 0x3F));
        }
        at += length;
    }
    return at;
}

int32_t formRecordBytes(const RecordLead& lead, const wchar_t* header, const wchar_t* row,
                        char* bytes, int32_t capacity) {
    if (lead.refused || !row || !bytes) {
        return -1;
    }
    int32_t at = 0;
    for (int32_t i = lead.markFrom < 0 ? 0 : lead.markFrom; i < BYTE_ORDER_MARK_LENGTH; ++i) {
        if (at >= capacity) {
            return -1;
        }
        bytes[at++] = static_cast<char>(BYTE_ORDER_MARK[i]);
    }
    const wchar_t* ending = lead.end == TornEnd::LineFeed            ? L"\n"
                            : lead.end == TornEnd::LineBreak         ? L"\r\n"
                            : lead.end == TornEnd::QuoteAndLineBreak ? L"\"\r\n"
                                                                     : L"";
    at = appendUtf8(bytes, capacity, at, ending);
    if (lead.header) {
        at = appendUtf8(bytes, capacity, at, header);
    }
    return appendUtf8(bytes, capacity, at, row);
}
