// Rendering of result values by format code, and the day arithmetic behind
// the "date" code.
#pragma once

#include <cstdint>

// Buffer that formatValue's callers give; it holds any text it produces.
constexpr int32_t VALUE_TEXT_CAPACITY = 128;

// Renders value by a format code (f0 f1 f2 f3 int pct date; null or unknown
// codes give two decimals). Non-finite values, and numbers or days too large
// to print, render as "--".
void formatValue(const char* code, double value, wchar_t* output, int32_t capacity);

// Day number (days since 1970-01-01, proleptic Gregorian) of a civil date;
// months and days out of range roll over arithmetically.
int64_t daysFromCivil(int32_t year, int32_t month, int32_t day);

// Writes the civil date of a day number as "YYYY-MM-DD" (more year digits or
// a sign where needed); exact for every 64-bit day number.
void civilFromDays(int64_t dayNumber, wchar_t* output, int32_t capacity);
