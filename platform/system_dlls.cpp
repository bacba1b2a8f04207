#include "platform/system_dlls.h"

#include <windows.h>

#include <delayimp.h>

namespace {

// A system DLL's name, e.g. "user32.dll"; longer names are no system DLL.
constexpr UINT DLL_NAME_CAPACITY = 64;

// Loads a delay-loaded DLL as "<System32>\<name>", so that Windows never
// searches the program's folder for it, whatever DLL search the running
// Windows offers. Anything else is left to __delayLoadHelper2. A name that
// does not fit, or a DLL missing from System32, gets no handle here.
FARPROC WINAPI onDelayLoad(unsigned notification, PDelayLoadInfo info) {
    if (notification != dliNotePreLoadLibrary || info == nullptr || info->szDll == nullptr) {
        return nullptr;
    }
    wchar_t path[MAX_PATH + DLL_NAME_CAPACITY];
    const UINT folderLength = GetSystemDirectoryW(path, MAX_PATH);
    if (folderLength == 0 || folderLength >= MAX_PATH) {
        return nullptr;
    }
    UINT length = folderLength;
    path[length++] = L'\\';
    for (const char* name = info->szDll; *name != '\0'; ++name) {
        // System DLL names are ASCII; room is kept for the terminating zero.
        if (length + 1 >= MAX_PATH + DLL_NAME_CAPACITY ||
            static_cast<unsigned char>(*name) > 0x7F) {
            return nullptr;
        }
        path[length++] = static_cast<wchar_t>(*name);
    }
    path[length] = L'\0';
    // The DLL's own dependencies are searched from System32 too.
    return reinterpret_cast<FARPROC>(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

} // namespace

// __delayLoadHelper2 (libmingwex) asks this hook before it loads a DLL; a
// handle returned here is the one it binds. The runtime declares it mutable,
// and it is set once, here, before the program starts (C linkage from
// delayimp.h).
PfnDliHook __pfnDliNotifyHook2 = onDelayLoad;

void loadSystemDllsFromSystem32Only() {
    // Looked up, not imported: Windows 7 SP1 without KB2533623 lacks it, and
    // an import of it would keep the exe from starting there at all.
    using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD flags);
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) {
        return;
    }
    const auto setDefault = reinterpret_cast<SetDefaultDllDirectoriesFunction>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault != nullptr) {
        setDefault(LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
}
