// Uninstall.exe's reading of its command line: what it hands on, and whether
// the run is silent as the NSIS uninstaller it starts would read /S.
#include "app/uninstall_arguments.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Case {
    const wchar_t* commandLine;
    const wchar_t* arguments;
    bool silent;
};

const Case CASES[] = {
    {L"Uninstall.exe", L"", false},
    {L"Uninstall.exe /S", L"/S", true},
    {L"\"C:\\My Programs\\Uninstall.exe\" /S", L"/S", true},
    {L"\"C:\\My Programs\\Uninstall.exe\"/S", L"/S", true}, // the closing quote ends the path
    {L"\"C:\\My Programs\\Uninstall.exe\"", L"", false},
    {L"C:\\Programs\\Uninstall.exe    /S", L"/S", true},
    {L"Uninstall.exe /s", L"/s", false}, // case-sensitive
    {L"Uninstall.exe /SILENT", L"/SILENT", false},
    {L"Uninstall.exe /S/", L"/S/", false},
    {L"Uninstall.exe /S\t", L"/S\t", false}, // only U+0020 ends a word
    {L"Uninstall.exe x/S", L"x/S", false},
    {L"Uninstall.exe \"/S\"", L"\"/S\"", false},
    {L"Uninstall.exe \"a /S\"", L"\"a /S\"", false}, // inside a quoted word
    {L"Uninstall.exe \"a b\" /S", L"\"a b\" /S", true},
    {L"Uninstall.exe /NCRC /S", L"/NCRC /S", true},
    {L"Uninstall.exe /S _?=C:\\Programs\\T", L"/S _?=C:\\Programs\\T", true},
    {L"Uninstall.exe _?=C:\\a /S", L"_?=C:\\a /S", false}, // _?= takes the rest
    {L"Uninstall.exe /D=C:\\a /S", L"/D=C:\\a /S", false}, // so does /D=
    {L"\"C:\\open ended /S", L"", false},
    {L"", L"", false},
};

TEST(UninstallArguments, HandsOnTheArgumentsAndFindsSilent) {
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.commandLine).size());
        const wchar_t* arguments = argumentsAfterProgram(c.commandLine);
        EXPECT_EQ(std::wstring(arguments), c.arguments);
        EXPECT_EQ(asksSilent(arguments), c.silent);
    }
}

// What Uninstall.exe hands on ahead of its own _?=: a folder the caller gave
// would take the rest of the line and hide the one Uninstall.exe gives.
struct HandedOn {
    const wchar_t* arguments;
    const wchar_t* kept;
};

const HandedOn HANDED_ON[] = {
    {L"", L""},
    {L"/S", L"/S"},
    {L"/S ", L"/S"},
    {L"/S _?=C:\\Programs\\T", L"/S"},
    {L"/S    _?=C:\\Programs\\T", L"/S"},
    {L"_?=C:\\a /S", L""},
    {L"/NCRC /D=C:\\a b", L"/NCRC"},
    {L"\"a _?=b\" /S", L"\"a _?=b\" /S"}, // inside a quoted word
    {L"x_?=C:\\a", L"x_?=C:\\a"},         // not a word of its own
    {L"/S /D=C:\\a _?=C:\\b", L"/S"},
};

TEST(UninstallArguments, KeepsWhatComesBeforeAFolder) {
    for (const HandedOn& c : HANDED_ON) {
        SCOPED_TRACE(testing::Message() << std::wstring(c.arguments).size());
        EXPECT_EQ(std::wstring(c.arguments, static_cast<size_t>(lengthBeforeFolder(c.arguments))),
                  c.kept);
    }
}

TEST(UninstallArguments, NullHoldsNothing) {
    EXPECT_EQ(std::wstring(argumentsAfterProgram(nullptr)), L"");
    EXPECT_FALSE(asksSilent(nullptr));
    EXPECT_EQ(lengthBeforeFolder(nullptr), 0);
}

} // namespace
