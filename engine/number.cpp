// Decimal numbers are read in three steps, each giving the correctly rounded
// double that strtod gives:
//  1. short decimals exactly: an integer of at most 15 digits and a power of
//     ten up to 10^22 are both exact doubles, so one multiplication or
//     division rounds once, correctly (Clinger's fast path). The numbers of
//     real formulas ("1000", "0.5", "46.9") all end here;
//  2. std::from_chars for the rest, except overflow and underflow to zero,
//     for which it reports result_out_of_range and gives no value;
//  3. strtod for those, and for every hexadecimal form.
// The Windows build leaves step 2 out: MinGW's from_chars is built with
// exceptions, and linking it brings the C++ exception runtime and winpthread
// into the static exe, and with them an import of msvcrt's printf. strtod
// gives the same doubles there, only more slowly, and formula numbers take
// step 1 anyway.
#include "engine/number.h"
#include "engine/text.h"

#ifndef _WIN32
#include <charconv>
#endif
#include <cstdint>
#include <cstdlib>
#ifndef _WIN32
#include <system_error>
#endif

namespace {

// 10^0 to 10^22: 5^22 < 2^53, so each is exact.
constexpr double EXACT_POWERS_OF_TEN[] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};
constexpr int32_t MAX_EXACT_POWER = countOf(EXACT_POWERS_OF_TEN) - 1;

// 10^15 < 2^53: an integer of 15 digits is exact.
constexpr int32_t MAX_EXACT_DIGITS = 15;

// An exponent beyond this is far out of every fast range; its further digits
// are read but no longer counted, so that the count cannot overflow.
constexpr int32_t EXPONENT_CAP = 100000;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

double readWithStrtod(const char* text, const char** end) {
    char* stop = nullptr;
    const double value = std::strtod(text, &stop);
    *end = stop;
    return value;
}

} // namespace

double readNumber(const char* text, const char** end) {
    const char* p = text;
    const bool hexadecimal = p[0] == '0' && (p[1] == 'x' || p[1] == 'X');
    if (hexadecimal || (!isDigit(*p) && *p != '.')) {
        return readWithStrtod(text, end);
    }

    // mantissa holds the first significant digits; scale is the power of ten
    // of its last digit before the exponent is added.
    uint64_t mantissa = 0;
    int32_t digits = 0;
    int32_t scale = 0;
    bool anyDigit = false;
    for (; isDigit(*p); ++p) {
        anyDigit = true;
        if (mantissa != 0 || *p != '0') {
            if (++digits <= MAX_EXACT_DIGITS) {
                mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
            }
        }
    }
    if (*p == '.') {
        for (++p; isDigit(*p); ++p) {
            anyDigit = true;
            if (mantissa != 0 || *p != '0') {
                if (++digits <= MAX_EXACT_DIGITS) {
                    mantissa = mantissa * 10 + static_cast<uint64_t>(*p - '0');
                }
            }
            if (digits <= MAX_EXACT_DIGITS) {
                --scale;
            }
        }
    }
    if (!anyDigit) {
        // "." and ".e5" hold no number.
        *end = text;
        return 0.0;
    }
    // An "e" belongs to the number only with at least one exponent digit.
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        const bool negative = *q == '-';
        if (*q == '-' || *q == '+') {
            ++q;
        }
        if (isDigit(*q)) {
            int32_t exponent = 0;
            for (; isDigit(*q); ++q) {
                if (exponent < EXPONENT_CAP) {
                    exponent = exponent * 10 + (*q - '0');
                }
            }
            scale += negative ? -exponent : exponent;
            p = q;
        }
    }

    if (digits <= MAX_EXACT_DIGITS) {
        if (mantissa == 0) {
            *end = p;
            return 0.0;
        }
        if (scale >= -MAX_EXACT_POWER && scale <= MAX_EXACT_POWER) {
            const double exact = static_cast<double>(mantissa);
            *end = p;
            return scale < 0 ? exact / EXACT_POWERS_OF_TEN[-scale]
                             : exact * EXACT_POWERS_OF_TEN[scale];
        }
    }

#ifndef _WIN32
    double value = 0.0;
    const std::from_chars_result read = std::from_chars(text, p, value, std::chars_format::general);
    if (read.ec == std::errc() && read.ptr == p) {
        *end = p;
        return value;
    }
#endif
    return readWithStrtod(text, end);
}
