// Decimal numbers are read by fast_float, which gives the correctly rounded
// double that strtod gives, without exceptions or allocation, and several
// times faster. strtod reads what fast_float is not asked to or cannot:
// hexadecimal forms ("0x10" would read as 0 there) and any text that does not
// start with a digit or "." (strtod also skips white space and takes a "+",
// "inf" and "nan"). Any refusal of fast_float goes to strtod too, so a
// version that reports overflow or underflow as result_out_of_range instead
// of giving infinity or zero still yields strtod's value and end.
#include "engine/number.h"

#include <fast_float/fast_float.h>

#include <cstdlib>
#include <system_error>

namespace {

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

double readNumber(const char* text, const char* textEnd, const char** end) {
    const bool hexadecimal = text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    if (hexadecimal || (!isDigit(text[0]) && text[0] != '.')) {
        return readWithStrtod(text, end);
    }
    double value = 0.0;
    const fast_float::from_chars_result read = fast_float::from_chars(text, textEnd, value);
    if (read.ec != std::errc()) {
        return readWithStrtod(text, end);
    }
    *end = read.ptr;
    return value;
}
