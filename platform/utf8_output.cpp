#include "platform/utf8_output.h"

#include <cwchar>

namespace {

// The text goes out in pieces of at most this many units; each piece's UTF-8
// form (at most 3 bytes a unit) fits the byte buffer, so no text is too long.
constexpr int32_t PIECE_UNITS = 2048;
constexpr int32_t PIECE_BYTES = 3 * PIECE_UNITS;

DWORD errorOrFallback(DWORD fallback) {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

} // namespace

DWORD writeAllBytes(HANDLE file, const char* bytes, DWORD size, FileWriter write) {
    DWORD written = 0;
    if (!write(file, bytes, size, &written, nullptr)) {
        return errorOrFallback(ERROR_WRITE_FAULT);
    }
    if (written >= size) {
        return ERROR_SUCCESS;
    }
    // A full disk first shows as a short write that reports success; only
    // writing the rest once more names the error.
    DWORD more = 0;
    if (!write(file, bytes + written, size - written, &more, nullptr)) {
        return errorOrFallback(ERROR_DISK_FULL);
    }
    return written + more >= size ? ERROR_SUCCESS : ERROR_DISK_FULL;
}

DWORD writeUtf8(HANDLE file, const wchar_t* text, FileWriter write) {
    const int32_t total = text ? static_cast<int32_t>(std::wcslen(text)) : 0;
    for (int32_t start = 0; start < total;) {
        int32_t units = total - start < PIECE_UNITS ? total - start : PIECE_UNITS;
        if (start + units < total && IS_HIGH_SURROGATE(text[start + units - 1])) {
            --units;
        }
        char bytes[PIECE_BYTES];
        const int count = WideCharToMultiByte(CP_UTF8, 0, text + start, units, bytes, PIECE_BYTES,
                                              nullptr, nullptr);
        if (count <= 0) {
            return errorOrFallback(ERROR_NO_UNICODE_TRANSLATION);
        }
        const DWORD error = writeAllBytes(file, bytes, static_cast<DWORD>(count), write);
        if (error != ERROR_SUCCESS) {
            return error;
        }
        start += units;
    }
    return ERROR_SUCCESS;
}
