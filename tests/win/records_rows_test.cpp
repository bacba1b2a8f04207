// The record folder and file name, and what a failed save tells the user.
#include "engine/text.h"
#include "ui/records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RecordFolder, FollowsTheLocalAppDataFolder) {
    wchar_t folder[RECORD_FOLDER_CAPACITY];
    EXPECT_TRUE(formRecordFolder(L"C:\\Users\\amy\\AppData\\Local", folder, countOf(folder)));
    EXPECT_STREQ(folder, L"C:\\Users\\amy\\AppData\\Local\\TelmMedSuite\\records");
}

TEST(RecordFolder, RefusesAMissingOrOverlongBase) {
    wchar_t folder[RECORD_FOLDER_CAPACITY];
    EXPECT_FALSE(formRecordFolder(nullptr, folder, countOf(folder)));
    EXPECT_FALSE(formRecordFolder(L"", folder, countOf(folder)));
    // "\TelmMedSuite\records" is 21 units: a base of 238 fills 259 units
    // exactly, one more would be cut and name a different folder.
    const std::wstring fits = L"C:\\" + std::wstring(235, L'a');
    EXPECT_TRUE(formRecordFolder(fits.c_str(), folder, countOf(folder)));
    EXPECT_EQ(std::wstring(folder), fits + L"\\TelmMedSuite\\records");
    const std::wstring tooLong = fits + L"b";
    EXPECT_FALSE(formRecordFolder(tooLong.c_str(), folder, countOf(folder)));
    EXPECT_EQ(textLength(folder), RECORD_FOLDER_CAPACITY - 1);
}

TEST(RecordFilePath, NamesTheFileByToolId) {
    const struct {
        int32_t id;
        const wchar_t* expected;
    } cases[] = {
        {21, L"D:\\r\\T021.csv"},
        {0, L"D:\\r\\T000.csv"},
        {7, L"D:\\r\\T007.csv"},
        {999, L"D:\\r\\T999.csv"},
        {1000, L"D:\\r\\T1000.csv"}, // ids of four digits and more are written in full
        {2147483647, L"D:\\r\\T2147483647.csv"},
    };
    for (const auto& c : cases) {
        wchar_t path[RECORD_PATH_CAPACITY];
        EXPECT_TRUE(formRecordFilePath(L"D:\\r", c.id, path, countOf(path))) << c.id;
        EXPECT_STREQ(path, c.expected) << c.id;
    }
}

TEST(RecordFilePath, RefusesAMissingFolderOrACutPath) {
    wchar_t path[RECORD_PATH_CAPACITY];
    EXPECT_FALSE(formRecordFilePath(L"", 21, path, countOf(path)));
    EXPECT_FALSE(formRecordFilePath(nullptr, 21, path, countOf(path)));
    wchar_t small[14];
    EXPECT_TRUE(formRecordFilePath(L"D:\\r", 21, small, countOf(small))); // 13 units fit
    EXPECT_FALSE(formRecordFilePath(L"D:\\rr", 21, small, countOf(small)));
}

TEST(SaveFailure, NamesTheCauseAndTheRemedy) {
    const wchar_t* held = L"记录文件正被其他程序（如 Excel）打开，请关闭该文件后再点击“保存记录”。";
    const wchar_t* full = L"磁盘空间不足，请清理后再点击“保存记录”。";
    const wchar_t* folder = L"无法写入记录文件夹，请联系信息科。";
    const wchar_t* file = L"记录文件为只读或无法写入，请检查文件属性或联系信息科。";
    const wchar_t* encoding = L"记录文件已被其他程序改存为其他编码，为免乱码未追加。"
                              L"请在 Excel 中另存为“CSV UTF-8”，或将其移走后再保存。";
    const wchar_t* retry = L"请稍后重试；如仍失败，请联系信息科。";
    const wchar_t* folderInPlace =
        L"有一个文件夹与记录文件同名，占用了它的位置。请将该文件夹改名或移走后再点击“保存记录”。";
    const struct {
        SaveStep step;
        DWORD error;
        const wchar_t* line;
    } cases[] = {
        {SaveStep::WriteRecord, ERROR_SHARING_VIOLATION, held},
        {SaveStep::WriteRecord, ERROR_LOCK_VIOLATION, held}, // the save lock not had in time
        {SaveStep::WriteRecord, ERROR_DISK_FULL, full},
        {SaveStep::WriteRecord, ERROR_HANDLE_DISK_FULL, full},
        {SaveStep::MakeFolder, ERROR_DISK_FULL, full},      // the error decides before the step
        {SaveStep::WriteRecord, ERROR_ACCESS_DENIED, file}, // read-only
        // A folder of the file's name: the step decides before the error.
        {SaveStep::FolderInPlace, ERROR_ACCESS_DENIED, folderInPlace},
        {SaveStep::FolderInPlace, ERROR_SHARING_VIOLATION, folderInPlace},
        {SaveStep::MakeFolder, ERROR_ACCESS_DENIED, folder},
        {SaveStep::MakeFolder, ERROR_ALREADY_EXISTS, folder}, // a file where the folder belongs
        {SaveStep::MakeFolder, ERROR_PATH_NOT_FOUND, folder},
        {SaveStep::WriteRecord, ERROR_PATH_NOT_FOUND,
         L"请稍后重试；如仍失败，请联系信息科。（错误代码 3）"},
        {SaveStep::WriteRecord, ERROR_WRITE_FAULT,
         L"请稍后重试；如仍失败，请联系信息科。（错误代码 29）"},
        {SaveStep::WriteRecord, 4294967295u,
         L"请稍后重试；如仍失败，请联系信息科。（错误代码 4294967295）"},
        {SaveStep::FindFolder, ERROR_SUCCESS, retry}, // no system error: no code
        {SaveStep::WriteRecord, ERROR_NO_UNICODE_TRANSLATION, encoding},
        // A take-back that failed: the step decides before the error.
        {SaveStep::UncertainEnd, ERROR_INVALID_HANDLE,
         L"记录文件末尾可能留有不完整的一行，请用表格程序打开检查。（错误代码 6）"},
        {SaveStep::UncertainEnd, ERROR_DISK_FULL,
         L"记录文件末尾可能留有不完整的一行，请用表格程序打开检查。（错误代码 112）"},
        {SaveStep::UncertainEnd, ERROR_ACCESS_DENIED,
         L"记录文件末尾可能留有不完整的一行，请用表格程序打开检查。（错误代码 5）"},
    };
    for (const auto& c : cases) {
        wchar_t line[SAVE_ADVICE_CAPACITY];
        describeSaveFailure(c.step, c.error, line, countOf(line));
        EXPECT_STREQ(line, c.line) << c.error;
    }
}

} // namespace
