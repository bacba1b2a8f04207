#include "engine/entry.h"

#include "engine/number.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr wchar_t FULL_WIDTH_ZERO = L'\uFF10';
constexpr wchar_t FULL_WIDTH_NINE = L'\uFF19';
constexpr wchar_t FULL_WIDTH_PLUS = L'\uFF0B';
constexpr wchar_t FULL_WIDTH_MINUS = L'\uFF0D';
constexpr wchar_t FULL_WIDTH_FULL_STOP = L'\uFF0E';
constexpr wchar_t FULL_WIDTH_PERCENT = L'\uFF05';
constexpr wchar_t FULL_WIDTH_CAPITAL_A = L'\uFF21';
constexpr wchar_t FULL_WIDTH_CAPITAL_Z = L'\uFF3A';
constexpr wchar_t FULL_WIDTH_SMALL_A = L'\uFF41';
constexpr wchar_t FULL_WIDTH_SMALL_Z = L'\uFF5A';
constexpr wchar_t NO_BREAK_SPACE = L'\u00A0';
constexpr wchar_t OGHAM_SPACE_MARK = L'\u1680';
constexpr wchar_t EN_QUAD = L'\u2000';
constexpr wchar_t HAIR_SPACE = L'\u200A';
constexpr wchar_t NARROW_NO_BREAK_SPACE = L'\u202F';
constexpr wchar_t MEDIUM_MATHEMATICAL_SPACE = L'\u205F';
constexpr wchar_t IDEOGRAPHIC_SPACE = L'\u3000';
// Stands for any unit beyond ASCII when the number is read.
constexpr char NOT_IN_A_NUMBER = '\x7f';

// What a Chinese input method in full-width mode types for "kg" besides the
// letters themselves.
constexpr const wchar_t* KILOGRAM = L"kg";
constexpr const wchar_t* KILOGRAM_WORDS[] = {L"公斤", L"千克"};

// The spaces of Unicode's space separators besides U+0020: text pasted from a
// document or a chat tool carries them where a person sees a blank.
bool isOtherSpace(wchar_t unit) {
    return unit == NO_BREAK_SPACE || unit == OGHAM_SPACE_MARK ||
           (unit >= EN_QUAD && unit <= HAIR_SPACE) || unit == NARROW_NO_BREAK_SPACE ||
           unit == MEDIUM_MATHEMATICAL_SPACE || unit == IDEOGRAPHIC_SPACE;
}

// A Chinese input method in full-width mode types these for what the
// number is written with in ASCII, and a pasted text its spaces; each maps to
// exactly one unit, so positions agree.
wchar_t asciiForm(wchar_t unit) {
    if (isOtherSpace(unit)) {
        return L' ';
    }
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
    default:
        return unit;
    }
}

// A unit's letters compare without regard to ASCII case or width, and "％"
// as "%"; the number itself never reads these forms.
wchar_t unitForm(wchar_t unit) {
    if (unit >= FULL_WIDTH_CAPITAL_A && unit <= FULL_WIDTH_CAPITAL_Z) {
        unit = static_cast<wchar_t>(L'A' + (unit - FULL_WIDTH_CAPITAL_A));
    } else if (unit >= FULL_WIDTH_SMALL_A && unit <= FULL_WIDTH_SMALL_Z) {
        unit = static_cast<wchar_t>(L'a' + (unit - FULL_WIDTH_SMALL_A));
    } else if (unit == FULL_WIDTH_PERCENT) {
        unit = L'%';
    } else {
        unit = asciiForm(unit);
    }
    if (unit >= L'A' && unit <= L'Z') {
        unit = static_cast<wchar_t>(L'a' + (unit - L'A'));
    }
    return unit;
}

bool isAsciiDigit(wchar_t unit) {
    return unit >= L'0' && unit <= L'9';
}

const wchar_t* skipBlanks(const wchar_t* text) {
    while (*text == L' ') {
        ++text;
    }
    return text;
}

// Whether text is word in its comparison forms, followed by blanks alone.
bool spells(const wchar_t* text, const wchar_t* word) {
    int32_t i = 0;
    for (; word[i] != L'\0'; ++i) {
        // A shorter text meets its zero here and differs from any letter.
        if (unitForm(text[i]) != unitForm(word[i])) {
            return false;
        }
    }
    return *skipBlanks(text + i) == L'\0';
}

bool isOwnUnit(const wchar_t* text, const wchar_t* unit) {
    if (unit == nullptr || unit[0] == L'\0') {
        return false;
    }
    if (spells(text, unit)) {
        return true;
    }
    return spells(unit, KILOGRAM) &&
           std::ranges::any_of(KILOGRAM_WORDS,
                               [text](const wchar_t* word) { return spells(text, word); });
}

// Where the plain decimal at text ends: an optional sign, then digits with an
// optional decimal point, at least one digit in all; text itself when none
// starts there.
const wchar_t* plainDecimalEnd(const wchar_t* text) {
    const wchar_t* at = text;
    if (*at == L'+' || *at == L'-') {
        ++at;
    }
    int32_t digits = 0;
    for (; isAsciiDigit(*at); ++at) {
        ++digits;
    }
    if (*at == L'.') {
        for (++at; isAsciiDigit(*at); ++at) {
            ++digits;
        }
    }
    return digits > 0 ? at : text;
}

// Why the text after a number makes the entry unreadable, or None.
EntryRefusal checkAfterNumber(const wchar_t* rest, const wchar_t* unit) {
    rest = skipBlanks(rest);
    if (*rest == L'\0' || isOwnUnit(rest, unit)) {
        return EntryRefusal::None;
    }
    // "7,5" or "1 5" was meant as some number other than 7 or 1.
    for (const wchar_t* at = rest; *at != L'\0'; ++at) {
        if (isAsciiDigit(*at)) {
            return EntryRefusal::SecondNumber;
        }
    }
    return EntryRefusal::NotTheUnit;
}

} // namespace

EntryRefusal readEntry(const wchar_t* text, const wchar_t* unit, double* value) {
    // The whole text in ASCII forms; after the mapping a full-width digit is
    // an ASCII digit, so one test after the number covers both widths.
    wchar_t ascii[MAX_ENTRY_LENGTH + 1];
    int32_t length = 0;
    for (; text[length] != L'\0'; ++length) {
        if (length == MAX_ENTRY_LENGTH) {
            return EntryRefusal::TooLong;
        }
        ascii[length] = asciiForm(text[length]);
    }
    ascii[length] = L'\0';

    const wchar_t* start = skipBlanks(ascii);
    if (*start == L'\0') {
        *value = 0.0;
        return EntryRefusal::None;
    }
    const wchar_t* end = plainDecimalEnd(start);
    if (end == start) {
        return EntryRefusal::NoNumber;
    }
    // Read as strtod reads it (and correctly rounded on every build), the
    // number goes further than the plain decimal only into a form of the
    // library's own ("1e1", "0x10"), which is no dose or weight a person
    // means. A unit beyond ASCII cannot continue a number.
    char narrow[MAX_ENTRY_LENGTH + 1];
    int32_t narrowLength = 0;
    for (const wchar_t* at = start; *at != L'\0'; ++at) {
        narrow[narrowLength++] = *at < 0x80 ? static_cast<char>(*at) : NOT_IN_A_NUMBER;
    }
    narrow[narrowLength] = '\0';
    const char* readEnd = nullptr;
    const double parsed = readNumber(narrow, narrow + narrowLength, &readEnd);
    if (readEnd - narrow != end - start || !std::isfinite(parsed)) {
        return EntryRefusal::NoNumber;
    }
    const EntryRefusal refusal = checkAfterNumber(end, unit);
    if (refusal == EntryRefusal::None) {
        *value = parsed;
    }
    return refusal;
}

bool isPlausible(const InputField& input, double value) {
    const bool aboveMin = std::isnan(input.plausibleMin) || value >= input.plausibleMin;
    const bool belowMax = std::isnan(input.plausibleMax) || value <= input.plausibleMax;
    return aboveMin && belowMax;
}
