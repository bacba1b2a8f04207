// Reading one typed input field as a number, and whether a value lies where a
// clinician expects it. An entry is a plain decimal: an optional sign, then
// digits with an optional decimal point ("15", "-2.5", "15.", ".5"), in ASCII
// or full width; blanks around it and before its unit are any Unicode space
// separator (U+0020, U+00A0, U+1680, U+2000 to U+200A, U+202F, U+205F,
// U+3000, as pasted from documents and chat tools) and the invisible
// zero-width space, word joiner and byte-order mark (U+200B, U+2060, U+FEFF)
// that chat tools and web pages leave at a pasted text's ends; blanks alone
// read 0. The forms the C library reads beyond a plain decimal ("0x10",
// "0x1p4", "1e1", "inf", "nan") are refused, and so are a tab, which is no
// blank, and every other invisible control or format character (Unicode
// Cc and Cf, the bidirectional controls among them), which would make the
// field show something other than what is read. After the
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
    Tab,          // a tab anywhere
    // An invisible control or format character before, inside or after the
    // number, or in an entry without digits.
    InvisibleBefore,
    InvisibleInside,
    InvisibleAfter,
    Invisible,
    Empty,      // blank, where 0 is no possible value
    Impossible, // a value beyond the input's possible limits
};

// Reads text, typed for an input of unit (null or empty: none), into *value
// and returns None; otherwise returns the cause and leaves *value alone.
EntryRefusal readEntry(const wchar_t* text, const wchar_t* unit, double* value);

// Reads text as readEntry does for input's unit, and refuses also a value
// beyond input's possible limits: Empty for a blank entry, Impossible for
// any other. Leaves *value alone when it refuses.
EntryRefusal readInputEntry(const InputField& input, const wchar_t* text, double* value);

// Whether value lies within input's possible limits (a NaN limit leaves its
// side open); a NaN value lies within none.
bool isPossible(const InputField& input, double value);

// Whether value lies in input's plausible range, both bounds included; a NaN
// bound leaves that side open, and a NaN value lies outside any bound.
bool isPlausible(const InputField& input, double value);
