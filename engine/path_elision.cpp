#include "engine/path_elision.h"

#include "engine/text.h"

namespace {

constexpr wchar_t SEPARATOR = L'\\';
constexpr wchar_t ELLIPSIS[] = L"…";

bool isDriveLetter(wchar_t unit) {
    return (unit >= L'A' && unit <= L'Z') || (unit >= L'a' && unit <= L'z');
}

// Index of the separator that ends the path's root ("C:" or
// "\\server\share"), or -1 when text holds no path.
int32_t rootEnd(const wchar_t* text, int32_t length) {
    for (int32_t i = 0; i + 2 < length; ++i) {
        if (isDriveLetter(text[i]) && text[i + 1] == L':' && text[i + 2] == SEPARATOR) {
            return i + 2;
        }
        if (text[i] == SEPARATOR && text[i + 1] == SEPARATOR) {
            // The share's name ends at the second separator after the server's.
            int32_t separators = 0;
            for (int32_t j = i + 2; j < length; ++j) {
                if (text[j] == SEPARATOR && ++separators == 2) {
                    return j;
                }
            }
            return -1;
        }
    }
    return -1;
}

int32_t separatorsFrom(const wchar_t* text, int32_t from, int32_t length) {
    int32_t count = 0;
    for (int32_t i = from; i < length; ++i) {
        count += text[i] == SEPARATOR;
    }
    return count;
}

// Appends the first count units of text, as much of them as fits.
void appendUnits(wchar_t* buffer, int32_t capacity, const wchar_t* text, int32_t count) {
    int32_t end = textLength(buffer);
    for (int32_t i = 0; i < count && end < capacity - 1; ++i) {
        buffer[end++] = text[i];
    }
    buffer[end] = L'\0';
}

} // namespace

int32_t pathFolderCount(const wchar_t* text) {
    const int32_t length = textLength(text);
    const int32_t root = rootEnd(text, length);
    return root < 0 ? 0 : separatorsFrom(text, root + 1, length);
}

void elidePathFolders(const wchar_t* text, int32_t keptFolders, wchar_t* shortened,
                      int32_t capacity) {
    if (capacity < 1) {
        return;
    }
    shortened[0] = L'\0';
    const int32_t length = textLength(text);
    const int32_t folders = pathFolderCount(text);
    if (keptFolders >= folders) {
        copyBounded(shortened, capacity, text);
        return;
    }
    const int32_t root = rootEnd(text, length);
    // The tail starts at the separator before the first folder kept.
    int32_t tail = length;
    for (int32_t kept = keptFolders < 0 ? 0 : keptFolders; kept >= 0; --kept) {
        do {
            --tail;
        } while (text[tail] != SEPARATOR);
    }
    appendUnits(shortened, capacity, text, root + 1);
    appendBounded(shortened, capacity, ELLIPSIS);
    appendUnits(shortened, capacity, text + tail, length - tail);
}
