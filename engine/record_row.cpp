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

// The bytes of the well-formed UTF-8 sequence that lead opens, 0 when it
// opens none (a continuation byte, an overlong or out-of-range lead).
int32_t sequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

// The lowest and highest byte allowed after lead: no overlong forms, no
// surrogates, nothing above U+10FFFF.
void secondByteRange(unsigned char lead, uint8_t& low, uint8_t& high) {
    low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
}

// Checks one byte against the well-formed UTF-8 sequences.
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
    const int32_t length = sequenceLength(b);
    if (length == 0) {
        scan.notUtf8 = true;
        return;
    }
    scan.utf8Wanted = static_cast<uint8_t>(length - 1);
    secondByteRange(b, scan.utf8Low, scan.utf8High);
}

// Keeps the bytes from the last byte that may open a character on, as long
// as they may still be a character that a cut left short.
void followTail(RecordFileScan& scan, unsigned char b) {
    if (b >= 0xC0) {
        scan.tail[0] = b;
        scan.tailLength = 1;
        scan.tailPlace = scan.place;
    } else if (b >= 0x80 && scan.tailLength > 0 && scan.tailLength < 3) {
        scan.tail[scan.tailLength++] = b;
    } else {
        scan.tailLength = 0;
    }
}

void scanByte(RecordFileScan& scan, unsigned char b) {
    if (!scan.notUtf8) {
        checkUtf8(scan, b);
    }
    followTail(scan, b);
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

// Writes what a file without records starts with into head: the mark, then
// the header as UTF-8. Returns their count, -1 when the header does not fit
// (head then starts with the mark all the same).
int32_t formHead(const wchar_t* header, char* head) {
    std::memcpy(head, BYTE_ORDER_MARK, BYTE_ORDER_MARK_LENGTH);
    return appendUtf8(head, RECORD_HEAD_BYTES, BYTE_ORDER_MARK_LENGTH, header);
}

// Whether the file's first size bytes are a proper start of head.
bool startsHead(const RecordFileScan& scan, int64_t size, const char* head, int32_t headLength) {
    return size < headLength && std::memcmp(scan.head, head, static_cast<size_t>(size)) == 0;
}

// The bytes at the file's end that open a character the file holds too few
// bytes of, 0 when it ends otherwise.
int32_t cutCharacterBytes(const RecordFileScan& scan) {
    if (scan.tailLength == 0 || sequenceLength(scan.tail[0]) <= scan.tailLength) {
        return 0;
    }
    uint8_t low = 0;
    uint8_t high = 0;
    secondByteRange(scan.tail[0], low, high);
    if (scan.tailLength > 1 && (scan.tail[1] < low || scan.tail[1] > high)) {
        return 0;
    }
    return scan.tailLength;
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
    if (!bytes || count < 1) {
        return;
    }
    if (scan.size < RECORD_HEAD_BYTES) {
        const int64_t room = RECORD_HEAD_BYTES - scan.size;
        std::memcpy(scan.head + scan.size, bytes, static_cast<size_t>(count < room ? count : room));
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
    // of megabytes is read at the speed of memchr. The last bytes of each
    // piece are looked at one by one, as a character cut short at the file's
    // end can only lie among them.
    const int32_t quick = count - 4;
    while (i < quick) {
        const void* found = std::memchr(bytes + i, '"', static_cast<size_t>(quick - i));
        const int32_t quote =
            found ? static_cast<int32_t>(static_cast<const char*>(found) - bytes) : quick;
        if (quote > i && scan.place != CsvPlace::Quoted) {
            scan.place = nextPlace(scan.place, static_cast<unsigned char>(bytes[quote - 1]));
        }
        scan.size += quote - i;
        i = quote;
        if (i < quick) {
            scan.place = nextPlace(scan.place, '"');
            ++scan.size;
            ++i;
        }
        scan.tailLength = 0;
    }
    for (; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        followTail(scan, b);
        scan.place = nextPlace(scan.place, b);
        ++scan.size;
    }
}

RecordLead decideRecordLead(const RecordFileScan& scan, const wchar_t* header) {
    RecordLead lead = {};
    lead.headFrom = RECORD_NO_HEAD;
    lead.end = TornEnd::None;
    char head[RECORD_HEAD_BYTES];
    int32_t headLength = formHead(header, head);
    if (headLength < 0) {
        headLength = BYTE_ORDER_MARK_LENGTH; // no header of ours is that long: the mark alone
    }
    // Nothing yet, or a first write that a crash cut: the rest of mark and
    // header, which the file never got whole.
    if (startsHead(scan, scan.size, head, headLength)) {
        lead.headFrom = static_cast<int32_t>(scan.size);
        return lead;
    }
    // The bytes of a character cut short are no character at all: a strict
    // reader would refuse the whole file for them.
    const int32_t cut = cutCharacterBytes(scan);
    if (cut > 0 && startsHead(scan, scan.size - cut, head, headLength)) {
        lead.dropBytes = cut;
        lead.headFrom = static_cast<int32_t>(scan.size - cut);
        return lead;
    }
    // Without the mark a file is UTF-8 only by its bytes; bytes of another
    // code page with UTF-8 rows after them would be read garbled.
    if (scan.markBytes < BYTE_ORDER_MARK_LENGTH &&
        (scan.notUtf8 || (scan.utf8Wanted > 0 && cut == 0))) {
        lead.refused = true;
        return lead;
    }
    lead.dropBytes = cut;
    switch (cut > 0 ? scan.tailPlace : scan.place) {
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
    if (lead.headFrom >= 0) {
        char head[RECORD_HEAD_BYTES];
        const int32_t headLength = formHead(header, head);
        if (headLength < 0) {
            return -1;
        }
        const int32_t from = lead.headFrom < headLength ? lead.headFrom : headLength;
        if (headLength - from > capacity) {
            return -1;
        }
        std::memcpy(bytes, head + from, static_cast<size_t>(headLength - from));
        at = headLength - from;
    }
    const wchar_t* ending = lead.end == TornEnd::LineFeed            ? L"\n"
                            : lead.end == TornEnd::LineBreak         ? L"\r\n"
                            : lead.end == TornEnd::QuoteAndLineBreak ? L"\"\r\n"
                                                                     : L"";
    at = appendUtf8(bytes, capacity, at, ending);
    return appendUtf8(bytes, capacity, at, row);
}
