// The cost of a save as the record file grows: each save reads the whole
// file from its start to find where its last record ends. Measured on a file
// of a few records and on one of 10 MB (decades of a ward's records), both
// in memory (the look alone) and through the file system as the program
// does it: read in 64 KB pieces, one write of the row, a sync to the disk,
// the row then cut off again so that every round finds the same file.
#include "engine/records/record_file_scan.h"
#include "engine/records/record_text.h"
#include "engine/records/record_utf8.h"
#include "engine/text.h"
#include "engine/tool.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int64_t SMALL_FILE_BYTES = 2 * 1024;
constexpr int64_t LARGE_FILE_BYTES = 10 * 1024 * 1024;
constexpr size_t CHUNK_BYTES = 65536;

const double FLUID_VALUES[] = {15, 5};
const RecordTime MORNING = {2025, 3, 1, 9, 41, 7};

std::string utf8(const wchar_t* text) {
    std::vector<char> bytes(static_cast<size_t>(textLength(text)) * 3 + 1);
    const int32_t count = appendUtf8(bytes.data(), static_cast<int32_t>(bytes.size()), 0, text);
    return std::string(bytes.data(), static_cast<size_t>(count > 0 ? count : 0));
}

const wchar_t FLUID_RESULT[] = L"累积损失：750 ml\r\n前 8 小时：375 ml\r\n"
                               L"前 8 小时速度：46.9 ml/h\r\n每日维持量：1250 ml\r\n";

// A record file of the built-in tool's rows, of at least the given size.
std::string recordFile(int64_t size) {
    wchar_t header[RECORD_HEADER_CAPACITY];
    buildHeaderRow(builtInTool(), header, countOf(header));
    wchar_t row[RECORD_ROW_CAPACITY];
    buildDataRow(builtInTool(), FLUID_VALUES, FLUID_RESULT, MORNING, row, countOf(row));
    std::string file = "\xEF\xBB\xBF" + utf8(header);
    const std::string rowBytes = utf8(row);
    while (static_cast<int64_t>(file.size()) < size) {
        file += rowBytes;
    }
    return file;
}

// The look at the file's end alone, on bytes in memory.
void BM_AppendPlanInMemory(benchmark::State& state) {
    const std::string file = recordFile(state.range(0));
    for (auto _ : state) {
        RecordFileScan scan = {};
        for (size_t at = 0; at < file.size(); at += CHUNK_BYTES) {
            const size_t count = file.size() - at < CHUNK_BYTES ? file.size() - at : CHUNK_BYTES;
            scanRecordBytes(scan, file.data() + at, static_cast<int32_t>(count));
        }
        RecordHead head;
        formRecordHead(L"时间,工具\r\n", head);
        benchmark::DoNotOptimize(planAppend(scan, head));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_AppendPlanInMemory)
    ->Arg(SMALL_FILE_BYTES)
    ->Arg(LARGE_FILE_BYTES)
    ->Unit(benchmark::kMicrosecond);

// The save's file work as the program does it, with the POSIX calls that
// Wine turns ReadFile, WriteFile and FlushFileBuffers into.
void BM_RecordSaveWithSync(benchmark::State& state) {
    const std::string file = recordFile(state.range(0));
    char path[] = "/tmp/telm-record-bench-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0 || write(fd, file.data(), file.size()) != static_cast<ssize_t>(file.size()) ||
        fsync(fd) != 0) {
        state.SkipWithError("cannot make the record file");
        return;
    }
    std::vector<char> chunk(CHUNK_BYTES);
    std::vector<char> bytes(RECORD_BYTES_CAPACITY);
    wchar_t header[RECORD_HEADER_CAPACITY];
    wchar_t row[RECORD_ROW_CAPACITY];
    for (auto _ : state) {
        const off_t size = lseek(fd, 0, SEEK_END);
        RecordFileScan scan = {};
        for (off_t at = 0; at < size;) {
            const ssize_t got = pread(fd, chunk.data(), chunk.size(), at);
            if (got <= 0) {
                break;
            }
            scanRecordBytes(scan, chunk.data(), static_cast<int32_t>(got));
            at += got;
        }
        buildHeaderRow(builtInTool(), header, countOf(header));
        buildDataRow(builtInTool(), FLUID_VALUES, FLUID_RESULT, MORNING, row, countOf(row));
        RecordHead head;
        formRecordHead(header, head);
        const AppendPlan plan = planAppend(scan, head);
        const int32_t count =
            formAppendBytes(plan, head, row, bytes.data(), static_cast<int32_t>(bytes.size()));
        if (count < 0 ||
            pwrite(fd, bytes.data(), static_cast<size_t>(count), plan.keptBytes) != count ||
            fsync(fd) != 0) {
            state.SkipWithError("save failed");
            break;
        }
        state.PauseTiming();
        if (ftruncate(fd, size) != 0) {
            state.SkipWithError("cannot cut the row off again");
        }
        state.ResumeTiming();
    }
    close(fd);
    unlink(path);
}
BENCHMARK(BM_RecordSaveWithSync)
    ->Arg(SMALL_FILE_BYTES)
    ->Arg(LARGE_FILE_BYTES)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace
