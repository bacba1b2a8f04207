#include "engine/records/record_file_scan.h"

#include <cstring>

namespace {

constexpr unsigned char BYTE_ORDER_MARK[] = {0xEF, 0xBB, 0xBF};
constexpr int32_t BYTE_ORDER_MARK_LENGTH = 3;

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

void followEnd(RecordFileScan& scan, unsigned char b) {
    if (followCharacterEnd(scan.characterEnd, b)) {
        scan.characterPlace = scan.place;
    }
}

void scanByte(RecordFileScan& scan, unsigned char b) {
    if (!scan.utf8.notUtf8) {
        checkUtf8Byte(scan.utf8, b);
    }
    followEnd(scan, b);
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

// Whether the file's first size bytes are a proper start of head.
bool isProperStartOf(const RecordFileScan& scan, int64_t size, const RecordHead& head) {
    return size < head.length && std::memcmp(scan.head, head.bytes, static_cast<size_t>(size)) == 0;
}

} // namespace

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
        scan.characterEnd.length = 0;
    }
    for (; i < count; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        followEnd(scan, b);
        scan.place = nextPlace(scan.place, b);
        ++scan.size;
    }
}

void formRecordHead(const wchar_t* header, RecordHead& head) {
    std::memcpy(head.bytes, BYTE_ORDER_MARK, BYTE_ORDER_MARK_LENGTH);
    head.length = appendUtf8(head.bytes, RECORD_HEAD_BYTES, BYTE_ORDER_MARK_LENGTH, header);
    head.whole = head.length >= 0;
    if (!head.whole) {
        head.length = BYTE_ORDER_MARK_LENGTH; // no header of ours is that long: the mark alone
    }
}

AppendPlan planAppend(const RecordFileScan& scan, const RecordHead& head) {
    AppendPlan plan = {};
    plan.headFrom = RECORD_NO_HEAD;
    plan.end = TornEnd::None;
    // Nothing yet, or a first write that a crash cut: the rest of mark and
    // header, which the file never got whole.
    if (isProperStartOf(scan, scan.size, head)) {
        plan.headFrom = static_cast<int32_t>(scan.size);
        return plan;
    }
    // The bytes of a character cut short are no character at all: a strict
    // reader would refuse the whole file for them.
    const int32_t cut = cutCharacterBytes(scan.characterEnd);
    if (cut > 0 && isProperStartOf(scan, scan.size - cut, head)) {
        plan.dropBytes = cut;
        plan.headFrom = static_cast<int32_t>(scan.size - cut);
        return plan;
    }
    // Without the mark a file is UTF-8 only by its bytes; bytes of another
    // code page with UTF-8 rows after them would be read garbled.
    if (scan.markBytes < BYTE_ORDER_MARK_LENGTH &&
        (scan.utf8.notUtf8 || (scan.utf8.wanted > 0 && cut == 0))) {
        plan.refused = true;
        return plan;
    }
    plan.dropBytes = cut;
    switch (cut > 0 ? scan.characterPlace : scan.place) {
    case CsvPlace::RecordStart:
        break;
    case CsvPlace::AfterReturn:
        plan.end = TornEnd::LineFeed;
        break;
    case CsvPlace::Quoted:
        plan.end = TornEnd::QuoteAndLineBreak;
        break;
    default:
        plan.end = TornEnd::LineBreak;
        break;
    }
    return plan;
}

int32_t formAppendBytes(const AppendPlan& plan, const RecordHead& head, const wchar_t* row,
                        char* bytes, int32_t capacity) {
    if (plan.refused || !row || !bytes) {
        return -1;
    }
    int32_t at = 0;
    if (plan.headFrom >= 0) {
        if (!head.whole) {
            return -1;
        }
        const int32_t from = plan.headFrom < head.length ? plan.headFrom : head.length;
        if (head.length - from > capacity) {
            return -1;
        }
        std::memcpy(bytes, head.bytes + from, static_cast<size_t>(head.length - from));
        at = head.length - from;
    }
    const wchar_t* ending = plan.end == TornEnd::LineFeed            ? L"\n"
                            : plan.end == TornEnd::LineBreak         ? L"\r\n"
                            : plan.end == TornEnd::QuoteAndLineBreak ? L"\"\r\n"
                                                                     : L"";
    at = appendUtf8(bytes, capacity, at, ending);
    return appendUtf8(bytes, capacity, at, row);
}
