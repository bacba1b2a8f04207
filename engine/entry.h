// Reading one typed input field as a number, and whether a value lies where a
// clinician expects it. An entry is a plain decimal: an optional sign, then
// digits with an optional decimal point ("15", "-2.5", "15.", ".5"), in ASCII
// or full width; blanks around it and before its unit are any Unicode space
// separator (U+0020, U+00A0, U+1680, U+2000 to U+200A, U+202F, U+205F,
// U+3000, as pasted from documents and chat tools), and blanks alone read 0.
// The forms the C library reads beyond a plain decimal ("0x10", "0x1p4",
// "1e1", "inf", "nan") are refused, as is a tab, which is no blank. After the
// number only blanks and the input's own unit may follow ("12kg", "12 KG",
// "１２ｋｇ", "12公斤" for kg; "5 ％" for %), since "30斤", "15磅", "3500g" or
// "1O" were meant as something other than the number in front. Refused rather
// than guessed, each with its cause: no plain decimal, text after the number
// that is not the unit, digits after the number ("7,5", "1 5", "15。5"), and
// a text too long to be read whole.
#pragma once

#include "engine/tool_types.h"

#include <cstdint>

// Longest field text that is read, in UTF-16 units; a longer one is refused.
constexpr int32_t MAX_ENTRY_LENGTH = 127;

// Why an entry was not read; None when it was.
enum class EntryRefusal : int32_t {
    None,
    NoNumber,     // no plain decimal, or one in a form of the library's ("1e1")
    NotTheUnit,   // something after the number that is not the input's unit
    SecondNumber, // digits after the number: another number, or a decimal comma
    TooLong,      // more than MAX_ENTRY_LENGTH units
};

// Reads text, typed for an input of unit (null or empty: none), into *value
// and returns None; otherwise returns the cause and leaves *value alone.
EntryRefusal readEntry(const wchar_t* text, const wchar_t* unit, double* value);

// Whether value lies in input's plausible range, both bounds included; a NaN
// bound leaves that side open, and a NaN value lies outside any bound.
bool isPlausible(const InputField& input, double value);
