// telm_tool_window: the real main window showing a tool chosen for a test,
// so that end-to-end tests can reach cases the built-in tool never shows.
//
//   telm_tool_window NAME [lost-file]
//   telm_tool_window NAME dpi-change DPI X Y
//
//   builtin    the program's own tool
//   plain      a name too wide for the header, no subtitle and no hint,
//              inputs without a unit (null and empty) and with defaults 0.5
//              and 1234567, an output that cannot be computed and no rules
//   empty      no inputs; one constant output and a level 2 rule
//   report     no inputs; the critical-values reference report (kind 4)
//   roster     the nurse shift roster (kind 1), 6 nurses over 31 days
//   drugs      the two-drug compatibility check (kind 6), drugs 1 and 2
//   csv        a name, a label and a result with commas and double quotes,
//              which the record file must quote
//   unbounded  the built-in tool's inputs, formulas and rules without
//              plausible ranges
//
//   lost-file  each save loses the record file at its write: half the bytes
//              reach it, then every call on the file fails, taking the row
//              back included, as when the drive holding it goes away
//   dpi-change once the window shows, it gets WM_DPICHANGED for DPI with
//              the suggested rectangle at X, Y (the window's size times
//              DPI / 96), as when it is moved to a monitor of that DPI;
//              Wine never sends it
//
// The tools other than the built-in one are in test_tools.cpp.
// Exit code: that of the window, or 2 for an unknown name.
#include "engine/tool.h"
#include "tests/driver/test_tools.h"
#include "ui/main_window.h"
#include "ui/window_state.h"

#include <windows.h>

#include <cwchar>

namespace {

BOOL WINAPI writeHalfThenLoseTheFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                                     LPOVERLAPPED overlapped) {
    WriteFile(file, bytes, size / 2, written, overlapped);
    CloseHandle(file);
    SetLastError(ERROR_DEV_NOT_EXIST);
    return FALSE;
}

const ToolDefinition* toolNamed(const wchar_t* name) {
    if (std::wcscmp(name, L"builtin") == 0) {
        return &builtInTool();
    }
    for (int32_t i = 0; i < TEST_TOOL_COUNT; ++i) {
        if (std::wcscmp(name, TEST_TOOLS[i].name) == 0) {
            return &TEST_TOOLS[i].tool;
        }
    }
    return nullptr;
}

struct DpiChange {
    UINT dpi;
    int x;
    int y;
};

// Sent from a thread of the window's own process, so that the rectangle's
// address is good in the window procedure.
DWORD WINAPI changeDpiOnceShown(void* parameter) {
    const DpiChange& change = *static_cast<const DpiChange*>(parameter);
    for (;;) {
        HWND window = FindWindowW(L"TelmMedToolWnd", nullptr);
        DWORD process = 0;
        if (window && IsWindowVisible(window) && GetWindowThreadProcessId(window, &process) &&
            process == GetCurrentProcessId()) {
            RECT now;
            GetWindowRect(window, &now);
            RECT suggested = {change.x, change.y,
                              change.x + MulDiv(now.right - now.left, change.dpi, 96),
                              change.y + MulDiv(now.bottom - now.top, change.dpi, 96)};
            SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(change.dpi, change.dpi),
                         reinterpret_cast<LPARAM>(&suggested));
            return 0;
        }
        Sleep(50);
    }
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    const bool lostFile = argc == 3 && std::wcscmp(argv[2], L"lost-file") == 0;
    const bool dpiChange = argc == 6 && std::wcscmp(argv[2], L"dpi-change") == 0;
    const ToolDefinition* tool = argc == 2 || lostFile || dpiChange ? toolNamed(argv[1]) : nullptr;
    if (!tool) {
        return 2;
    }
    static DpiChange change = {};
    if (dpiChange) {
        change = {static_cast<UINT>(std::wcstoul(argv[3], nullptr, 10)),
                  static_cast<int>(std::wcstol(argv[4], nullptr, 10)),
                  static_cast<int>(std::wcstol(argv[5], nullptr, 10))};
        CloseHandle(CreateThread(nullptr, 0, changeDpiOnceShown, &change, 0, nullptr));
    }
    if (lostFile) {
        mainWindowState.recordWriter = writeHalfThenLoseTheFile;
    }
    SetProcessDPIAware();
    return runMainWindow(GetModuleHandleW(nullptr), *tool);
}
