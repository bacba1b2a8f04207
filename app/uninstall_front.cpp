// Uninstall.exe, what the installed-programs entry of the per-user
// installation starts. A deployment script runs it and starts the next
// version's setup the moment it returns, so it returns only once the uninstall
// is over, with its outcome as the exit code. While the installed program
// runs it refuses (exit code 2; a message box unless silent) and changes
// nothing. Otherwise it runs the uninstaller that NSIS wrote beside it in
// place (with _?=, without which that uninstaller hands the work to a copy of
// itself in %TEMP% and returns at once), waits for it and, when it
// succeeded, removes what a running exe cannot remove of itself: the
// uninstaller's file, its own (moved to %TEMP%, as a running exe can be
// moved but not deleted, replacing the copies earlier uninstalls left there)
// and the folder when it is empty. Any failure of the
// uninstaller returns its exit code, with the installation left as it was.
#include <windows.h>

#include "app/uninstall_arguments.h"
#include "engine/text.h"
#include "platform/system_dlls.h"
#include "resources/uninstall_texts.h"

namespace {

// The exit code when this program's own path or the uninstaller's command
// line does not fit, or the uninstaller cannot be started.
constexpr int kNotStarted = 1;
// CreateProcessW takes at most 32767 units of command line.
constexpr int32_t kCommandCapacity = 32768;
// The uninstaller's file is free a moment after its process has ended; a
// file still held after this long is held by something else.
constexpr int kDeleteTries = 100;
constexpr DWORD kDeletePauseMs = 100;

// Writes the full path of this exe into path; false when it does not fit.
bool ownPath(wchar_t* path, int32_t capacity) {
    const DWORD length = GetModuleFileNameW(nullptr, path, static_cast<DWORD>(capacity));
    return length != 0 && static_cast<int32_t>(length) < capacity;
}

// Writes the folder of path, with its trailing backslash, into folder; false
// when path has no folder.
bool folderOf(const wchar_t* path, wchar_t* folder, int32_t capacity) {
    copyBounded(folder, capacity, path);
    int32_t end = textLength(folder);
    while (end > 0 && folder[end - 1] != L'\\') {
        --end;
    }
    folder[end] = L'\0';
    return end > 0;
}

// True when exe is there but cannot be opened for writing: Windows keeps a
// running exe from being written. Opened without truncating, as the
// installer checks it; a missing exe runs nowhere.
bool isRunning(const wchar_t* exe) {
    const HANDLE file = CreateFileW(exe, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
    }
    CloseHandle(file);
    return false;
}

// Runs the uninstaller of folder in place with the caller's arguments (less
// any folder they name) and _?= naming folder, waits for it to end and
// returns its exit code (kNotStarted when it could not be started). The
// uninstaller takes everything after _?= as the folder, spaces included, and
// no quotes: the folder goes last and bare.
int runUninstaller(const wchar_t* folder, const wchar_t* arguments) {
    wchar_t uninstaller[kCommandCapacity];
    copyBounded(uninstaller, countOf(uninstaller), folder);
    appendBounded(uninstaller, countOf(uninstaller), TELM_UNINSTALL_CORE_FILE);
    wchar_t handedOn[kCommandCapacity];
    copyBounded(handedOn, countOf(handedOn), arguments);
    handedOn[lengthBeforeFolder(arguments)] = L'\0';
    // The folder without its trailing backslash, as $INSTDIR holds it.
    wchar_t installDir[kCommandCapacity];
    copyBounded(installDir, countOf(installDir), folder);
    installDir[textLength(installDir) - 1] = L'\0';
    // The quotes, the spaces, "_?=" and the terminating zero must fit whole.
    wchar_t command[kCommandCapacity];
    if (textLength(uninstaller) + textLength(handedOn) + textLength(installDir) + 8 >
        countOf(command)) {
        return kNotStarted;
    }
    formatBounded(command, countOf(command), L"\"%ls\" %ls%ls_?=%ls", uninstaller, handedOn,
                  handedOn[0] == L'\0' ? L"" : L" ", installDir);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(uninstaller, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return kNotStarted;
    }
    CloseHandle(started.hThread);
    WaitForSingleObject(started.hProcess, INFINITE);
    DWORD code = kNotStarted;
    GetExitCodeProcess(started.hProcess, &code);
    CloseHandle(started.hProcess);
    return static_cast<int>(code);
}

// Deletes the uninstaller of folder, waiting a little for its file to be
// released; true once it is gone.
bool deleteUninstaller(const wchar_t* folder) {
    wchar_t uninstaller[kCommandCapacity];
    copyBounded(uninstaller, countOf(uninstaller), folder);
    appendBounded(uninstaller, countOf(uninstaller), TELM_UNINSTALL_CORE_FILE);
    for (int tries = 0; tries < kDeleteTries; ++tries) {
        if (DeleteFileW(uninstaller) || GetLastError() == ERROR_FILE_NOT_FOUND) {
            return true;
        }
        Sleep(kDeletePauseMs);
    }
    return false;
}

// True when the units of block hold text with its terminating zero.
bool holdsText(const wchar_t* block, int32_t units, const wchar_t* text) {
    const int32_t length = textLength(text) + 1;
    for (int32_t at = 0; at + length <= units; ++at) {
        int32_t same = 0;
        while (same < length && block[at + same] == text[same]) {
            ++same;
        }
        if (same == length) {
            return true;
        }
    }
    return false;
}

// True when the file at path is a copy of Uninstall.exe, of any version: its
// version resource carries this program's description. Read as data, never
// run; a file that is no exe, or another program's, is not one.
bool isUninstallCopy(const wchar_t* path) {
    const HMODULE image = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (image == nullptr) {
        return false;
    }
    bool found = false;
    const HRSRC resource =
        FindResourceW(image, MAKEINTRESOURCEW(VS_VERSION_INFO), MAKEINTRESOURCEW(16));
    if (resource != nullptr) {
        const auto* block =
            static_cast<const wchar_t*>(LockResource(LoadResource(image, resource)));
        const auto units = static_cast<int32_t>(SizeofResource(image, resource) / sizeof(wchar_t));
        found = block != nullptr && holdsText(block, units, TELM_UNINSTALL_DESCRIPTION);
    }
    FreeLibrary(image);
    return found;
}

// Deletes the copies of Uninstall.exe that earlier uninstalls moved into the
// folder temp (with its trailing backslash), so that they do not pile up
// over upgrades. Other files of their name pattern stay, and so does a copy
// still running.
void removeEarlierCopies(const wchar_t* temp) {
    wchar_t pattern[MAX_PATH + 16];
    copyBounded(pattern, countOf(pattern), temp);
    appendBounded(pattern, countOf(pattern), L"tmu*.tmp");
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        wchar_t path[2 * MAX_PATH + 2];
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            textLength(temp) + textLength(found.cFileName) >= countOf(path)) {
            continue;
        }
        copyBounded(path, countOf(path), temp);
        appendBounded(path, countOf(path), found.cFileName);
        if (isUninstallCopy(path)) {
            DeleteFileW(path);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

// Moves this running exe out of its folder into a new file in %TEMP% (it
// cannot be deleted while it runs), where it replaces the copies earlier
// uninstalls left; false when it stays, as across drives.
bool moveOutOfFolder(const wchar_t* self) {
    wchar_t temp[MAX_PATH + 1];
    wchar_t target[MAX_PATH + 1];
    const DWORD length = GetTempPathW(countOf(temp), temp);
    if (length == 0 || length >= static_cast<DWORD>(countOf(temp))) {
        return false;
    }
    removeEarlierCopies(temp);
    if (GetTempFileNameW(temp, L"tmu", 0, target) == 0) {
        return false;
    }
    if (MoveFileExW(self, target, MOVEFILE_REPLACE_EXISTING)) {
        return true;
    }
    DeleteFileW(target);
    return false;
}

} // namespace

int WINAPI wWinMain([[maybe_unused]] HINSTANCE instance, [[maybe_unused]] HINSTANCE previous,
                    [[maybe_unused]] PWSTR commandLine, [[maybe_unused]] int show) {
    // User32 is delay-loaded: from System32 only, never a file planted
    // beside this exe.
    loadSystemDllsFromSystem32Only();
    // The whole line, read as the uninstaller reads its own.
    const wchar_t* arguments = argumentsAfterProgram(GetCommandLineW());
    wchar_t self[kCommandCapacity];
    wchar_t folder[kCommandCapacity];
    if (!ownPath(self, countOf(self)) || !folderOf(self, folder, countOf(folder))) {
        return kNotStarted;
    }
    wchar_t program[kCommandCapacity];
    copyBounded(program, countOf(program), folder);
    appendBounded(program, countOf(program), TELM_PROGRAM_FILE);
    if (isRunning(program)) {
        if (!asksSilent(arguments)) {
            MessageBoxW(nullptr, TELM_UNINSTALL_WHILE_RUNNING, TELM_UNINSTALL_TITLE,
                        MB_OK | MB_ICONSTOP);
        }
        return TELM_EXIT_RUNNING;
    }
    const int code = runUninstaller(folder, arguments);
    if (code != 0) {
        return code;
    }
    if (!deleteUninstaller(folder)) {
        return TELM_EXIT_INCOMPLETE;
    }
    // Across drives this exe stays, and with it the folder; a later install
    // replaces it.
    moveOutOfFolder(self);
    RemoveDirectoryW(folder);
    return 0;
}
