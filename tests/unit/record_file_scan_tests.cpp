// What goes before a row given the bytes that a record file already holds,
// and the bytes of a save.
#include "engine/records/record_file_scan.h"
#include "engine/text.h"
#include "tests/support/strict_reading.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The bytes of a save for a new file, as the file gets them.
// The plan for a file's scan, against the head formed from header.
AppendPlan planFor(const RecordFileScan& scan, const wchar_t* header) {
    RecordHead head;
    formRecordHead(header, head);
    return planAppend(scan, head);
}

std::string saveBytes(const AppendPlan& plan, const wchar_t* header, const wchar_t* row,
                      int32_t capacity = RECORD_BYTES_CAPACITY) {
    // Guard bytes past the capacity, which nothing may touch.
    constexpr char GUARD = '\x5A';
    const size_t usable = static_cast<size_t>(capacity > 0 ? capacity : 0);
    std::vector<char> bytes(usable + 8, GUARD);
    RecordHead head;
    formRecordHead(header, head);
    const int32_t count = formAppendBytes(plan, head, row, bytes.data(), capacity);
    for (size_t i = usable; i < bytes.size(); ++i) {
        EXPECT_EQ(bytes[i], GUARD) << "byte " << i << " past the capacity " << capacity;
    }
    EXPECT_GE(count, -1);
    return count < 0 ? std::string("(none)")
                     : std::string(bytes.data(), static_cast<size_t>(count));
}

const char MARK[] = "\xEF\xBB\xBF";

// The header the look at a file's start compares with: 时间,工具 CR LF.
const wchar_t PLAN_HEADER[] = L"时间,工具\r\n";
const std::string HEAD =
    std::string(MARK) + "\xE6\x97\xB6\xE9\x97\xB4,\xE5\xB7\xA5\xE5\x85\xB7\r\n";
constexpr int32_t NONE = RECORD_NO_HEAD;
const std::string& CUT_MARK = TORN_CELL_MARK_UTF8;

struct PlanCase {
    std::string file; // the file's bytes before the save
    bool refused;
    int32_t dropBytes; // bytes cut off the file's end
    int32_t headFrom;
    TornEnd end;
};

const PlanCase PLAN_CASES[] = {
    // No header yet: the rest of the mark and the header.
    {"", false, 0, 0, TornEnd::None},
    {"\xEF", false, 0, 1, TornEnd::None},
    {"\xEF\xBB", false, 0, 2, TornEnd::None},
    {"\xEF\xBB\xBF", false, 0, 3, TornEnd::None},
    // A first write cut short: the rest of the header, even inside a character.
    {HEAD.substr(0, 4), false, 0, 4, TornEnd::None},
    {HEAD.substr(0, 5), false, 0, 5, TornEnd::None},
    {HEAD.substr(0, 6), false, 0, 6, TornEnd::None},
    {HEAD.substr(0, 13), false, 0, 13, TornEnd::None},
    {HEAD.substr(0, HEAD.size() - 1), false, 0, static_cast<int32_t>(HEAD.size() - 1),
     TornEnd::None},
    {HEAD, false, 0, NONE, TornEnd::None},
    // A start of a header that is not ours after a whole character, cut
    // inside the next: only the cut character goes.
    {HEAD.substr(0, 6) + "\xE4", false, 1, 6, TornEnd::None},
    {HEAD.substr(0, 6) + "x", false, 0, NONE, TornEnd::CutCell},
    // Whole last records.
    {std::string(MARK) + "h\r\nrow\r\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\nrow ended by LF\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\na,\"x\r\ny\"\r\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\na,\"say \"\"hi\"\"\"\r\n", false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\nab\"c\r\n", false, 0, NONE, TornEnd::None},
    {HEAD + "row\r\n", false, 0, NONE, TornEnd::None},
    // Torn outside quotes: the record is ended.
    {std::string(MARK) + "h\r\nrow cut short", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nrow,", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\na,\"x\"", false, 0, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nab\"c", false, 0, NONE, TornEnd::CutCell}, // quote as text
    {std::string(MARK) + "h\r\na,\"x\"y", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nrow\r", false, 0, NONE, TornEnd::LineFeed},
    {std::string(MARK) + "h\r\na,\"x\"\r", false, 0, NONE, TornEnd::LineFeed},
    {std::string(MARK) + "h\r\n\r", false, 0, NONE, TornEnd::LineFeed},
    {HEAD + "2025", false, 0, NONE, TornEnd::CutCell},
    // Torn inside a quoted field: closed and ended.
    {std::string(MARK) + "h\r\nrow,\"open quote", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"line\r\n", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"line\r", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"a\"\"", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"a\"\"b,c", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"a\"\"bcdefg", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"a\"\"\"\"bcdefg", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"a\"bcdefg", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "\"", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\n\"a", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\n\"a", false, 0, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\"a", false, 0, NONE, TornEnd::CutQuotedCell},
    // An earlier record torn in quotes and closed by a later save stays closed.
    {std::string(MARK) + "h\r\na,\"torn\"\r\nb,\"x\r\ny\"\r\n", false, 0, NONE, TornEnd::None},
    // A character cut short at the end is dropped, and the record ended as
    // the bytes before it leave it.
    {std::string(MARK) + "h\r\nrow,\"\xE4\xBD", false, 2, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"ab\xE4", false, 1, NONE, TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\xE4\xBD", false, 2, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nrow,x\xE4", false, 1, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\n\xE4\xBD", false, 2, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\nrow\r\xE4", false, 1, NONE, TornEnd::LineFeed},
    {std::string(MARK) + "h\r\nrow,\"a\"\xE4", false, 1, NONE, TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nx\xC3", false, 1, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xF0\x9F\x92", false, 3, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xF0\x90\x80", false, 3, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xE0\xA0", false, 2, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xED\x9F", false, 2, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xF4\x8F\xBF", false, 3, NONE, TornEnd::CutCell},
    // Whole characters, and bytes that no character starts with, stay.
    {std::string(MARK) + "h\r\nx\xE4\xBD\xA0", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xF0\x9F\x92\xA7", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xBD", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xE0\x80", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xED\xA0", false, 0, NONE, TornEnd::CutCell},
    // 一 (E4 B8 80) before: nothing of a whole character counts as the cut one's.
    {std::string(MARK) + "h\r\n\xE4\xB8\x80x\xED\xA0", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xE4\xB8\x80\x80", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xF4\x90", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xC1", false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nx\xF5\x80", false, 0, NONE, TornEnd::CutCell},
    // With the mark, bytes are not looked at as UTF-8.
    {std::string(MARK) + "\xCA\xB1\xBC\xE4\r\n", false, 0, NONE, TornEnd::None},
    // Without the mark: UTF-8 bytes are appended to, others refused.
    {"x", false, 0, NONE, TornEnd::CutCell},
    {"\"open", false, 0, NONE, TornEnd::CutQuotedCell}, // a first field quoted, no mark
    {"h\r\nrow\r\n", false, 0, NONE, TornEnd::None},
    {"h\nrow\n", false, 0, NONE, TornEnd::None},
    {"\xE6\x97\xB6\xE9\x97\xB4\r\n", false, 0, NONE, TornEnd::None},        // 时间
    {"\xF0\x9F\x92\xA7", false, 0, NONE, TornEnd::CutCell},                 // U+1F4A7
    {"\xEF\xBB\xBE", false, 0, NONE, TornEnd::CutCell},                     // U+FEFE, no mark
    {"\xC2\x80\xDF\xBF", false, 0, NONE, TornEnd::CutCell},                 // U+0080, U+07FF
    {"\xE0\xA0\x80\xED\x9F\xBF", false, 0, NONE, TornEnd::CutCell},         // U+0800, U+D7FF
    {"\xEE\x80\x80\xEF\xBF\xBF", false, 0, NONE, TornEnd::CutCell},         // U+E000, U+FFFF
    {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", false, 0, NONE, TornEnd::CutCell}, // U+10000, U+10FFFF
    {"\xEF\xBB\xBE\"", false, 0, NONE, TornEnd::CutCell},                   // quote as text
    // Without the mark, a character cut short at the end is no other
    // encoding: it is dropped like any other.
    {"\xE6\x97", false, 2, 0, TornEnd::None},
    {"\xE6", false, 1, 0, TornEnd::None},
    {"h\r\nrow,\"\xE4\xBD", false, 2, NONE, TornEnd::CutQuotedCell},
    {"h\nrow,\xE4\xBD", false, 2, NONE, TornEnd::CutCell},
    {"h\r\nrow\r\n\xF0\x9F\x92", false, 3, NONE, TornEnd::None},
    // A header written without the mark and cut short gets the rest of it.
    {"\xE6\x97\xB6\xE9", false, 0, 7, TornEnd::None}, // 时, cut in 间
    {"\xE6\x97\xB6", false, 0, 6, TornEnd::None},
    {HEAD.substr(3, 10), false, 0, 13, TornEnd::None},
    {HEAD.substr(3, HEAD.size() - 4), false, 0, static_cast<int32_t>(HEAD.size() - 1),
     TornEnd::None},
    {HEAD.substr(3), false, 0, NONE, TornEnd::None},
    {HEAD.substr(3, 7) + "\xE6", false, 1, 10, TornEnd::None}, // 时间, and a cut 工 not ours
    {HEAD.substr(3, 7) + "x", false, 0, NONE, TornEnd::CutCell},
    // A tail of NUL bytes is cut off, and what is left ends as any file.
    {std::string(MARK) + "h\r\nrow\r\n" + std::string(4096, '\0'), false, 4096, NONE,
     TornEnd::None},
    {std::string(MARK) + "h\r\nrow,x" + std::string(5, '\0'), false, 5, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nrow,\"x\r\n" + std::string(9, '\0'), false, 9, NONE,
     TornEnd::CutQuotedCell},
    {std::string(MARK) + "h\r\nrow,\"x\"" + std::string(1, '\0'), false, 1, NONE,
     TornEnd::LineBreak},
    {std::string(MARK) + "h\r\nrow\r" + std::string(3, '\0'), false, 3, NONE, TornEnd::LineFeed},
    {std::string(MARK) + "h\r\nrow,\xE4\xBD" + std::string(4096, '\0'), false, 4098, NONE,
     TornEnd::CutCell},
    {std::string(MARK) + "h\r\nrow,\"\xE4" + std::string(4096, '\0'), false, 4097, NONE,
     TornEnd::CutQuotedCell},
    {"h\r\nrow,\xE4\xBD" + std::string(70, '\0'), false, 72, NONE, TornEnd::CutCell},
    {"h\r\nrow\r\n" + std::string(2, '\0'), false, 2, NONE, TornEnd::None},
    {std::string(4096, '\0'), false, 4096, 0, TornEnd::None},
    {HEAD.substr(0, 7) + std::string(100, '\0'), false, 100, 7, TornEnd::None},
    {"\xE6\x97\xB6" + std::string(8, '\0'), false, 8, 6, TornEnd::None},
    // NUL bytes before the end are text like any other.
    {std::string(MARK) + "h\r\nr\0w\r\n"s, false, 0, NONE, TornEnd::None},
    {std::string(MARK) + "h\r\nrow,\0\0x"s, false, 0, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\n\0\0\"x\0\0"s, false, 2, NONE, TornEnd::CutCell},
    {std::string(MARK) + "h\r\nrow,\"\0\0\"\0"s, false, 1, NONE, TornEnd::LineBreak},
    {"h\r\nr\0\0w\0"s, false, 1, NONE, TornEnd::CutCell},
    // Other bytes that are not UTF-8, anywhere, refuse the file.
    {"\xC1\xBF", true, 0, NONE, TornEnd::None}, // overlong
    {"\xC2\xC0", true, 0, NONE, TornEnd::None}, // no continuation
    {"\xC2\x7F", true, 0, NONE, TornEnd::None},
    {"\xCA\xB1\xBC\xE4,\xB9\xA4\xBE\xDF\r\n", true, 0, NONE, TornEnd::None}, // GBK 时间,工具
    {"h\r\n\xB2\xE2", true, 0, NONE, TornEnd::None},                         // GBK at the end
    {"\xB2\xE2h\r\nrow,\xE4\xBD", true, 0, NONE, TornEnd::None}, // GBK, then a cut character
    {"h\r\nx\xE0\x80", true, 0, NONE, TornEnd::None},            // an overlong start
    {"h\r\nx\xED\xA0", true, 0, NONE, TornEnd::None},            // a surrogate's start
    {"\xC0\xAF", true, 0, NONE, TornEnd::None},                  // overlong
    {"\xE0\x80\xAF", true, 0, NONE, TornEnd::None},              // overlong
    {"\xED\xA0\x80", true, 0, NONE, TornEnd::None},              // surrogate
    {"\xF4\x90\x80\x80", true, 0, NONE, TornEnd::None},          // above U+10FFFF
    {"\xF0\x8F\xBF\xBF", true, 0, NONE, TornEnd::None},          // overlong
    {"\xF5\x80\x80\x80", true, 0, NONE, TornEnd::None},
    {"\x80", true, 0, NONE, TornEnd::None},
    {"x\xE6\xE6\x97", true, 0, NONE, TornEnd::None}, // a cut character before a cut one
    // ... unless all before the last is a start of the header: the first
    // write cut short twice over, as with the mark.
    {"\xE6\xE6\x97", false, 2, 4, TornEnd::None},
    {"\xEF\xBBx", true, 0, NONE, TornEnd::None}, // a mark's start, then not UTF-8
    {"\xEF\"", true, 0, NONE, TornEnd::None},
};

// Feeds the bytes in pieces of the given size, as the file is read.
AppendPlan planForBytes(const std::string& file, size_t piece) {
    RecordFileScan scan = {};
    for (size_t at = 0; at < file.size(); at += piece) {
        const size_t count = file.size() - at < piece ? file.size() - at : piece;
        scanRecordBytes(scan, file.data() + at, static_cast<int32_t>(count));
    }
    EXPECT_EQ(scan.size, static_cast<int64_t>(file.size()));
    return planFor(scan, PLAN_HEADER);
}

// Names the case by its file's bytes, escaped; GoogleTest would otherwise
// print the record's raw bytes, padding included.
void PrintTo(const PlanCase& c, std::ostream* out) {
    *out << '"';
    for (const char byte : c.file) {
        const auto code = static_cast<unsigned char>(byte);
        if (code >= 0x20 && code < 0x7F && byte != '"' && byte != '\\') {
            *out << byte;
        } else {
            constexpr char HEX[] = "0123456789ABCDEF";
            *out << "\\x" << HEX[code >> 4] << HEX[code & 0xF];
        }
    }
    *out << '"';
}

class AppendPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(AppendPlanTest, FollowsTheFileBytesHoweverTheyAreRead) {
    const PlanCase& c = GetParam();
    for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, c.file.size() + 1}) {
        const AppendPlan plan = planForBytes(c.file, piece);
        EXPECT_EQ(plan.refused, c.refused) << piece;
        if (!c.refused) {
            EXPECT_EQ(static_cast<int64_t>(c.file.size()) - plan.keptBytes, c.dropBytes) << piece;
            EXPECT_EQ(plan.headFrom, c.headFrom) << piece;
            EXPECT_EQ(plan.end, c.end) << piece;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Files, AppendPlanTest, ::testing::ValuesIn(PLAN_CASES));

TEST(RecordScan, NullOrEmptyBytesChangeNothing) {
    RecordFileScan scan = {};
    scanRecordBytes(scan, nullptr, 5);
    scanRecordBytes(scan, "abc", 0);
    scanRecordBytes(scan, "abc", -1);
    EXPECT_EQ(scan.size, 0);
    const AppendPlan plan = planFor(scan, PLAN_HEADER);
    EXPECT_EQ(plan.headFrom, 0);
    EXPECT_EQ(plan.keptBytes, 0);
}

// No header of ours is too long for a first write; one that were would be
// compared by its mark alone, and a save that needs it writes nothing.
TEST(RecordScan, AHeaderTooLongForAFirstWriteIsComparedByTheMarkAlone) {
    const std::wstring header(RECORD_HEADER_CAPACITY, L'水');
    RecordFileScan scan = {};
    scanRecordBytes(scan, MARK, 1);
    EXPECT_EQ(planFor(scan, header.c_str()).headFrom, 1);
    scanRecordBytes(scan, MARK + 1, 2);
    EXPECT_EQ(planFor(scan, header.c_str()).headFrom, NONE);
    const AppendPlan fresh = {false, 0, 0, TornEnd::None};
    EXPECT_EQ(saveBytes(fresh, header.c_str(), L"r"), "(none)");
}

// The file's first bytes are kept for the look at a cut header, never more
// than there is room for, however large the pieces are.
TEST(RecordScan, KeepsTheFirstBytesWithinItsRoom) {
    struct {
        RecordFileScan scan;
        char guard[64];
    } guarded = {};
    const std::string file = std::string(MARK) + std::string(2 * RECORD_HEAD_BYTES, 'x') + "\r\n";
    scanRecordBytes(guarded.scan, file.data(), 10);
    scanRecordBytes(guarded.scan, file.data() + 10, static_cast<int32_t>(file.size() - 10));
    EXPECT_EQ(guarded.scan.size, static_cast<int64_t>(file.size()));
    EXPECT_EQ(std::string(guarded.scan.head, RECORD_HEAD_BYTES), file.substr(0, RECORD_HEAD_BYTES));
    EXPECT_EQ(std::string(guarded.guard, sizeof guarded.guard),
              std::string(sizeof guarded.guard, '\0'));
    EXPECT_EQ(planFor(guarded.scan, PLAN_HEADER).end, TornEnd::None);
}

TEST(RecordBytes, PlanThenHeaderThenRow) {
    const wchar_t* header = L"时间,工具\r\n";
    const wchar_t* row = L"a,\"b\r\n\"\r\n";
    const std::string headerBytes = "\xE6\x97\xB6\xE9\x97\xB4,\xE5\xB7\xA5\xE5\x85\xB7\r\n";
    const std::string rowBytes = "a,\"b\r\n\"\r\n";
    const struct {
        AppendPlan plan;
        std::string bytes;
    } cases[] = {
        {{false, 0, 0, TornEnd::None}, MARK + headerBytes + rowBytes},
        {{false, 0, 1, TornEnd::None}, "\xBB\xBF" + headerBytes + rowBytes},
        {{false, 0, 2, TornEnd::None}, "\xBF" + headerBytes + rowBytes},
        {{false, 0, 3, TornEnd::None}, headerBytes + rowBytes},
        {{false, 0, 5, TornEnd::None}, headerBytes.substr(2) + rowBytes}, // inside 时
        {{false, 2, 3, TornEnd::None}, headerBytes + rowBytes},
        {{false, 0, 17, TornEnd::None}, "\n" + rowBytes},
        {{false, 0, 18, TornEnd::None}, rowBytes},
        {{false, 0, 99, TornEnd::None}, rowBytes},
        {{false, 0, NONE, TornEnd::None}, rowBytes},
        {{false, 0, -7, TornEnd::None}, rowBytes},
        {{false, 0, NONE, TornEnd::LineFeed}, "\n" + rowBytes},
        {{false, 0, NONE, TornEnd::LineBreak}, "\r\n" + rowBytes},
        {{false, 1, NONE, TornEnd::CutCell}, CUT_MARK + "\r\n" + rowBytes},
        {{false, 1, NONE, TornEnd::CutQuotedCell}, CUT_MARK + "\"\r\n" + rowBytes},
        {{true, 0, NONE, TornEnd::None}, "(none)"},
        {{true, 0, 0, TornEnd::LineBreak}, "(none)"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(saveBytes(c.plan, header, row), c.bytes) << c.bytes;
    }
}

TEST(RecordBytes, NullHeaderIsEmptyAndNullRowWritesNothing) {
    const AppendPlan fresh = {false, 0, 0, TornEnd::None};
    EXPECT_EQ(saveBytes(fresh, nullptr, L"r\r\n"), std::string(MARK) + "r\r\n");
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", nullptr), "(none)");
    RecordHead head;
    formRecordHead(L"h", head);
    EXPECT_EQ(formAppendBytes(fresh, head, L"r", nullptr, 10), -1);
}

TEST(RecordBytes, AllOrNothingWithinTheCapacity) {
    const AppendPlan fresh = {false, 0, 0, TornEnd::None};
    const std::string whole = std::string(MARK) + "h\r\nr\xE6\xB0\xB4\r\n"; // 12 bytes
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"r水\r\n", 12), whole);
    for (const int32_t capacity : {0, 1, 2, 3, 4, 6, 7, 9, 11}) {
        EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"r水\r\n", capacity), "(none)") << capacity;
    }
    // The rest of mark and header alone, to the last byte of the room.
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"", 6), std::string(MARK) + "h\r\n");
    EXPECT_EQ(saveBytes(fresh, L"h\r\n", L"", 5), "(none)");
    const AppendPlan cutMark = {false, 0, 1, TornEnd::None};
    EXPECT_EQ(saveBytes(cutMark, L"h\r\n", L"", 5), "\xBB\xBFh\r\n");
    EXPECT_EQ(saveBytes(cutMark, L"h\r\n", L"", 4), "(none)");
    const AppendPlan torn = {false, 0, NONE, TornEnd::CutQuotedCell};
    EXPECT_EQ(saveBytes(torn, nullptr, L"r", 25), CUT_MARK + "\"\r\nr");
    for (const int32_t capacity : {2, 3, 20, 21, 23, 24}) {
        EXPECT_EQ(saveBytes(torn, nullptr, L"r", capacity), "(none)") << capacity;
    }
}

TEST(RecordBytes, LongestRowAndHeaderOfWideCharactersFit) {
    const AppendPlan fresh = {false, 0, 0, TornEnd::None};
    const std::wstring header = std::wstring(RECORD_HEADER_CAPACITY - 3, L'水') + L"\r\n";
    const std::wstring row = std::wstring(RECORD_ROW_CAPACITY - 3, L'水') + L"\r\n";
    const std::string bytes = saveBytes(fresh, header.c_str(), row.c_str());
    EXPECT_EQ(bytes.size(), 3 + 3 * (header.size() - 2) + 2 + 3 * (row.size() - 2) + 2);
    const AppendPlan torn = {false, 0, NONE, TornEnd::CutQuotedCell};
    EXPECT_EQ(saveBytes(torn, header.c_str(), row.c_str()),
              CUT_MARK + "\"\r\n" + bytes.substr(bytes.size() - (3 * (row.size() - 2) + 2)));
}

} // namespace
