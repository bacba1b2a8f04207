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
    const DWORD error = writeUtf8(file, text, write);
    CloseHandle(file);
    if (error != ERROR_SUCCESS) {
        DeleteFileW(path); // a cut report could pass for a whole one
    }
    return error;
}
