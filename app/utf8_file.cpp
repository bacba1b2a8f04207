#include "app/utf8_file.h"

DWORD writeUtf8File(const wchar_t* path, const wchar_t* text, FileWriter write) {
    if (!path || !path[0]) {
        return ERROR_INVALID_NAME;
    }
    // Readers may look at the file meanwhile; nobody may change it.
    HANDLE file = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    DWORD error = writeUtf8(file, text, write);
    // Exit code 0 promises a whole report on the disk, not in the system's cache.
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) {
        error = GetLastError();
    }
    if (!CloseHandle(file) && error == ERROR_SUCCESS) {
        error = GetLastError();
    }
    if (error != ERROR_SUCCESS) {
        DeleteFileW(path); // a cut report could pass for a whole one
    }
    return error;
}
