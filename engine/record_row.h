// The record file's text apart from the file itself: the header and data rows
// with their quoting and cutting, their UTF-8 bytes, and the look at a file's
// bytes that decides what has to come before the next row (the byte-order
// mark and header of a file that has none, the end of a row torn by a crash)
// or whether the file may be appended to at all.
#pragma once

#include "engine/tool_types.h"

#include <cstdint>

// Capacities in UTF-16 units, terminating zero included.
constexpr int32_t RECORD_HEADER_CAPACITY = 512;
constexpr int32_t RECORD_ROW_CAPACITY = 4096;
// The most bytes one save writes: a byte-order mark, the end of a torn row,
// and header and row at up to three bytes a unit.
constexpr int32_t RECORD_BYTES_CAPACITY =
    3 + 3 + 3 * (RECORD_HEADER_CAPACITY + RECORD_ROW_CAPACITY);

// Local date and time of one save, as the clock gives it.
struct RecordTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Writes the header row "时间,工具,<label>...,结果" ending in CR LF, each label
// cut to 126 units; a row too long for the capacity is cut but keeps its
// quotes closed and its CR LF. A null row or a capacity below 1 writes nothing.
void buildHeaderRow(const ToolDefinition& tool, wchar_t* row, int32_t capacity);

// Writes one data row: date and time, the tool's name, label=value by "%g"
// for each input (cut to 126 units), the first 254 units of resultText, CR
// LF. A null resultText counts as empty, null inputValues as no inputs; a row
// too long is cut but keeps its quotes closed and its CR LF.
void buildDataRow(const ToolDefinition& tool, const double* inputValues, const wchar_t* resultText,
                  const RecordTime& time, wchar_t* row, int32_t capacity);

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

// What a record file's bytes have shown so far; zero-filled it stands for a
// file of no bytes. Fed by scanRecordBytes, read by decideRecordLead.
struct RecordFileScan {
    int64_t size;      // bytes seen
    int32_t markBytes; // leading bytes that match the byte-order mark, 0 to 3
    CsvPlace place;
    bool notUtf8;       // a byte sequence that UTF-8 does not allow (looked for without the mark)
    uint8_t utf8Wanted; // continuation bytes still due
    uint8_t utf8Low;    // the next continuation byte's lowest and highest value
    uint8_t utf8High;
    // The last bytes from the last byte that opens a character on, while they
    // may still be a character cut short (at most 3), and the place before it.
    uint8_t tail[3];
    uint8_t tailLength;
    CsvPlace tailPlace;
    char head[RECORD_HEAD_BYTES]; // the file's first bytes, min(size, RECORD_HEAD_BYTES) of them
};

// Takes the next count bytes of the file into scan. Null bytes or a count
// below 1 change nothing.
void scanRecordBytes(RecordFileScan& scan, const char* bytes, int32_t count);

// What a save writes before its row, so that the row is one whole record.
enum class TornEnd : uint8_t {
    None,              // the file ends after a whole record
    LineFeed,          // the file ends between a record's CR and its LF
    LineBreak,         // the last record lacks its CR LF
    QuoteAndLineBreak, // the last record ends inside a quoted field: closed and ended
};

// RecordLead::headFrom when the file has its mark and header already.
constexpr int32_t RECORD_NO_HEAD = -1;

struct RecordLead {
    bool refused;      // not UTF-8 (another program stored it anew): append nothing
    int32_t dropBytes; // a character cut short at the file's end: the save writes over them
    int32_t headFrom;  // the mark and header from this byte on come first; RECORD_NO_HEAD: none
    TornEnd end;
};

// Decides from a whole file's scan what goes before the next row. A file
// whose bytes are a proper start of the mark and header (none at all, a mark
// cut short, a header cut short) gets the rest of them. A character cut short
// at the end (a lead byte that announces more bytes than the file holds, up
// to 3 bytes, never anything else) is dropped: the row is written from the
// file's size minus dropBytes. A file without the mark with any other byte
// that is not UTF-8 is refused; any other gets what ends its last record.
// A null header counts as empty.
RecordLead decideRecordLead(const RecordFileScan& scan, const wchar_t* header);

// Appends text as UTF-8 to bytes[at...], a surrogate pair as one character
// and a lone half as U+FFFD. Returns the new end, or -1 when it does not fit
// capacity (bytes past at are then undefined) or at is outside 0..capacity.
// A null text appends nothing.
int32_t appendUtf8(char* bytes, int32_t capacity, int32_t at, const wchar_t* text);

// Writes the bytes one save writes from the file's size minus lead.dropBytes:
// what lead asks for before the row (the rest of mark and header, or the end
// of a torn record), then row, as UTF-8. Returns their count; -1 for a refused
// lead, a null row or when they do not fit capacity. A null header counts as
// empty.
int32_t formRecordBytes(const RecordLead& lead, const wchar_t* header, const wchar_t* row,
                        char* bytes, int32_t capacity);
