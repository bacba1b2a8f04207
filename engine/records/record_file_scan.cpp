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

// What ends a cell that a crash cut short, so that no reader takes the start
// of a number for the number.
constexpr wchar_t TORN_CELL_MARK[] = L"（记录不完整）";

void followEnd(RecordScanState& state, unsigned char b) {
    if (followCharacterEnd(state.characterEnd, b)) {
        state.characterPlace = state.place;
    }
}

// Counts one more byte; one that is not NUL ends the file's data so far.
void countByte(RecordFileScan& scan, unsigned char b) {
    ++scan.size;
    if (b != 0) {
        scan.dataSize = scan.size;
        scan.dataState = scan.state;
    }
}

void scanByte(RecordFileScan& scan, unsigned char b) {
    if (!scan.state.utf8.notUtf8) {
        checkUtf8Byte(scan.state.utf8, b);
    }
    followEnd(scan.state, b);
    const bool allMark = scan.markBytes == scan.size;
    if (allMark && scan.size < BYTE_ORDER_MARK_LENGTH && b == BYTE_ORDER_MARK[scan.size]) {
        ++scan.markBytes;
    } else {
        // The start of a mark that was text after all reads as plain bytes of
        // a field, which leave the place as b alone decides it.
        scan.state.place = nextPlace(scan.state.place, b);
    }
    countByte(scan, b);
}

// Takes bytes after the mark, where only the place and a character cut
// short are followed.
void followByte(RecordFileScan& scan, unsigned char b) {
    followEnd(scan.state, b);
    scan.state.place = nextPlace(scan.state.place, b);
    countByte(scan, b);
}

// Takes a run of bytes without a double quote whose last byte is not NUL.
// Outside quotes, the place after such a run follows from its last byte
// alone, and inside quotes nothing moves it; a character cut short can only
// lie among its last three bytes. A file of megabytes is read at the speed
// of memchr.
void followRun(RecordFileScan& scan, const unsigned char* run, int32_t count) {
    const int32_t quick = count > 3 ? count - 3 : 0;
    if (quick > 0) {
        if (scan.state.place != CsvPlace::Quoted) {
            scan.state.place = nextPlace(scan.state.place, run[quick - 1]);
        }
        scan.state.characterEnd.length = 0;
        scan.size += quick;
    }
    for (int32_t i = quick; i < count; ++i) {
        followByte(scan, run[i]);
    }
}

// Takes a run of NUL bytes: as text they end any character and open or
// continue an unquoted field.
void followZeros(RecordFileScan& scan, int32_t count) {
    if (scan.state.place != CsvPlace::Quoted) {
        scan.state.place = nextPlace(scan.state.place, 0);
    }
    scan.state.characterEnd.length = 0;
    scan.size += count;
}

// Whether the file's first size bytes are a proper start of head, or, with
// withoutMark, of head's header alone.
bool isProperStartOf(const RecordFileScan& scan, int64_t size, const RecordHead& head,
                     bool withoutMark) {
    const int32_t from = withoutMark ? BYTE_ORDER_MARK_LENGTH : 0;
    return size < head.length - from &&
           std::memcmp(scan.head, head.bytes + from, static_cast<size_t>(size)) == 0;
}

// Where the rest of head goes on after the file's first size bytes when they
// are a proper start of it (the mark's part of head skipped withoutMark), or
// RECORD_NO_HEAD.
int32_t headFromAfter(const RecordFileScan& scan, int64_t size, const RecordHead& head,
                      bool withoutMark) {
    if (!withoutMark) {
        return isProperStartOf(scan, size, head, false) ? static_cast<int32_t>(size)
                                                        : RECORD_NO_HEAD;
    }
    if (size > 0 && scan.markBytes == 0 && head.whole && isProperStartOf(scan, size, head, true)) {
        return static_cast<int32_t>(size) + BYTE_ORDER_MARK_LENGTH;
    }
    return RECORD_NO_HEAD;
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
    const auto* data = reinterpret_cast<const unsigned char*>(bytes);
    int32_t i = 0;
    // A file without the mark has every byte checked as UTF-8.
    while (i < count &&
           (scan.size < BYTE_ORDER_MARK_LENGTH || scan.markBytes < BYTE_ORDER_MARK_LENGTH)) {
        scanByte(scan, data[i++]);
    }
    // After the mark only the double quotes need a look of their own, and
    // the NUL bytes before each of them, which may be the file's last.
    while (i < count) {
        const void* found = std::memchr(data + i, '"', static_cast<size_t>(count - i));
        const int32_t quote =
            found ? static_cast<int32_t>(static_cast<const unsigned char*>(found) - data) : count;
        int32_t zeros = quote;
        while (zeros > i && data[zeros - 1] == 0) {
            --zeros;
        }
        if (zeros > i) {
            followRun(scan, data + i, zeros - i);
        }
        if (quote > zeros) {
            followZeros(scan, quote - zeros);
        }
        i = quote;
        if (i < count) {
            followByte(scan, data[i++]);
        }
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
    // The bytes of a character cut short are no character at all: a strict
    // reader would refuse the whole file for them.
    const RecordScanState& state = scan.dataState;
    const int32_t cut = cutCharacterBytes(state.characterEnd);
    // Nothing yet, or a first write that a crash cut: the rest of mark and
    // header, which the file never got whole; with the mark where the file
    // may still get it. A file stored without the mark gets the rest of its
    // header alone.
    const int64_t sizes[] = {scan.dataSize, scan.dataSize - cut};
    const bool markChoices[] = {false, true};
    for (const bool withoutMark : markChoices) {
        for (const int64_t size : sizes) {
            plan.headFrom = headFromAfter(scan, size, head, withoutMark);
            if (plan.headFrom != RECORD_NO_HEAD) {
                plan.keptBytes = size;
                return plan;
            }
        }
    }
    plan.keptBytes = scan.dataSize - cut;
    // Without the mark a file is UTF-8 only by its bytes; bytes of another
    // code page with UTF-8 rows after them would be read garbled.
    if (scan.markBytes < BYTE_ORDER_MARK_LENGTH &&
        (state.utf8.notUtf8 || (state.utf8.wanted > 0 && cut == 0))) {
        plan.refused = true;
        plan.keptBytes = scan.size;
        return plan;
    }
    switch (cut > 0 ? state.characterPlace : state.place) {
    case CsvPlace::RecordStart:
        break;
    case CsvPlace::AfterReturn:
        plan.end = TornEnd::LineFeed;
        break;
    case CsvPlace::QuoteInQuoted:
        // Most likely a field's closing quote: the field is whole.
        plan.end = TornEnd::LineBreak;
        break;
    case CsvPlace::Quoted:
        plan.end = TornEnd::CutQuotedCell;
        break;
    default:
        plan.end = TornEnd::CutCell;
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
    const bool cutCell = plan.end == TornEnd::CutCell || plan.end == TornEnd::CutQuotedCell;
    const wchar_t* ending = plan.end == TornEnd::LineFeed        ? L"\n"
                            : plan.end == TornEnd::CutQuotedCell ? L"\"\r\n"
                            : plan.end == TornEnd::None          ? L""
                                                                 : L"\r\n";
    at = appendUtf8(bytes, capacity, at, cutCell ? TORN_CELL_MARK : L"");
    at = appendUtf8(bytes, capacity, at, ending);
    return appendUtf8(bytes, capacity, at, row);
}
