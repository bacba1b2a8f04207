#include "engine/decimal_text.h"

#include "engine/number.h"
#include "engine/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Seventeen significant digits read back as any double.
constexpr int MAX_SIGNIFICANT_DIGITS = 17;
// "-d.dddddddddddddddde-ddd" and its terminating zero fit easily.
constexpr int SCIENTIFIC_CAPACITY = 40;

// The significant digits of a finite value, without sign or point, and the
// decimal exponent of the first: 80.00001 is "8000001" and 1.
struct Digits {
    char digits[MAX_SIGNIFICANT_DIGITS + 1];
    int count;
    int exponent;
};

// The fewest digits that the library's scientific form of |value| needs to
// read back as |value|; both the printing and the reading round correctly.
Digits shortestDigits(double value) {
    char scientific[SCIENTIFIC_CAPACITY];
    for (int precision = 1; precision <= MAX_SIGNIFICANT_DIGITS; ++precision) {
        std::snprintf(scientific, sizeof scientific, "%.*e", precision - 1, value);
        const char* end = nullptr;
        if (readNumber(scientific, scientific + std::strlen(scientific), &end) == value) {
            break;
        }
    }
    // "d.ddde+XX": the digits with the point left out, then the exponent.
    Digits read = {};
    const char* at = scientific;
    for (; *at != 'e' && *at != '\0'; ++at) {
        if (*at != '.' && read.count < MAX_SIGNIFICANT_DIGITS) {
            read.digits[read.count++] = *at;
        }
    }
    read.digits[read.count] = '\0';
    if (*at == 'e') {
        ++at;
        const bool negative = *at == '-';
        int exponent = 0;
        for (++at; *at >= '0' && *at <= '9'; ++at) {
            exponent = exponent * 10 + (*at - '0');
        }
        read.exponent = negative ? -exponent : exponent;
    }
    return read;
}

// Appends one unit while there is room.
void put(wchar_t* text, int32_t capacity, int32_t* length, wchar_t unit) {
    if (*length < capacity - 1) {
        text[(*length)++] = unit;
        text[*length] = L'\0';
    }
}

void putZeros(wchar_t* text, int32_t capacity, int32_t* length, int count) {
    for (int i = 0; i < count; ++i) {
        put(text, capacity, length, L'0');
    }
}

} // namespace

void formatDecimal(double value, wchar_t* text, int32_t capacity) {
    if (!text || capacity < 1) {
        return;
    }
    if (!std::isfinite(value)) {
        copyBounded(text, capacity, L"--");
        return;
    }
    // Zero of either sign is shown as a person types it.
    if (value == 0.0) {
        copyBounded(text, capacity, L"0");
        return;
    }
    const Digits read = shortestDigits(std::fabs(value));
    text[0] = L'\0';
    int32_t length = 0;
    if (value < 0.0) {
        put(text, capacity, &length, L'-');
    }
    if (read.exponent < 0) {
        // 0.0000001: the point, then zeros up to the first digit.
        put(text, capacity, &length, L'0');
        put(text, capacity, &length, L'.');
        putZeros(text, capacity, &length, -read.exponent - 1);
        for (int i = 0; i < read.count; ++i) {
            put(text, capacity, &length, static_cast<wchar_t>(read.digits[i]));
        }
        return;
    }
    // The integer part, with zeros where the digits end before the point.
    for (int i = 0; i <= read.exponent; ++i) {
        put(text, capacity, &length, i < read.count ? static_cast<wchar_t>(read.digits[i]) : L'0');
    }
    if (read.count > read.exponent + 1) {
        put(text, capacity, &length, L'.');
        for (int i = read.exponent + 1; i < read.count; ++i) {
            put(text, capacity, &length, static_cast<wchar_t>(read.digits[i]));
        }
    }
}

void formatRoundedDecimal(double value, int32_t digits, wchar_t* text, int32_t capacity) {
    if (!std::isfinite(value)) {
        formatDecimal(value, text, capacity);
        return;
    }
    const int32_t precision = std::clamp(digits, 1, MAX_SIGNIFICANT_DIGITS);
    char scientific[SCIENTIFIC_CAPACITY];
    std::snprintf(scientific, sizeof scientific, "%.*e", precision - 1, value);
    const char* end = nullptr;
    formatDecimal(readNumber(scientific, scientific + std::strlen(scientific), &end), text,
                  capacity);
}
