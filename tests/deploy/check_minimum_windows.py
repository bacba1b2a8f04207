#!/usr/bin/env python3
"""Holds the import tables of the shipped PE files to Windows 7 SP1 without
updates: each imported function must stand in the table below, typed from
the "Minimum supported client" line of its page in Microsoft's documentation,
at Windows 7 or earlier. A function that is newer, or that is not in the
table at all, fails; a function that Windows 7 has only with an update counts
as newer, since ward computers are often never updated.

usage: check_minimum_windows.py PE...

Both import tables are read: the normal one (objdump -p), which the loader
binds before the program starts (a missing function there and Windows
refuses to start the exe, "entry point not found"), and the delay-import
table (cmake/delay_imports.py), bound on each function's first call. A PE
without a readable delay-import table (the NSIS stubs and plugins, which have
none) is held to its normal table; pass the exes with their symbols.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "cmake"))
import delay_imports  # noqa: E402

WINDOWS_7_OR_EARLIER = ("Windows 2000 Professional", "Windows XP", "Windows Vista", "Windows 7")

# "dll": "functions", under the minimum supported client that the function's
# documentation page names (desktop apps).
MINIMUM_CLIENT = {
    "Windows 2000 Professional": {
        "kernel32.dll": """
            CloseHandle CompareFileTime CopyFileW CreateDirectoryW CreateFileMappingW CreateFileW
            CreatePipe CreateProcessW CreateSemaphoreW CreateThread DeleteCriticalSection
            DeleteFileW EnterCriticalSection ExitProcess ExpandEnvironmentStringsW FindClose
            FindResourceW FindFirstFileW FindNextFileW FlushFileBuffers FreeLibrary GetCommandLineW
            GetCurrentDirectoryW GetCurrentProcess GetCurrentProcessId GetCurrentThread
            GetCurrentThreadId GetDiskFreeSpaceExW GetExitCodeProcess GetFileAttributesW
            GetFileSize GetFileSizeEx GetFullPathNameW GetLastError GetLocalTime
            GetModuleFileNameW GetModuleHandleA GetModuleHandleW GetPrivateProfileIntW
            GetPrivateProfileStringW GetProcAddress GetProcessHeap GetShortPathNameW
            GetStartupInfoW GetSystemDirectoryW GetSystemTimeAsFileTime GetTempFileNameW
            GetTempPathW GetTickCount GetUserDefaultUILanguage GetVersion GetVersionExW
            GetWindowsDirectoryW GlobalAlloc GlobalFree GlobalLock GlobalReAlloc GlobalSize
            GlobalUnlock HeapAlloc HeapFree HeapReAlloc InitializeCriticalSection
            IsDBCSLeadByteEx LeaveCriticalSection LoadLibraryA LoadLibraryExW LoadLibraryW LoadResource
            LocalAlloc LocalFree LockFileEx LockResource MapViewOfFile MoveFileExW MoveFileW MulDiv
            MultiByteToWideChar PeekNamedPipe QueryPerformanceCounter RaiseException ReadFile
            ReleaseSemaphore RemoveDirectoryW SearchPathW SetCurrentDirectoryW SetEndOfFile
            SetEnvironmentVariableW SetErrorMode SetFileAttributesW SetFilePointer
            SetFilePointerEx SetFileTime SetLastError SetUnhandledExceptionFilter SizeofResource Sleep
            TerminateProcess TlsAlloc TlsFree TlsGetValue TlsSetValue UnlockFileEx
            UnmapViewOfFile VirtualFree VirtualProtect VirtualQuery WaitForSingleObject
            WideCharToMultiByte WritePrivateProfileStringW WriteFile lstrcatA lstrcatW lstrcmpW
            lstrcmpiA lstrcmpiW lstrcpyA lstrcpyW lstrcpynA lstrcpynW lstrlenA lstrlenW
            """,
        "user32.dll": """
            AdjustWindowRect AppendMenuW AttachThreadInput BeginPaint CallWindowProcW CharNextA
            CharNextW CharPrevA CharPrevW CheckDlgButton CloseClipboard CreateDialogParamW
            CreatePopupMenu CreateWindowExW DefWindowProcW DestroyIcon DestroyWindow DialogBoxParamW
            DispatchMessageW DrawFocusRect DrawTextW EmptyClipboard EnableMenuItem EnableWindow
            EndDialog EndPaint EnumDisplaySettingsW ExitWindowsEx FillRect FindWindowExW
            GetClassInfoW GetClientRect GetClipboardData GetCursorPos GetDC GetDlgCtrlID GetDlgItem
            GetDlgItemTextW GetFocus GetForegroundWindow GetKeyState GetMessagePos GetMessageW
            GetMonitorInfoW GetPropW GetSysColor GetSystemMenu GetSystemMetrics GetWindowLongPtrW
            GetWindowLongW GetWindowRect GetWindowTextLengthW GetWindowTextW InvalidateRect IsChild
            IsDialogMessageW IsDlgButtonChecked IsIconic IsWindow IsWindowEnabled IsWindowVisible
            KillTimer LoadCursorW LoadIconW LoadImageW MapDialogRect MapWindowPoints
            MessageBoxIndirectW MessageBoxW MonitorFromPoint MonitorFromRect MoveWindow
            MsgWaitForMultipleObjectsEx OpenClipboard PeekMessageW PostMessageW PostQuitMessage
            PtInRect RedrawWindow RegisterClassExW RegisterClassW RegisterWindowMessageW ReleaseDC
            RemovePropW ScreenToClient SendDlgItemMessageW SendMessageTimeoutW SendMessageW
            SetClassLongPtrW SetClassLongW SetClipboardData SetCursor SetDlgItemTextA
            SetDlgItemTextW SetFocus SetForegroundWindow SetLayeredWindowAttributes SetPropW
            SetTimer SetWindowLongPtrW SetWindowLongW SetWindowPos SetWindowRgn SetWindowTextA
            SetWindowTextW ShowWindow SystemParametersInfoW TrackPopupMenu TranslateMessage
            UnregisterClassW UpdateWindow WaitMessage wsprintfA wsprintfW
            """,
        "gdi32.dll": """
            BitBlt CombineRgn CreateBitmap CreateBrushIndirect CreateCompatibleBitmap
            CreateCompatibleDC CreateFontIndirectW CreateFontW CreatePen CreateRectRgn
            CreateSolidBrush DPtoLP DeleteDC DeleteObject EnumFontFamiliesExW GetDIBits
            GetDeviceCaps GetMapMode GetObjectW GetStockObject GetTextExtentPoint32W
            GetTextFaceW GetTextMetricsW Rectangle SelectObject SetBkColor SetBkMode SetMapMode
            SetTextColor
            """,
        "advapi32.dll": """
            AdjustTokenPrivileges AllocateAndInitializeSid CheckTokenMembership EqualSid FreeSid
            GetTokenInformation GetUserNameW InitializeSecurityDescriptor IsTextUnicode
            LookupPrivilegeValueW OpenProcessToken OpenThreadToken RegCloseKey RegCreateKeyExW
            RegDeleteKeyW RegDeleteValueW RegEnumKeyW RegEnumValueW RegOpenKeyExA RegOpenKeyExW
            RegQueryValueExA RegQueryValueExW RegSetValueExW SetSecurityDescriptorDacl
            """,
        "shell32.dll": """
            SHBrowseForFolderW SHCLSIDFromString SHFileOperationW SHGetDesktopFolder
            SHGetFileInfoW SHGetFolderPathW SHGetPathFromIDListW SHGetSpecialFolderLocation
            ShellExecuteExW ShellExecuteW
            """,
        "comctl32.dll": "ImageList_AddMasked ImageList_Create ImageList_Destroy InitCommonControls",
        "comdlg32.dll": "CommDlgExtendedError GetOpenFileNameW GetSaveFileNameW",
        "ole32.dll": """
            CLSIDFromString CoCreateInstance CoTaskMemFree IIDFromString OleInitialize OleUninitialize
            StringFromGUID2
            """,
        "oleaut32.dll": "LoadTypeLib LoadTypeLibEx RegisterTypeLib UnRegisterTypeLib",
        "winmm.dll": "PlaySoundW timeKillEvent timeSetEvent",
        "wsock32.dll": """
            WSACleanup WSAGetLastError WSAStartup __WSAFDIsSet closesocket connect gethostbyname
            getsockname htons inet_addr ioctlsocket recv select send shutdown socket
            """,
    },
    "Windows XP": {
        # The x64 unwinding that the GCC runtime's exception handling calls;
        # the rest for the 32-bit NSIS stub and its plugins.
        "kernel32.dll": """
            RtlCaptureContext RtlLookupFunctionEntry RtlUnwindEx RtlVirtualUnwind
            GetDiskFreeSpaceW VirtualAlloc
            """,
    },
    "Windows Vista": {
        "advapi32.dll": "RegDeleteKeyExW",
        "user32.dll": "SetProcessDPIAware",
    },
}

# The C runtime msvcrt.dll has no such pages: these are the functions that the
# msvcrt.dll of Windows XP and every later Windows exports, which MinGW-w64's
# runtime and the NSIS plugins call. The exception handlers are the compiler's
# (x64: from the 64-bit kernel32 of every Windows; x86: msvcrt's SEH handler).
RUNTIME = {
    "msvcrt.dll": """
        ___lc_codepage_func ___mb_cur_max_func __dllonexit __getmainargs __iob_func
        __lconv_init __set_app_type __setusermatherr __wgetmainargs __winitenv _acmdln
        __mb_cur_max __p__commode __p__fmode __p__wcmdln _amsg_exit _cexit _commode
        _errno _except_handler3 _fmode _fpreset _initterm _iob _localtime64 _lock _onexit
        _time64 _unlock _wcmdln abort acos asin atan atoi calloc cosh exit fprintf fputc
        fputs fputwc free fwprintf fwrite localeconv localtime log10 malloc memchr memcmp
        memcpy memmove memset realloc setlocale signal sinh strchr strcmp strerror strlen
        strncmp tan tanh time vfprintf wcslen
        """,
    "kernel32.dll": "__C_specific_handler",
}

# Known to be newer than Windows 7 SP1 as it ships; named in the failure.
NEWER = {
    "kernel32.dll SetDefaultDllDirectories": "Windows 8 (Windows 7 only with update KB2533623)",
    "kernel32.dll AddDllDirectory": "Windows 8 (Windows 7 only with update KB2533623)",
    "kernel32.dll RemoveDllDirectory": "Windows 8 (Windows 7 only with update KB2533623)",
    "kernel32.dll GetSystemTimePreciseAsFileTime": "Windows 8",
    "kernel32.dll CreateFile2": "Windows 8",
    "kernel32.dll WaitOnAddress": "Windows 8",
    "kernel32.dll GetCurrentThreadStackLimits": "Windows 8",
    "user32.dll GetDpiForWindow": "Windows 10, version 1607",
    "user32.dll GetDpiForSystem": "Windows 10, version 1607",
    "user32.dll GetSystemMetricsForDpi": "Windows 10, version 1607",
    "user32.dll AdjustWindowRectExForDpi": "Windows 10, version 1607",
    "user32.dll SystemParametersInfoForDpi": "Windows 10, version 1607",
    "user32.dll SetProcessDpiAwarenessContext": "Windows 10, version 1703",
    "shcore.dll SetProcessDpiAwareness": "Windows 8.1",
    "shcore.dll GetDpiForMonitor": "Windows 8.1",
}


def table():
    """{"dll function": minimum client} of every function known to be old enough."""
    known = {}
    for client, dlls in MINIMUM_CLIENT.items():
        assert client in WINDOWS_7_OR_EARLIER, client
        for dll, functions in dlls.items():
            known.update((f"{dll} {function}", client) for function in functions.split())
    for dll, functions in RUNTIME.items():
        known.update((f"{dll} {function}", "msvcrt.dll of Windows XP")
                     for function in functions.split())
    return known


def objdump_for(path):
    with open(path, "rb") as f:
        head = f.read(4096)
    pe = int.from_bytes(head[0x3C:0x40], "little")
    machine = int.from_bytes(head[pe + 4:pe + 6], "little")
    return "i686-w64-mingw32-objdump" if machine == 0x14C else "x86_64-w64-mingw32-objdump"


def normal_imports(path):
    """(dll, function) of the import table; ordinals as "#N"."""
    listing = subprocess.run([objdump_for(path), "-p", path], capture_output=True, text=True,
                             check=True).stdout
    found = []
    dll = None
    for line in listing.splitlines():
        if "DLL Name:" in line:
            dll = line.split("DLL Name:")[1].strip().lower()
            continue
        if line and not line[0].isspace():
            dll = None
        fields = line.split()
        # "\t<hint-rva>\t <hint> <name>" or "\t<hint-rva>\t <ordinal> <ordinal> <#>"
        if dll and len(fields) == 3 and line.startswith("\t") and fields[1].isdigit():
            found.append((dll, fields[2]))
        elif dll and len(fields) == 2 and line.startswith("\t") and fields[1].isdigit():
            found.append((dll, f"#{fields[1]}"))
    return found


def check(path, known):
    """The failures of one PE, each one line."""
    failures = []
    imports = [(dll, function, "at start") for dll, function in normal_imports(path)]
    try:
        imports += [(dll, function, "delay-loaded")
                    for dll, function in delay_imports.delay_imports(path)]
        delay_note = ""
    except ValueError:
        delay_note = " (no delay-import table)"
    for dll, function, when in imports:
        key = f"{dll} {function}"
        if key in NEWER:
            failures.append(f"{path}: {key} ({when}) needs {NEWER[key]}")
        elif key not in known:
            failures.append(f"{path}: {key} ({when}) is not in the table of functions that "
                            "Windows 7 SP1 has: look up its minimum supported client")
    print(f"{path}: {len(imports)} imported functions{delay_note}")
    return failures


def main(paths):
    if not paths:
        print(__doc__.split("usage: ")[1].splitlines()[0], file=sys.stderr)
        return 2
    known = table()
    failures = []
    for path in paths:
        failures += check(path, known)
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(paths)} files, {len(failures)} functions newer than Windows 7 SP1 or unknown")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
