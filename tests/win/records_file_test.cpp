// The record folder and file on a real file system: what reaches the disk,
// and that a save which could not write says so.
#include "engine/text.h"
#include "tests/support/strict_reading.h"
#include "ui/records.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char BOM[] = "\xEF\xBB\xBF";
const std::string& CUT = TORN_CELL_MARK_UTF8;
const wchar_t HEADER[] = L"时间,工具,体重,脱水程度,结果\r\n";
const char HEADER_UTF8[] = "时间,工具,体重,脱水程度,结果\r\n";
const wchar_t ROW_A[] = L"2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,累积损失：750 ml\r\n\r\n";
const char ROW_A_UTF8[] = "2025-03-01 09:41:07,Varnel,体重=15,脱水程度=5,累积损失：750 ml\r\n\r\n";
const wchar_t ROW_B[] = L"2025-03-01 09:42:00,Varnel,体重=0.1,脱水程度=1e+06,x\r\n";
const char ROW_B_UTF8[] = "2025-03-01 09:42:00,Varnel,体重=0.1,脱水程度=1e+06,x\r\n";

// The system error of one save, ERROR_SUCCESS when it saved.
DWORD appendError(const wchar_t* path, const wchar_t* header, const wchar_t* row,
                  FileWriter write = WriteFile) {
    const SaveResult result = appendRecordRow(path, header, row, write);
    EXPECT_EQ(result.saved, result.error == ERROR_SUCCESS);
    return result.error;
}

// A fresh folder of its own for each test, removed afterwards.
class RecordFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root =
            fs::temp_directory_path() / (L"telm-records-" + std::to_wstring(GetCurrentProcessId()) +
                                         L"-" + fs::path(info->name()).wstring());
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    static std::string bytesOf(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void writeBytes(const fs::path& file, const std::string& bytes) {
        std::ofstream out(file, std::ios::binary);
        out << bytes;
    }

    fs::path root;
};

TEST_F(RecordFiles, CreatesEveryLevelOfTheFolder) {
    const fs::path folder = root / L"AppData" / L"Local" / L"TelmMedSuite" / L"records";
    EXPECT_EQ(createRecordFolder(folder.wstring().c_str()), ERROR_SUCCESS);
    EXPECT_TRUE(fs::is_directory(folder));
    // A second call finds it standing and succeeds again.
    EXPECT_EQ(createRecordFolder(folder.wstring().c_str()), ERROR_SUCCESS);
}

TEST_F(RecordFiles, FolderBlockedByAPlainFileFails) {
    writeBytes(root / L"TelmMedSuite", "not a folder");
    EXPECT_NE(createRecordFolder((root / L"TelmMedSuite" / L"records").wstring().c_str()),
              ERROR_SUCCESS);
    writeBytes(root / L"records", "not a folder");
    EXPECT_EQ(createRecordFolder((root / L"records").wstring().c_str()), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(createRecordFolder(L""), ERROR_INVALID_NAME);
    EXPECT_EQ(createRecordFolder(nullptr), ERROR_INVALID_NAME);
}

TEST_F(RecordFiles, NewFileGetsMarkHeaderAndRow) {
    const fs::path file = root / L"T021.csv";
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_A), ERROR_SUCCESS);
    EXPECT_EQ(bytesOf(file), std::string(BOM) + HEADER_UTF8 + ROW_A_UTF8);
}

TEST_F(RecordFiles, SecondSaveAddsOneRowAndNothingElse) {
    const fs::path file = root / L"T021.csv";
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_A), ERROR_SUCCESS);
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
    EXPECT_EQ(bytesOf(file), std::string(BOM) + HEADER_UTF8 + ROW_A_UTF8 + ROW_B_UTF8);
}

TEST_F(RecordFiles, ExistingFileGetsNoSecondHeader) {
    // Whatever an existing file holds stays first; only the row is added.
    const fs::path file = root / L"T021.csv";
    const std::string earlier = std::string(BOM) + "old header\r\nold row\r\n";
    writeBytes(file, earlier);
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
    EXPECT_EQ(bytesOf(file), earlier + ROW_B_UTF8);
}

TEST_F(RecordFiles, EmptyExistingFileGetsMarkAndHeader) {
    const fs::path file = root / L"T021.csv";
    writeBytes(file, "");
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
    EXPECT_EQ(bytesOf(file), std::string(BOM) + HEADER_UTF8 + ROW_B_UTF8);
}

TEST_F(RecordFiles, FileHeldWithoutSharingFailsAndStaysUntouched) {
    const fs::path file = root / L"T021.csv";
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_A), ERROR_SUCCESS);
    HANDLE holder = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SHARING_VIOLATION);
    CloseHandle(holder);
    EXPECT_EQ(bytesOf(file), std::string(BOM) + HEADER_UTF8 + ROW_A_UTF8);
}

TEST_F(RecordFiles, PathThatIsAFolderOrMissingFails) {
    fs::create_directories(root / L"T021.csv");
    EXPECT_EQ(appendError((root / L"T021.csv").wstring().c_str(), HEADER, ROW_A),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(appendError((root / L"missing" / L"T021.csv").wstring().c_str(), HEADER, ROW_A),
              ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(fs::exists(root / L"missing"));
    EXPECT_NE(appendError(L"", HEADER, ROW_A), ERROR_SUCCESS);
}

TEST_F(RecordFiles, LongestRowOfWideCharactersIsWrittenWhole) {
    // RECORD_ROW_CAPACITY - 3 units of three UTF-8 bytes each, plus CR LF: the largest row that
    // the row buffer can hold, and three times its unit count in bytes.
    const std::wstring row = std::wstring(RECORD_ROW_CAPACITY - 3, L'水') + L"\r\n";
    std::string expected;
    for (int32_t i = 0; i < RECORD_ROW_CAPACITY - 3; ++i) {
        expected += "水";
    }
    expected += "\r\n";
    const fs::path file = root / L"T021.csv";
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, row.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(bytesOf(file), std::string(BOM) + HEADER_UTF8 + expected);
}

TEST_F(RecordFiles, TornLastRecordIsClosedBeforeTheRow) {
    const struct {
        const char* earlier;
        std::string between; // what goes before the new row
    } cases[] = {
        {"\xEF\xBB\xBFh\r\nrow cut short", CUT + "\r\n"},
        {"\xEF\xBB\xBFh\r\nrow,", CUT + "\r\n"}, // cut after a comma: an empty field cut
        {"\xEF\xBB\xBFh\r\nrow,\"open quote", CUT + "\"\r\n"},
        {"\xEF\xBB\xBFh\r\nrow,\"line one\r\n", CUT + "\"\r\n"}, // cut after a break inside
        {"\xEF\xBB\xBFh\r\nrow,\"", CUT + "\"\r\n"},             // cut after the opening quote
        {"\xEF\xBB\xBFh\r\nrow,\"closed\"", "\r\n"},             // the field whole: no mark
        {"\xEF\xBB\xBFh\r\nrow\r", "\n"},
        {"\xEF\xBB\xBFh\r\nrow ended by LF\n", ""},
        {"\xEF\xBB\xBFh\r\nrow\r\n", ""},
        {"x", CUT + "\r\n"},
    };
    for (const auto& c : cases) {
        const fs::path file = root / L"T021.csv";
        writeBytes(file, c.earlier);
        ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
        EXPECT_EQ(bytesOf(file), std::string(c.earlier) + c.between + ROW_B_UTF8) << c.earlier;
    }
}

TEST_F(RecordFiles, TailOfNulBytesIsCutOffBeforeTheRow) {
    const std::string zeros(4096, '\0');
    const struct {
        std::string earlier;
        std::string after; // the file after the save, before the new row
    } cases[] = {
        {BOM + std::string("h\r\nrow\r\n") + zeros, BOM + std::string("h\r\nrow\r\n")},
        {BOM + std::string("h\r\n累积损失：8") + zeros,
         BOM + std::string("h\r\n累积损失：8") + CUT + "\r\n"},
        {BOM + std::string("h\r\nrow,\"8\r\n") + zeros,
         BOM + std::string("h\r\nrow,\"8\r\n") + CUT + "\"\r\n"},
        {BOM + std::string("h\r\n体重=1\xE5") + zeros,
         BOM + std::string("h\r\n体重=1") + CUT + "\r\n"},
        {zeros, BOM + std::string(HEADER_UTF8)},
        // NUL bytes before the end are the file's own and stay.
        {BOM + std::string("h\r\nr") + zeros + "w\r\n",
         BOM + std::string("h\r\nr") + zeros + "w\r\n"},
    };
    for (const auto& c : cases) {
        const fs::path file = root / L"T021.csv";
        writeBytes(file, c.earlier);
        ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
        EXPECT_EQ(bytesOf(file), c.after + ROW_B_UTF8) << c.earlier.size();
    }
}

TEST_F(RecordFiles, HeaderWithoutTheMarkCutShortIsCompleted) {
    const std::string header = HEADER_UTF8;
    for (const size_t cut : {size_t{3}, size_t{8}, size_t{10}, header.size() - 1}) {
        const fs::path file = root / L"T021.csv";
        writeBytes(file, header.substr(0, cut));
        ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
        EXPECT_EQ(bytesOf(file), header + ROW_B_UTF8) << cut;
    }
}

TEST_F(RecordFiles, FileWithoutItsHeaderGetsMarkAndHeader) {
    const struct {
        const char* earlier;
        const char* lead; // the rest of the mark
    } cases[] = {
        {"", "\xEF\xBB\xBF"},
        {"\xEF", "\xBB\xBF"},
        {"\xEF\xBB", "\xBF"},
        {"\xEF\xBB\xBF", ""},
    };
    for (const auto& c : cases) {
        const fs::path file = root / L"T021.csv";
        writeBytes(file, c.earlier);
        ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
        EXPECT_EQ(bytesOf(file), std::string(c.earlier) + c.lead + HEADER_UTF8 + ROW_B_UTF8)
            << c.earlier;
    }
}

TEST_F(RecordFiles, FileOfAnotherEncodingGetsNothing) {
    const fs::path file = root / L"T021.csv";
    const struct {
        std::string earlier;
        DWORD error;
    } cases[] = {
        {"\xCA\xB1\xBC\xE4,\xB9\xA4\xBE\xDF\r\n", ERROR_NO_UNICODE_TRANSLATION}, // GBK
        {"\xE6\x97\xB6\xE9\x97\xB4\r\n", ERROR_SUCCESS}, // UTF-8 without the mark
    };
    for (const auto& c : cases) {
        writeBytes(file, c.earlier);
        EXPECT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), c.error);
        EXPECT_EQ(bytesOf(file), c.error == ERROR_SUCCESS ? c.earlier + ROW_B_UTF8 : c.earlier);
    }
}

// A disk that fills up: the first write of a save goes out only in part and
// still reports success, as Windows does on a full volume; then every write
// fails with the error that the case gives, or stays short without one.
struct FillingDisk {
    DWORD bytesLeft;
    DWORD error; // ERROR_SUCCESS: writes keep coming back short
};
FillingDisk disk;

BOOL WINAPI writeToFillingDisk(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                               LPOVERLAPPED overlapped) {
    const DWORD part = size < disk.bytesLeft ? size : disk.bytesLeft;
    disk.bytesLeft -= part;
    if (part == 0 && disk.error != ERROR_SUCCESS) {
        *written = 0;
        SetLastError(disk.error);
        return FALSE;
    }
    return WriteFile(file, bytes, part, written, overlapped);
}

TEST_F(RecordFiles, FailedWriteTakesBackThePartOfTheSave) {
    const std::string earlier = std::string(BOM) + HEADER_UTF8 + ROW_A_UTF8;
    const struct {
        const char* before; // the file's bytes before the save, or null: no file
        DWORD bytesLeft;
        DWORD error;
        DWORD reported;
    } cases[] = {
        {earlier.c_str(), 40, ERROR_DISK_FULL, ERROR_DISK_FULL}, // cut inside a character
        {earlier.c_str(), 0, ERROR_DISK_FULL, ERROR_DISK_FULL},
        {earlier.c_str(), 17, ERROR_SUCCESS, ERROR_DISK_FULL}, // short without a word
        {earlier.c_str(), 5, ERROR_WRITE_FAULT, ERROR_WRITE_FAULT},
        {"\xEF\xBB\xBFh\r\nno break", 1, ERROR_DISK_FULL, ERROR_DISK_FULL},
        {"", 2, ERROR_DISK_FULL, ERROR_DISK_FULL},       // inside the byte-order mark
        {nullptr, 20, ERROR_DISK_FULL, ERROR_DISK_FULL}, // inside the header
    };
    for (const auto& c : cases) {
        const fs::path file = root / L"T021.csv";
        fs::remove(file);
        if (c.before) {
            writeBytes(file, c.before);
        }
        disk = {c.bytesLeft, c.error};
        EXPECT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_A, writeToFillingDisk),
                  c.reported)
            << c.bytesLeft;
        EXPECT_EQ(bytesOf(file), c.before ? c.before : "") << c.bytesLeft;
        // Room again: the next save continues the file as if nothing had happened.
        ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
        const std::string before = c.before ? c.before : "";
        const std::string expected = before.empty() ? std::string(BOM) + HEADER_UTF8 + ROW_B_UTF8
                                     : before.back() == '\n' ? before + ROW_B_UTF8
                                                             : before + CUT + "\r\n" + ROW_B_UTF8;
        EXPECT_EQ(bytesOf(file), expected) << c.bytesLeft;
    }
}

// Counts the writes of a save, each passed on whole.
int writeCalls = 0;

BOOL WINAPI countedWrite(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                         LPOVERLAPPED overlapped) {
    ++writeCalls;
    return WriteFile(file, bytes, size, written, overlapped);
}

TEST_F(RecordFiles, EverySaveIsOneWrite) {
    // A crash between two writes could leave a mark without its header, or a
    // torn end closed without the row after it.
    const char* const earlier[] = {nullptr, "", "\xEF\xBB\xBF", "\xEF\xBB\xBFh\r\nrow,\"torn"};
    for (const char* before : earlier) {
        const fs::path file = root / L"T021.csv";
        fs::remove(file);
        if (before) {
            writeBytes(file, before);
        }
        writeCalls = 0;
        ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_A, countedWrite), ERROR_SUCCESS);
        EXPECT_EQ(writeCalls, 1) << (before ? before : "no file");
    }
}

// Writes half of what it is given, then the file is lost to the saver, as
// when the drive goes away: every later call on the handle fails.
BOOL WINAPI writeHalfThenLoseTheFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                                     LPOVERLAPPED overlapped) {
    WriteFile(file, bytes, size / 2, written, overlapped);
    CloseHandle(file);
    SetLastError(ERROR_DEV_NOT_EXIST);
    return FALSE;
}

TEST_F(RecordFiles, TakeBackThatFailsIsSaid) {
    const fs::path file = root / L"T021.csv";
    const std::string earlier = std::string(BOM) + HEADER_UTF8 + ROW_A_UTF8;
    writeBytes(file, earlier);
    const SaveResult result =
        appendRecordRow(file.wstring().c_str(), HEADER, ROW_B, writeHalfThenLoseTheFile);
    EXPECT_FALSE(result.saved);
    EXPECT_EQ(result.step, SaveStep::UncertainEnd);
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
    const std::string half = std::string(ROW_B_UTF8).substr(0, std::string(ROW_B_UTF8).size() / 2);
    EXPECT_EQ(bytesOf(file), earlier + half);
    // The next save ends the torn row first, its cut field marked.
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
    EXPECT_EQ(bytesOf(file), earlier + half + CUT + "\r\n" + ROW_B_UTF8);
}

TEST_F(RecordFiles, RefusalByTheFileItselfIsTheFilesStep) {
    // A folder of the file's name has a step of its own, with its own advice.
    const fs::path folderNamedLikeTheFile = root / L"T021.csv";
    fs::create_directories(folderNamedLikeTheFile);
    SaveResult result = appendRecordRow(folderNamedLikeTheFile.wstring().c_str(), HEADER, ROW_A);
    EXPECT_EQ(result.error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(result.step, SaveStep::FolderInPlace);
    EXPECT_TRUE(fs::is_directory(folderNamedLikeTheFile));

    // A read-only file is refused the same way on Windows; the tests run as
    // root, which Wine lets write it, so the end-to-end test makes the file
    // immutable instead.

    // No file yet and no folder to make it in: the folder's step.
    result = appendRecordRow((root / L"missing" / L"T021.csv").wstring().c_str(), HEADER, ROW_A);
    EXPECT_EQ(result.step, SaveStep::MakeFolder);
}

// Locks every byte a file can have, as a program guarding the whole file does.
bool lockWholeFile(HANDLE file, OVERLAPPED& where) {
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                      MAXDWORD, &where);
}

TEST_F(RecordFiles, SaveWaitsForABrieflyHeldLock) {
    const fs::path file = root / L"T021.csv";
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_A), ERROR_SUCCESS);
    HANDLE other = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED where = {};
    ASSERT_TRUE(lockWholeFile(other, where));
    std::thread release([&] {
        Sleep(300);
        UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &where);
    });
    EXPECT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_SUCCESS);
    release.join();
    CloseHandle(other);
    EXPECT_EQ(bytesOf(file), std::string(BOM) + HEADER_UTF8 + ROW_A_UTF8 + ROW_B_UTF8);
}

TEST_F(RecordFiles, LockThatIsNeverReleasedFailsTheSave) {
    const fs::path file = root / L"T021.csv";
    ASSERT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_A), ERROR_SUCCESS);
    HANDLE other = CreateFileW(file.wstring().c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    OVERLAPPED where = {};
    ASSERT_TRUE(lockWholeFile(other, where));
    EXPECT_EQ(appendError(file.wstring().c_str(), HEADER, ROW_B), ERROR_LOCK_VIOLATION);
    CloseHandle(other);
    EXPECT_EQ(bytesOf(file), std::string(BOM) + HEADER_UTF8 + ROW_A_UTF8);
}

TEST_F(RecordFiles, SaversRacingToCreateTheFileWriteOneHeader) {
    constexpr int ROUNDS = 40;
    constexpr int SAVERS = 4;
    for (int round = 0; round < ROUNDS; ++round) {
        const std::wstring path = (root / (L"T" + std::to_wstring(round) + L".csv")).wstring();
        std::atomic<int> ready = 0;
        std::vector<std::thread> savers;
        for (int s = 0; s < SAVERS; ++s) {
            savers.emplace_back([&] {
                // All savers start together, so that they meet at the empty file.
                ++ready;
                while (ready < SAVERS) {
                    std::this_thread::yield();
                }
                EXPECT_EQ(appendError(path.c_str(), HEADER, ROW_B), ERROR_SUCCESS);
            });
        }
        for (auto& saver : savers) {
            saver.join();
        }
        std::string expected = std::string(BOM) + HEADER_UTF8;
        for (int s = 0; s < SAVERS; ++s) {
            expected += ROW_B_UTF8;
        }
        ASSERT_EQ(bytesOf(path), expected) << "round " << round;
    }
}

TEST_F(RecordFiles, ConcurrentSaversLeaveOneHeaderAndWholeRows) {
    // Each saver opens its own handle, as separate program instances do.
    constexpr int SAVERS = 4;
    constexpr int ROWS_EACH = 150;
    const std::wstring path = (root / L"T021.csv").wstring();
    std::vector<std::thread> savers;
    for (int s = 0; s < SAVERS; ++s) {
        savers.emplace_back([&path, s] {
            // Rows of different lengths, so that a torn write shows.
            const std::wstring row = L"saver" + std::to_wstring(s) + L"," +
                                     std::wstring(40 + 300 * s, L'a' + s) + L"\r\n";
            for (int i = 0; i < ROWS_EACH; ++i) {
                EXPECT_EQ(appendError(path.c_str(), HEADER, row.c_str()), ERROR_SUCCESS);
            }
        });
    }
    for (auto& saver : savers) {
        saver.join();
    }
    const std::string bytes = bytesOf(path);
    const std::string lead = std::string(BOM) + HEADER_UTF8;
    ASSERT_EQ(bytes.substr(0, lead.size()), lead);
    int counts[SAVERS] = {};
    size_t start = lead.size();
    while (start < bytes.size()) {
        const size_t end = bytes.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::string line = bytes.substr(start, end - start);
        const int s = line.size() > 5 ? line[5] - '0' : -1;
        ASSERT_TRUE(s >= 0 && s < SAVERS) << line.substr(0, 40);
        ASSERT_EQ(line, "saver" + std::to_string(s) + "," +
                            std::string(40 + 300 * s, static_cast<char>('a' + s)));
        ++counts[s];
        start = end + 2;
    }
    for (int s = 0; s < SAVERS; ++s) {
        EXPECT_EQ(counts[s], ROWS_EACH) << "saver " << s;
    }
}

} // namespace
