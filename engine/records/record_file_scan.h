// The look at a record file's bytes before a save appends to it: where its
// last record ends as a comma-separated reader sees it, whether it is UTF-8,
// and from that the plan of what the save writes before its row (the rest of
// a byte-order mark and header cut short, the end of a row torn by a crash)
// or whether the file may be appended to at all.
#pragma once

#include "engine/records/record_text.h"
#include "engine/records/record_utf8.h"

#include <cstdint>

// Where the bytes read so far end, as a comma-separated reader sees them.
enum class CsvPlace : uint8_t {
    RecordStart,   // nothing of a record yet (or only a byte-order mark)
    FieldStart,    // just after a comma
    Unquoted,      // inside a field that did not open with a double quote
    Quoted,        // inside a quoted field: a line break here belongs to the field
    QuoteInQuoted, // a double quote inside a quoted field: its end or a doubling
    AfterReturn,   // a CR that ended a record, its LF perhaps still to come
};

// The file's first bytes are kept as far as a byte-order mark and the longest
// header reach, so that a file cut inside its first write can be told.
constexpr int32_t RECORD_HEAD_BYTES = 3 + 3 * (RECORD_HEADER_CAPACITY - 1);

// The most bytes that end a torn row: the mark of a cut cell, a closing
// quote and CR LF.
constexpr int32_t RECORD_TORN_END_BYTES = 32;

// The most bytes one save writes: a byte-order mark, the end of a torn row,
// and header and row at up to three bytes a unit.
constexpr int32_t RECORD_BYTES_CAPACITY =
    3 + RECORD_TORN_END_BYTES + 3 * (RECORD_HEADER_CAPACITY + RECORD_ROW_CAPACITY);

// How far the reading of a file's bytes has come after some byte.
struct RecordScanState {
    CsvPlace place;
    Utf8Check utf8; // looked at only without the mark
    CharacterEnd characterEnd;
    CsvPlace characterPlace; // the place before characterEnd's first byte
};

// What a record file's bytes have shown so far; zero-filled it stands for a
// file of no bytes. Fed by scanRecordBytes, read by planAppend.
struct RecordFileScan {
    int64_t size;      // bytes seen
    int32_t markBytes; // leading bytes that match the byte-order mark, 0 to 3
    RecordScanState state;
    // The bytes up to the last one that is not NUL, and the reading after
    // it: a power cut can leave the file's last clusters as zeros.
    int64_t dataSize;
    RecordScanState dataState;
    char head[RECORD_HEAD_BYTES]; // the file's first bytes, min(size, RECORD_HEAD_BYTES) of them
};

// Takes the next count bytes of the file into scan. Null bytes or a count
// below 1 change nothing.
void scanRecordBytes(RecordFileScan& scan, const char* bytes, int32_t count);

// What a file without records starts with: the byte-order mark, then the
// header row as UTF-8.
struct RecordHead {
    char bytes[RECORD_HEAD_BYTES];
    int32_t length;
    bool whole; // false: the header did not fit, bytes hold the mark alone
};

// Forms head from the header row; a null header counts as empty.
void formRecordHead(const wchar_t* header, RecordHead& head);

// What a save writes before its row, so that the row is one whole record
// and a cell that a crash cut short says so.
enum class TornEnd : uint8_t {
    None,          // the file ends after a whole record
    LineFeed,      // the file ends between a record's CR and its LF
    LineBreak,     // the last record lacks its CR LF after a closed quoted field
    CutCell,       // the last record ends inside a field (or after its comma): marked, ended
    CutQuotedCell, // the last record ends inside a quoted field: marked, closed, ended
};

// AppendPlan::headFrom when the file has its mark and header already.
constexpr int32_t RECORD_NO_HEAD = -1;

struct AppendPlan {
    bool refused;      // not UTF-8 (another program stored it anew): append nothing
    int64_t keptBytes; // the file is cut to these before the save writes after them
    int32_t headFrom;  // the mark and header from this byte on come first; RECORD_NO_HEAD: none
    TornEnd end;
};

// Decides from a whole file's scan what goes before the next row. A run of
// NUL bytes at the file's end is cut off (NUL bytes elsewhere stay); what
// precedes it counts as the file. A file whose bytes are a proper start of
// head (none at all, a mark cut short, a header cut short), or of head's
// header alone (a header without the mark, cut short), gets the rest of it.
// A character cut short at the end (a lead byte that announces more bytes
// than the file holds, up to 3 bytes, never anything else) is cut off too. A
// file without the mark with any other byte that is not UTF-8 is refused; any
// other gets what ends its last record.
AppendPlan planAppend(const RecordFileScan& scan, const RecordHead& head);

// Writes the bytes one save writes after the file's first plan.keptBytes:
// what plan asks for before the row (the rest of head, or the end of a torn
// record), then row, as UTF-8. Returns their count; -1 for a refused plan, a
// head that is needed but not whole, a null row or when they do not fit
// capacity.
int32_t formAppendBytes(const AppendPlan& plan, const RecordHead& head, const wchar_t* row,
                        char* bytes, int32_t capacity);
