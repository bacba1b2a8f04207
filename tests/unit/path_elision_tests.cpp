// A long path in the status line loses folders from its middle, never its
// drive or its file name.
#include "engine/path_elision.h"

#include "engine/text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const wchar_t SAVED[] =
    L"记录已保存：C:\\Users\\zhang.wei.icu-ward-3\\AppData\\Local\\TelmMedSuite\\records\\T021.csv";

struct FolderCountCase {
    const wchar_t* text;
    int32_t folders;
};

const FolderCountCase FOLDER_COUNT_CASES[] = {
    {SAVED, 6},
    {L"C:\\T021.csv", 0},
    {L"C:\\records\\T021.csv", 1},
    {L"d:\\a\\b\\c.csv", 2},
    // A share's server and name are its root.
    {L"保存失败：\\\\ward-server\\profiles\\li\\records\\T021.csv", 2},
    {L"\\\\ward-server", 0},
    // The folder itself when no file path could be formed.
    {L"保存失败：C:\\Users\\li\\AppData\\Local\\TelmMedSuite\\records", 5},
    {L"就绪：填写参数后按 F5 或点击“计算”", 0},
    {L"C:", 0},
    {L"", 0},
    {nullptr, 0},
};

class PathFolderCountTest : public testing::TestWithParam<FolderCountCase> {};

TEST_P(PathFolderCountTest, FoldersBetweenRootAndName) {
    EXPECT_EQ(pathFolderCount(GetParam().text), GetParam().folders);
}

INSTANTIATE_TEST_SUITE_P(Texts, PathFolderCountTest, testing::ValuesIn(FOLDER_COUNT_CASES));

struct ElisionCase {
    const wchar_t* text;
    int32_t kept;
    int32_t capacity;
    const wchar_t* expected;
};

const ElisionCase ELISION_CASES[] = {
    // All folders kept: the text whole.
    {SAVED, 6, 256, SAVED},
    {SAVED, 9, 256, SAVED},
    // The folders nearest to the file stay longest.
    {SAVED, 4, 256, L"记录已保存：C:\\…\\AppData\\Local\\TelmMedSuite\\records\\T021.csv"},
    {SAVED, 2, 256, L"记录已保存：C:\\…\\TelmMedSuite\\records\\T021.csv"},
    {SAVED, 1, 256, L"记录已保存：C:\\…\\records\\T021.csv"},
    {SAVED, 0, 256, L"记录已保存：C:\\…\\T021.csv"},
    {SAVED, -1, 256, L"记录已保存：C:\\…\\T021.csv"},
    {L"\\\\ward-server\\profiles\\li\\records\\T021.csv", 0, 256,
     L"\\\\ward-server\\profiles\\…\\T021.csv"},
    {L"保存失败：C:\\Users\\li\\AppData\\Local\\TelmMedSuite\\records", 1, 256,
     L"保存失败：C:\\…\\TelmMedSuite\\records"},
    // Nothing to shorten.
    {L"C:\\T021.csv", 0, 256, L"C:\\T021.csv"},
    {L"已恢复默认值", 0, 256, L"已恢复默认值"},
    // Cut at the capacity.
    {SAVED, 0, 10, L"记录已保存：C:\\"},
    {SAVED, 0, 1, L""},
    {nullptr, 0, 8, L""},
};

class ElidePathFoldersTest : public testing::TestWithParam<ElisionCase> {};

TEST_P(ElidePathFoldersTest, MiddleFoldersGiveWay) {
    const ElisionCase& c = GetParam();
    wchar_t shortened[257];
    for (wchar_t& unit : shortened) {
        unit = L'#';
    }
    elidePathFolders(c.text, c.kept, shortened, c.capacity);
    EXPECT_EQ(std::wstring(shortened), std::wstring(c.expected));
    // Nothing written past the capacity.
    EXPECT_EQ(shortened[c.capacity], L'#');
}

INSTANTIATE_TEST_SUITE_P(Texts, ElidePathFoldersTest, testing::ValuesIn(ELISION_CASES));

TEST(ElidePathFolders, NoCapacityWritesNothing) {
    wchar_t shortened[2] = {L'#', L'#'};
    elidePathFolders(SAVED, 0, shortened, 0);
    EXPECT_EQ(shortened[0], L'#');
}

} // namespace
