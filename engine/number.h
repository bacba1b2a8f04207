// Reading of the numbers in formulas.
#pragma once

// Reads the number at text exactly as strtod does in the "C" locale: the
// same characters, and bit for bit the same double (overflow to infinity,
// underflow to zero or a subnormal, hexadecimal forms included). Sets *end
// past the last character read, or to text when no number starts there.
// textEnd is the terminating zero of the text that text points into.
double readNumber(const char* text, const char* textEnd, const char** end);
