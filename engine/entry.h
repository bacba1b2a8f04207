// Reading one typed input field as a number. Full-width digits, full stop,
// plus, minus and the ideographic space read as their ASCII forms; leading
// blanks are skipped and blanks alone read 0; the number is read by wcstod in
// the "C" locale (signs, exponents and hexadecimal forms as it reads them);
// units after the number are ignored ("12kg", "12 公斤" read 12). Refused
// rather than guessed: no finite number ("abc", "nan", "1e999"), a digit
// after the number ("7,5", "1 5", "12kg3", which were meant as something
// else), and a text too long to be read whole.
#pragma once

#include <cstdint>

// Longest field text that is read, in UTF-16 units; a longer one is refused.
constexpr int32_t MAX_ENTRY_LENGTH = 127;

// Reads text into *value and returns true, or returns false leaving *value alone.
bool readEntry(const wchar_t* text, double* value);
