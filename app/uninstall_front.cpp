// Uninstall.exe, what the installed-programs entry of the per-user
// installation starts. The uninstaller that NSIS writes copies itself to
// %TEMP% and returns 0 at once, before any of its checks has run, so a
// deployment script never learns that it refused; and a running exe cannot
// be deleted, so whatever the script starts must be done before the files
// go. This small program answers the one question a script needs answered
// at once: while the installed program runs it refuses (exit code 2; a
// message box unless silent) and changes nothing. Otherwise it starts the
// uninstaller beside it with the same arguments, waits for it and returns
// its exit code; the uninstaller deletes this file once it has ended.
#include <windows.h>

#include "app/uninstall_arguments.h"
#include "engine/text.h"
#include "resources/uninstall_texts.h"

namespace {

// The exit code when this program's own path or the uninstaller's command
// line does not fit, or the uninstaller cannot be started.
constexpr int kNotStarted = 1;
// CreateProcessW takes at most 32767 units of command line.
constexpr int32_t kCommandCapacity = 32768;

// Writes the folder of this exe, with its trailing backslash, into folder;
// false when the path does not fit.
bool ownFolder(wchar_t* folder, int32_t capacity) {
    const DWORD length = GetModuleFileNameW(nullptr, folder, static_cast<DWORD>(capacity));
    if (length == 0 || static_cast<int32_t>(length) >= capacity) {
        return false;
    }
    int32_t end = static_cast<int32_t>(length);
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

// Starts the uninstaller of folder with arguments, waits for it to end and
// returns its exit code (kNotStarted when it could not be started).
int runUninstaller(const wchar_t* folder, const wchar_t* arguments) {
    wchar_t uninstaller[kCommandCapacity];
    wchar_t command[kCommandCapacity];
    copyBounded(uninstaller, countOf(uninstaller), folder);
    appendBounded(uninstaller, countOf(uninstaller), TELM_UNINSTALL_CORE_FILE);
    // The quotes, the space and the terminating zero must fit whole.
    if (textLength(uninstaller) + textLength(arguments) + 4 > countOf(command)) {
        return kNotStarted;
    }
    formatBounded(command, countOf(command), L"\"%ls\" %ls", uninstaller, arguments);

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

} // namespace

int WINAPI wWinMain([[maybe_unused]] HINSTANCE instance, [[maybe_unused]] HINSTANCE previous,
                    [[maybe_unused]] PWSTR commandLine, [[maybe_unused]] int show) {
    // The whole line, read as the uninstaller reads its own.
    const wchar_t* arguments = argumentsAfterProgram(GetCommandLineW());
    wchar_t folder[kCommandCapacity];
    if (!ownFolder(folder, countOf(folder))) {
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
    return runUninstaller(folder, arguments);
}
