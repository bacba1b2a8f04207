// Writing a number back as a person would type it: a plain decimal that reads
// back as exactly the same double, so that a text about a typed value never
// shows a value other than the one that was read.
#pragma once

#include <cstdint>

// Units that hold any finite double in full with its sign and terminating
// zero: at most 309 integer digits, or "0." and at most 324 decimal places.
constexpr int32_t DECIMAL_TEXT_CAPACITY = 330;

// Writes value as the shortest plain decimal that reads back as exactly value
// ("80.00001", "1234567", "0.0000001"; no exponent, -0 as "0"); a non-finite
// value writes "--". A text longer than capacity - 1 units keeps its first
// units (DECIMAL_TEXT_CAPACITY never cuts); a null text or a capacity below 1
// writes nothing.
void formatDecimal(double value, wchar_t* text, int32_t capacity);

// Writes value rounded to digits significant digits (1 to 17), as "%.*g"
// rounds it, then as formatDecimal writes it: 1234567 to six digits is
// "1234570", 0.0000001 is "0.0000001". Digits outside 1 to 17 count as the
// nearer end; the rest as formatDecimal.
void formatRoundedDecimal(double value, int32_t digits, wchar_t* text, int32_t capacity);
