// Writing texts as UTF-8 files: exact bytes, however long the text.
#include "app/self_test.h"
#include "app/utf8_file.h"
#include "tests/unit/report_test_support.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace {

// Builds a path in the user's temp folder, where each test creates its own file and deletes it
// again.
std::wstring scratchPath(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + name;
}

// Reads the whole file as raw bytes, so the checks below see exactly what was written, with no
// newline translation.
std::string readBytes(const std::wstring& path) {
    std::string bytes;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) {
        // This marker tells "no file at all" apart from an empty file, which comes back as "".
        return "<missing>";
    }
    char chunk[4096];
    size_t count = 0;
    // Reads 4096 bytes at a time until fread returns 0, at end of file or on a read error.
    while ((count = fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.append(chunk, count);
    }
    fclose(file);
    return bytes;
}

TEST(Utf8File, WritesCrLfTextWithoutByteOrderMark) {
    const std::wstring path = scratchPath(L"telm-utf8-short.txt");
    // The expected bytes are the UTF-8 form of the text, CR LF kept as written, with no byte order
    // mark in front.
    EXPECT_EQ(writeUtf8File(path.c_str(), L"TOOL|21|Varnel|儿科\r\nA：≈\r\n"), ERROR_SUCCESS);
    EXPECT_EQ(readBytes(path), "TOOL|21|Varnel|\xE5\x84\xBF\xE7\xA7\x91\r\n"
                               "A\xEF\xBC\x9A\xE2\x89\x88\r\n");
    DeleteFileW(path.c_str());
}

// A report whose UTF-8 form is far beyond 8 KB is written whole, and a
// surrogate pair that straddles the writer's internal pieces stays intact.
TEST(Utf8File, LongTextsAreWrittenWhole) {
    std::wstring text(16000, L'体');
    text[2047] = 0xD83D; // U+1F600 across the first piece boundary
    text[2048] = 0xDE00;
    const std::wstring path = scratchPath(L"telm-utf8-long.txt");
    writeUtf8File(path.c_str(), text.c_str());
    std::string expected;
    // Builds the expected bytes: index 2047 gives the four bytes of the pair, index 2048 adds
    // nothing, and each other index gives three bytes, so 15998 × 3 + 4 = 47998 bytes in all.
    for (int i = 0; i < 16000; ++i) {
        if (i == 2047) {
            expected += "\xF0\x9F\x98\x80";
        } else if (i != 2048) {
            expected += "\xE4\xBD\x93";
        }
    }
    const std::string actual = readBytes(path);
    // Sizes are compared first, so a short file fails with its length shown.
    EXPECT_EQ(actual.size(), expected.size());
    EXPECT_TRUE(actual == expected);
    DeleteFileW(path.c_str());
}

TEST(Utf8File, ExistingFileIsEmptiedAndBadPathsFail) {
    const std::wstring path = scratchPath(L"telm-utf8-empty.txt");
    EXPECT_EQ(writeUtf8File(path.c_str(), L"old content"), ERROR_SUCCESS);
    // An empty text and a null text both leave an existing file at zero bytes.
    EXPECT_EQ(writeUtf8File(path.c_str(), L""), ERROR_SUCCESS);
    EXPECT_EQ(readBytes(path), "");
    EXPECT_EQ(writeUtf8File(path.c_str(), nullptr), ERROR_SUCCESS);
    EXPECT_EQ(readBytes(path), "");
    DeleteFileW(path.c_str());
    const std::wstring missing = scratchPath(L"no-such-folder\\x\\report.txt");
    // A folder two levels down that does not exist gives ERROR_PATH_NOT_FOUND, and no file is left
    // at that path.
    EXPECT_EQ(writeUtf8File(missing.c_str(), L"text"), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(readBytes(missing), "<missing>");
    EXPECT_NE(writeUtf8File(nullptr, L"text"), ERROR_SUCCESS);
    EXPECT_NE(writeUtf8File(L"", L"text"), ERROR_SUCCESS);
}

TEST(Utf8File, AFolderOrAHeldFileFailsAndStaysAsItWas) {
    const std::wstring folder = scratchPath(L"telm-utf8-folder");
    CreateDirectoryW(folder.c_str(), nullptr);
    // A directory at the path gives ERROR_ACCESS_DENIED.
    EXPECT_EQ(writeUtf8File(folder.c_str(), L"text"), ERROR_ACCESS_DENIED);
    RemoveDirectoryW(folder.c_str());

    const std::wstring path = scratchPath(L"telm-utf8-held.txt");
    ASSERT_EQ(writeUtf8File(path.c_str(), L"kept"), ERROR_SUCCESS);
    // Share mode 0 makes this handle exclusive, so any other open of the file fails while it is
    // held.
    HANDLE holder = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(writeUtf8File(path.c_str(), L"new"), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
    // The old content is still there, so the failed write did not empty the file before it failed.
    EXPECT_EQ(readBytes(path), "kept");
    DeleteFileW(path.c_str());
}

// Writes the first two bytes it is given and then finds the disk full.
BOOL WINAPI writeTwoBytesThenFail(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                                  LPOVERLAPPED overlapped) {
    // Static, so the two-byte budget runs across every call in the process, not per call.
    static DWORD left = 2;
    // Passes on at most the bytes still left in the budget.
    const DWORD part = size < left ? size : left;
    left -= part;
    // Once the budget is used up, it reports nothing written and sets ERROR_DISK_FULL, as a full
    // disk would.
    if (part == 0) {
        *written = 0;
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    // Writes this allowed part for real, so the file on disk holds a partial report.
    return WriteFile(file, bytes, part, written, overlapped);
}

TEST(Utf8File, AReportWrittenInPartIsRemoved) {
    const std::wstring path = scratchPath(L"telm-utf8-partial.txt");
    // The writer is passed as the third argument in place of the system write.
    EXPECT_EQ(writeUtf8File(path.c_str(), L"TOOL|21|Varnel\r\n", writeTwoBytesThenFail),
              ERROR_DISK_FULL);
    // No file is left, so the partial output was deleted when the write failed.
    EXPECT_EQ(readBytes(path), "<missing>");
}

// The self-test report of the longest roster is over 8 KB in UTF-8; the file
// must still hold all of it, byte for byte the report's UTF-8 form.
TEST(Utf8File, LongSelfTestReportIsWrittenWhole) {
    const ReportTool roster(ShiftRoster, {{"nurses", 40}, {"days", 31}});
    // Static, so these large buffers are not on the stack.
    static wchar_t report[SELF_TEST_REPORT_CAPACITY];
    ASSERT_EQ(buildSelfTestReport(roster.tool, report, SELF_TEST_REPORT_CAPACITY), 0);
    static char expected[3 * SELF_TEST_REPORT_CAPACITY];
    // A length of -1 converts the terminating null as well, so expectedBytes counts it, and the
    // checks below subtract one.
    const int expectedBytes =
        WideCharToMultiByte(CP_UTF8, 0, report, -1, expected, sizeof expected, nullptr, nullptr);
    // More than 8191 bytes, counting the null, means at least 8191 bytes of text.
    ASSERT_GT(expectedBytes, 8191); // beyond what one 8 KB conversion could hold
    const std::wstring path = scratchPath(L"telm-utf8-roster.txt");
    writeUtf8File(path.c_str(), report);
    const std::string actual = readBytes(path);
    EXPECT_EQ(actual.size(), static_cast<size_t>(expectedBytes - 1));
    EXPECT_TRUE(actual == std::string(expected, expectedBytes - 1));
    DeleteFileW(path.c_str());
}

} // namespace
