#include "engine/entry.h"

#include <cmath>
#include <cwchar>

namespace {

constexpr wchar_t FULL_WIDTH_ZERO = L'\uFF10';
constexpr wchar_t FULL_WIDTH_NINE = L'\uFF19';
constexpr wchar_t FULL_WIDTH_PLUS = L'\uFF0B';
constexpr wchar_t FULL_WIDTH_MINUS = L'\uFF0D';
constexpr wchar_t FULL_WIDTH_FULL_STOP = L'\uFF0E';
constexpr wchar_t IDEOGRAPHIC_SPACE = L'\u3000';

// A Chinese input method in full-width mode types these for what the
// library reads in ASCII; each maps to exactly one unit, so positions agree.
wchar_t asciiForm(wchar_t unit) {
    if (unit >= FULL_WIDTH_ZERO && unit <= FULL_WIDTH_NINE) {
        return static_cast<wchar_t>(L'0' + (unit - FULL_WIDTH_ZERO));
    }
    switch (unit) {
    case FULL_WIDTH_PLUS:
        return L'+';
    case FULL_WIDTH_MINUS:
        return L'-';
    case FULL_WIDTH_FULL_STOP:
        return L'.';
    case IDEOGRAPHIC_SPACE:
        return L' ';
    default:
        return unit;
    }
}

bool isAsciiDigit(wchar_t unit) {
    return unit >= L'0' && unit <= L'9';
}

} // namespace

bool readEntry(const wchar_t* text, double* value) {
    // The whole text in ASCII forms; after the mapping a full-width digit is
    // an ASCII digit, so one test after the number covers both widths.
    wchar_t ascii[MAX_ENTRY_LENGTH + 1];
    int32_t length = 0;
    for (; text[length] != L'\0'; ++length) {
        if (length == MAX_ENTRY_LENGTH) {
            return false;
        }
        ascii[length] = asciiForm(text[length]);
    }
    ascii[length] = L'\0';

    const wchar_t* start = ascii;
    while (*start == L' ') {
        ++start;
    }
    if (*start == L'\0') {
        *value = 0.0;
        return true;
    }
    wchar_t* end = nullptr;
    const double parsed = std::wcstod(start, &end);
    if (end == start || !std::isfinite(parsed)) {
        return false;
    }
    // Units may follow ("12kg"), another number may not: "7,5" or "1 5" was
    // meant as something other than 7 or 1.
    for (const wchar_t* rest = end; *rest != L'\0'; ++rest) {
        if (isAsciiDigit(*rest)) {
            return false;
        }
    }
    *value = parsed;
    return true;
}
