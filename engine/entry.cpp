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
constexpr wchar_t ZERO_WIDTH_SPACE = L'\u200B';
constexpr wchar_t WORD_JOINER = L'\u2060';
constexpr wchar_t BYTE_ORDER_MARK = L'\uFEFF';
constexpr wchar_t TAB = L'\t';
// Stands for any unit beyond ASCII when the number is read.
constexpr char NOT_IN_A_NUMBER = '\x7f';

// What a Chinese input method in full-width mode types for "kg" besides the
// letters themselves.
constexpr const wchar_t* KILOGRAM = L"kg";
constexpr const wchar_t* KILOGRAM_WORDS[] = {L"公斤", L"千克"};

// The spaces of Unicode's space separators besides U+0020: text pasted from a
// document or a chat tool carries them where a person sees a blank. The
// invisible ones that chat tools and web pages put at a text's ends count as
// blanks too: a person sees nothing there, so nothing may be read there.
bool isOtherSpace(wchar_t unit) {
    return unit == NO_BREAK_SPACE || unit == OGHAM_SPACE_MARK ||
           (unit >= EN_QUAD && unit <= HAIR_SPACE) || unit == NARROW_NO_BREAK_SPACE ||
           unit == MEDIUM_MATHEMATICAL_SPACE || unit == IDEOGRAPHIC_SPACE ||
           unit == ZERO_WIDTH_SPACE || unit == WORD_JOINER || unit == BYTE_ORDER_MARK;
}

struct CodeRange {
    char32_t first;
    char32_t last;
};

// Unicode's control (Cc) and format (Cf) characters, the blanks above among
// them; what they do to a text cannot be seen in the field.
constexpr CodeRange INVISIBLE_CHARACTERS[] = {
    {0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
    {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
    {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x202A, 0x202E},
    {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
    {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

// The code point at text, a UTF-16 surrogate pair read as one; a lone
// surrogate as itself. A native build's 32-bit units are code points.
char32_t codePointAt(const wchar_t* text) {
    if constexpr (sizeof(wchar_t) == sizeof(char32_t)) {
        return static_cast<char32_t>(text[0]);
    }
    const char32_t high = static_cast<char16_t>(text[0]);
    const char32_t low = static_cast<char16_t>(text[1]);
    if (high >= 0xD800 && high <= 0xDBFF && low >= 0xDC00 && low <= 0xDFFF) {
        return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
    }
    return high;
}

bool isInvisible(char32_t code) {
    return std::ranges::any_of(INVISIBLE_CHARACTERS, [code](const CodeRange& range) {
        return code >= range.first && code <= range.last;
    });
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

// A tab, or the first invisible character that is no blank, named by where
// it stands against the digits of the text in ASCII forms; None when there
// is neither.
EntryRefusal checkInvisible(const wchar_t* text, const wchar_t* ascii, int32_t length) {
    int32_t firstDigit = -1;
    int32_t lastDigit = -1;
    for (int32_t i = 0; i < length; ++i) {
        if (isAsciiDigit(ascii[i])) {
            firstDigit = firstDigit < 0 ? i : firstDigit;
            lastDigit = i;
        }
    }
    if (std::find(text, text + length, TAB) != text + length) {
        return EntryRefusal::Tab;
    }
    for (int32_t i = 0; i < length; ++i) {
        if (isOtherSpace(text[i]) || !isInvisible(codePointAt(text + i))) {
            continue;
        }
        if (firstDigit < 0) {
            return EntryRefusal::Invisible;
        }
        if (i < firstDigit) {
            return EntryRefusal::InvisibleBefore;
        }
        return i < lastDigit ? EntryRefusal::InvisibleInside : EntryRefusal::InvisibleAfter;
    }
    return EntryRefusal::None;
}

bool isAboveMin(double value, const PossibleLimit& min) {
    return std::isnan(min.value) || value > min.value || (min.included && value == min.value);
}

bool isBelowMax(double value, const PossibleLimit& max) {
    return std::isnan(max.value) || value < max.value || (max.included && value == max.value);
}

bool hasDigit(const wchar_t* text) {
    for (; *text != L'\0'; ++text) {
        if (isAsciiDigit(asciiForm(*text))) {
            return true;
        }
    }
    return false;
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
    const EntryRefusal invisible = checkInvisible(text, ascii, length);
    if (invisible != EntryRefusal::None) {
        return invisible;
    }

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

EntryRefusal readInputEntry(const InputField& input, const wchar_t* text, double* value) {
    double read = 0.0;
    const EntryRefusal refusal = readEntry(text, input.unit, &read);
    if (refusal != EntryRefusal::None) {
        return refusal;
    }
    if (!isPossible(input, read)) {
        // Only blanks read without a digit.
        return hasDigit(text) ? EntryRefusal::Impossible : EntryRefusal::Empty;
    }
    *value = read;
    return EntryRefusal::None;
}

bool isPossible(const InputField& input, double value) {
    return !std::isnan(value) && isAboveMin(value, input.possibleMin) &&
           isBelowMax(value, input.possibleMax);
}

bool isPlausible(const InputField& input, double value) {
    const bool aboveMin = std::isnan(input.plausibleMin) || value >= input.plausibleMin;
    const bool belowMax = std::isnan(input.plausibleMax) || value <= input.plausibleMax;
    return aboveMin && belowMax;
}
