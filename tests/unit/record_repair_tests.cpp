// A record file cut at every byte, as a power cut may leave it, then saved
// once more: the file is strict UTF-8 again, every record before the cut is
// whole, the torn one reads as one short record whose cut field ends in the
// mark that says so, and the new row is whole and last; NUL bytes that the
// power cut left after the cut are gone. The files are what the program writes (mark, header and
// rows of the built-in tool with Chinese labels and results), and what a spreadsheet makes of them
// when it stores them anew: without the mark, with LF ends.
#include "engine/records/record_file_scan.h"
#include "engine/records/record_text.h"
#include "engine/records/record_utf8.h"
#include "engine/text.h"
#include "engine/tool.h"
#include "tests/support/strict_reading.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

namespace {

using Record = StrictRecord<char>;

const char MARK[] = "\xEF\xBB\xBF";

// A leading mark is skipped; the records end in lineEnd.
bool readRecords(const std::string& file, const std::string& lineEnd,
                 std::vector<Record>& records) {
    const size_t from = file.compare(0, 3, MARK) == 0 ? 3 : 0;
    return readStrict(file.substr(from), records, lineEnd);
}

std::string utf8(const std::wstring& text) {
    std::vector<char> bytes(text.size() * 3 + 1);
    const int32_t count =
        appendUtf8(bytes.data(), static_cast<int32_t>(bytes.size()), 0, text.c_str());
    EXPECT_GE(count, 0);
    return std::string(bytes.data(), static_cast<size_t>(count < 0 ? 0 : count));
}

// The rows the program writes for the built-in tool, with its real results.
std::vector<std::string> savedRows(const std::string& lineEnd) {
    const ToolDefinition& tool = builtInTool();
    const double inputs[][2] = {{15, 5}, {8.5, 9}, {22, 12.5}};
    std::vector<std::string> rows;
    wchar_t header[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, header, countOf(header));
    rows.push_back(withLineEnd(utf8(header), lineEnd));
    int32_t minute = 0;
    for (const auto& values : inputs) {
        wchar_t result[8192];
        wchar_t verdict[256];
        int32_t level = 0;
        evaluateTool(tool, values, result, countOf(result), verdict, countOf(verdict), &level,
                     nullptr, 0);
        wchar_t row[RECORD_ROW_CAPACITY];
        buildDataRow(tool, values, result, {2026, 12, 13, 8, minute++, 5}, row, countOf(row));
        rows.push_back(withLineEnd(utf8(row), lineEnd));
    }
    return rows;
}

struct FileKind {
    const char* name;
    bool mark;
    const char* lineEnd;
    size_t zeros; // NUL bytes after the cut, as a power cut may leave them
};

class RecordRepairTest : public ::testing::TestWithParam<FileKind> {};

TEST_P(RecordRepairTest, EveryCutReadsWholeAfterOneSave) {
    const FileKind kind = GetParam();
    const std::vector<std::string> rows = savedRows(kind.lineEnd);
    std::vector<Record> whole;
    std::string file = kind.mark ? MARK : "";
    std::vector<size_t> ends; // where each record ends in the file
    for (const std::string& row : rows) {
        file += row;
        ends.push_back(file.size());
    }
    ASSERT_TRUE(readRecords(file, kind.lineEnd, whole));
    ASSERT_EQ(whole.size(), rows.size());

    const ToolDefinition& tool = builtInTool();
    wchar_t header[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, header, countOf(header));
    RecordHead head;
    formRecordHead(header, head);
    wchar_t newRow[RECORD_ROW_CAPACITY];
    const double values[] = {30, 7.5};
    buildDataRow(tool, values, L"新的一行：体重 30 kg\r\n", {2026, 12, 13, 9, 0, 0}, newRow,
                 countOf(newRow));
    std::vector<Record> newRecord;
    ASSERT_TRUE(readRecords(utf8(newRow), "\r\n", newRecord));

    int32_t dropped = 0;
    int32_t marked = 0;
    for (size_t cut = 0; cut <= file.size(); ++cut) {
        const std::string torn = file.substr(0, cut) + std::string(kind.zeros, '\0');
        RecordFileScan scan = {};
        scanRecordBytes(scan, torn.data(), static_cast<int32_t>(torn.size()));
        const AppendPlan plan = planAppend(scan, head);
        ASSERT_FALSE(plan.refused) << kind.name << " cut at " << cut;
        // Every NUL byte goes, and at most a cut character before them.
        ASSERT_LE(plan.keptBytes, static_cast<int64_t>(cut));
        ASSERT_GE(plan.keptBytes + 3, static_cast<int64_t>(cut));
        dropped += plan.keptBytes < static_cast<int64_t>(cut) ? 1 : 0;
        std::vector<char> bytes(RECORD_BYTES_CAPACITY);
        const int32_t count =
            formAppendBytes(plan, head, newRow, bytes.data(), static_cast<int32_t>(bytes.size()));
        ASSERT_GT(count, 0) << kind.name << " cut at " << cut;
        // Only the bytes of the cut character and the NUL bytes go; every
        // other byte stays.
        const std::string saved = torn.substr(0, static_cast<size_t>(plan.keptBytes)) +
                                  std::string(bytes.data(), static_cast<size_t>(count));
        ASSERT_TRUE(isStrictUtf8(saved)) << kind.name << " cut at " << cut;

        // The records before the cut keep their bytes and their line ends;
        // after them come the torn record (or the header, made whole), closed
        // by the save with CR LF, and the new row.
        size_t before = 0;
        while (before < ends.size() && ends[before] <= cut) {
            ++before;
        }
        const size_t earlierEnd = before > 0 ? ends[before - 1] : 0;
        std::vector<Record> earlier;
        ASSERT_TRUE(readRecords(saved.substr(0, earlierEnd), kind.lineEnd, earlier))
            << kind.name << " cut at " << cut;
        ASSERT_EQ(earlier.size(), before) << kind.name << " cut at " << cut;
        for (size_t i = 0; i < before; ++i) {
            EXPECT_EQ(earlier[i], whole[i]) << kind.name << " cut at " << cut;
        }
        std::vector<Record> later;
        ASSERT_TRUE(readRecords(saved.substr(earlierEnd), "\r\n", later))
            << kind.name << " cut at " << cut;
        ASSERT_FALSE(later.empty());
        EXPECT_EQ(later.back(), newRecord[0]) << kind.name << " cut at " << cut;
        if (plan.headFrom != RECORD_NO_HEAD) {
            ASSERT_EQ(later.size(), 2u) << kind.name << " cut at " << cut;
            EXPECT_EQ(later[0], whole[0]) << kind.name << " cut at " << cut;
        } else if (cut == earlierEnd) {
            EXPECT_EQ(later.size(), 1u) << kind.name << " cut at " << cut;
        } else {
            // The cut field says it is cut: none reads as a value of its own
            // (累积损失：8 for 800 ml, 体重=1 for 16 kg).
            ASSERT_EQ(later.size(), 2u) << kind.name << " cut at " << cut;
            EXPECT_TRUE(isMarkedShortOf(later[0], whole[before])) << kind.name << " cut at " << cut;
            const std::string& last = later[0].back();
            marked += last.size() >= TORN_CELL_MARK_UTF8.size() &&
                              last.compare(last.size() - TORN_CELL_MARK_UTF8.size(),
                                           std::string::npos, TORN_CELL_MARK_UTF8) == 0
                          ? 1
                          : 0;
        }
    }
    std::printf("%s: %zu offsets, %d of them inside a character, %d cut fields marked\n", kind.name,
                file.size() + 1, dropped, marked);
    EXPECT_GT(dropped, 0);
    EXPECT_GT(marked, 0);
}

const FileKind FILE_KINDS[] = {
    {"MarkCrLf", true, "\r\n", 0},         {"MarkLf", true, "\n", 0},
    {"NoMarkCrLf", false, "\r\n", 0},      {"NoMarkLf", false, "\n", 0},
    {"MarkCrLfZeros", true, "\r\n", 4096}, {"NoMarkLfZeros", false, "\n", 100},
};

INSTANTIATE_TEST_SUITE_P(Files, RecordRepairTest, ::testing::ValuesIn(FILE_KINDS),
                         [](const ::testing::TestParamInfo<FileKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
