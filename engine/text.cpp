/*
 * Implements the bounded UTF-16 text operations: surrogate tests, length, append, copy and a small
 * printf-style formatter. formatBounded walks the format, copying plain units and handing each %
 * conversion to readConversion, which fills a Conversion. Text conversions then go to putText;
 * numeric ones go to putNumber, which rebuilds an 8-bit format with narrowFormat and lets snprintf
 * produce the digits. Every unit passes through put on one Sink, which stops writing once only one
 * slot is left, so formatBounded can always place the terminator at the final length.
 */
#include "engine/text.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <type_traits>

namespace {

// A unit's value as a number; wchar_t is a signed type on some systems.
uint32_t unitValue(wchar_t unit) {
    // Converting through the unsigned type of the same width keeps a negative signed unit from
    // slipping below 0xD800; on a 32-bit signed wchar_t, -1 becomes 0xFFFFFFFF, which lies in
    // neither surrogate range.
    return static_cast<std::make_unsigned_t<wchar_t>>(unit);
}

} // namespace

bool isHighSurrogate(wchar_t unit) {
    return unitValue(unit) >= 0xD800 && unitValue(unit) <= 0xDBFF;
}

bool isLowSurrogate(wchar_t unit) {
    return unitValue(unit) >= 0xDC00 && unitValue(unit) <= 0xDFFF;
}

int32_t textLength(const wchar_t* text) {
    int32_t length = 0;
    if (text) {
        while (text[length] != 0) {
            ++length;
        }
    }
    return length;
}

void appendBounded(wchar_t* buffer, int32_t capacity, const wchar_t* text) {
    if (!buffer || capacity < 1 || !text) {
        return;
    }
    int32_t length = 0;
    // Looks for the existing terminator only within capacity; a buffer with none in range ends
    // with length equal to capacity and is left alone by the next test.
    while (length < capacity && buffer[length] != 0) {
        ++length;
    }
    // Keeps the terminator's slot: with capacity 4 and "ab" present, length 2 passes, only 'c' of
    // "cd" is copied at index 2, and the zero goes at index 3.
    if (length >= capacity - 1) {
        return;
    }
    while (length < capacity - 1 && *text != 0) {
        buffer[length++] = *text++;
    }
    buffer[length] = 0;
}

void copyBounded(wchar_t* buffer, int32_t capacity, const wchar_t* source) {
    if (!buffer || capacity < 1) {
        return;
    }
    // Emptying first makes this a replacement rather than an append, and leaves an empty text when
    // source is null, since appendBounded then returns without writing.
    buffer[0] = 0;
    appendBounded(buffer, capacity, source);
}

namespace {

// Room for one converted number: a fixed-point double prints at most 309
// integer digits, and widths and precisions are capped below the rest.
constexpr int NUMBER_TEXT_CAPACITY = 512;
constexpr int MAX_WIDTH_OR_PRECISION = 160;

// The output being written: position and capacity travel together.
struct Sink {
    wchar_t* buffer;
    int32_t capacity;
    int32_t length;
};

void put(Sink& sink, wchar_t unit) {
    // Drops units once only the terminator's slot is left, so an overlong result is cut silently
    // and formatBounded can still write the zero at length.
    if (sink.length < sink.capacity - 1) {
        sink.buffer[sink.length++] = unit;
    }
}

void putPadding(Sink& sink, int count) {
    for (int i = 0; i < count; ++i) {
        put(sink, L' ');
    }
}

// One %-conversion, as read from the format.
struct Conversion {
    char flags[8];
    int width;      // -1: none
    int precision;  // -1: none
    char length[3]; // "", "h", "hh", "l", "ll", "z"
    wchar_t type;
};

bool isFlag(wchar_t c) {
    return c == L'-' || c == L'+' || c == L' ' || c == L'#' || c == L'0';
}

bool hasFlag(const Conversion& conversion, char flag) {
    for (const char* f = conversion.flags; *f; ++f) {
        if (*f == flag) {
            return true;
        }
    }
    return false;
}

// Reads the digits of a width or precision at cursor and moves past them;
// a value past MAX_WIDTH_OR_PRECISION reads as that bound.
int readWidthOrPrecision(const wchar_t*& cursor) {
    int value = 0;
    while (*cursor >= L'0' && *cursor <= L'9') {
        // Accumulation stops once the bound is reached, so value never exceeds 159 * 10 + 9 and
        // cannot overflow: "1600" reads 1, 16, 160, skips the final 0 and returns 160.
        if (value < MAX_WIDTH_OR_PRECISION) {
            value = value * 10 + (*cursor - L'0');
        }
        ++cursor;
    }
    return value < MAX_WIDTH_OR_PRECISION ? value : MAX_WIDTH_OR_PRECISION;
}

// conversion := flags* width? ("." precision)? length? type
const wchar_t* readConversion(const wchar_t* cursor, Conversion& conversion) {
    int flagCount = 0;
    while (isFlag(*cursor)) {
        // Stores at most seven flags so the eighth slot holds the terminator; further flag
        // characters are skipped but not kept.
        if (flagCount < countOf(conversion.flags) - 1) {
            conversion.flags[flagCount++] = static_cast<char>(*cursor);
        }
        ++cursor;
    }
    conversion.flags[flagCount] = 0;
    conversion.width = (*cursor >= L'0' && *cursor <= L'9') ? readWidthOrPrecision(cursor) : -1;
    conversion.precision = -1;
    if (*cursor == L'.') {
        ++cursor;
        conversion.precision = readWidthOrPrecision(cursor);
    }
    int lengthCount = 0;
    // At most two length letters are taken: "hhh" stores "hh" and leaves the third h as the type,
    // which formatBounded then ignores.
    while ((*cursor == L'h' || *cursor == L'l' || *cursor == L'z') &&
           lengthCount < countOf(conversion.length) - 1) {
        conversion.length[lengthCount++] = static_cast<char>(*cursor++);
    }
    conversion.length[lengthCount] = 0;
    conversion.type = *cursor;
    // A % at the very end of the format leaves type zero and returns the cursor still on the
    // terminator, which ends formatBounded's loop instead of reading past it.
    return *cursor ? cursor + 1 : cursor;
}

bool lengthIs(const Conversion& conversion, const char* length) {
    const char* a = conversion.length;
    while (*a && *a == *length) {
        ++a;
        ++length;
    }
    return *a == *length;
}

// Rebuilds the conversion as an 8-bit format for snprintf.
void narrowFormat(const Conversion& conversion, char* format, int capacity) {
    // Widths and precisions are at most 160, so the pieces stay small: % 1, flags 7, width 3,
    // ".160" 4, length 2 and type 1 make 18 bytes of putNumber's 40.
    char number[16];
    int length = 0;
    auto add = [&](const char* piece) {
        while (*piece && length < capacity - 1) {
            format[length++] = *piece++;
        }
    };
    add("%");
    add(conversion.flags);
    if (conversion.width >= 0) {
        std::snprintf(number, sizeof number, "%d", conversion.width);
        add(number);
    }
    if (conversion.precision >= 0) {
        std::snprintf(number, sizeof number, ".%d", conversion.precision);
        add(number);
    }
    add(conversion.length);
    const char type[2] = {static_cast<char>(conversion.type), 0};
    add(type);
    format[length] = 0;
}

template <typename Unit> void putText(Sink& sink, const Conversion& conversion, const Unit* text) {
    static const Unit NULL_TEXT[] = {'(', 'n', 'u', 'l', 'l', ')', 0};
    if (!text) {
        text = NULL_TEXT;
    }
    int length = 0;
    // Precision limits how many units are taken, so "%.3ls" of "abcdef" prints "abc"; width then
    // pads with spaces on the left, or on the right with the - flag.
    while (text[length] != 0 && (conversion.precision < 0 || length < conversion.precision)) {
        ++length;
    }
    const int padding = conversion.width > length ? conversion.width - length : 0;
    const bool left = hasFlag(conversion, '-');
    if (!left) {
        putPadding(sink, padding);
    }
    for (int i = 0; i < length; ++i) {
        // 8-bit texts here are ASCII keys and codes; each byte is one unit.
        put(sink,
            static_cast<wchar_t>(
                static_cast<std::conditional_t<sizeof(Unit) == 1, unsigned char, Unit>>(text[i])));
    }
    if (left) {
        putPadding(sink, padding);
    }
}

void putNumber(Sink& sink, const Conversion& conversion, va_list& args) {
    char format[40];
    narrowFormat(conversion, format, countOf(format));
    // Holds the longest fixed-point double: one sign, 309 integer digits, a point and 160
    // precision digits make 471 bytes.
    char text[NUMBER_TEXT_CAPACITY];
    text[0] = 0;
    const wchar_t type = conversion.type;
    if (type == L'f' || type == L'F' || type == L'e' || type == L'E' || type == L'g' ||
        type == L'G') {
        // Each length modifier reads its own va_arg type so the read matches what snprintf
        // expects; hh and h fall into the int branch, since such arguments arrive promoted to int.
        std::snprintf(text, sizeof text, format, va_arg(args, double));
    } else if (type == L'd' || type == L'i') {
        if (lengthIs(conversion, "ll")) {
            std::snprintf(text, sizeof text, format, va_arg(args, long long));
        } else if (lengthIs(conversion, "l")) {
            std::snprintf(text, sizeof text, format, va_arg(args, long));
        } else if (lengthIs(conversion, "z")) {
            std::snprintf(text, sizeof text, format, va_arg(args, ptrdiff_t));
        } else {
            std::snprintf(text, sizeof text, format, va_arg(args, int));
        }
    } else {
        if (lengthIs(conversion, "ll")) {
            std::snprintf(text, sizeof text, format, va_arg(args, unsigned long long));
        } else if (lengthIs(conversion, "l")) {
            std::snprintf(text, sizeof text, format, va_arg(args, unsigned long));
        } else if (lengthIs(conversion, "z")) {
            std::snprintf(text, sizeof text, format, va_arg(args, size_t));
        } else {
            std::snprintf(text, sizeof text, format, va_arg(args, unsigned int));
        }
    }
    // Each byte becomes one unit, widened through unsigned char so no byte turns into a negative
    // unit.
    for (const char* c = text; *c; ++c) {
        put(sink, static_cast<wchar_t>(static_cast<unsigned char>(*c)));
    }
}

} // namespace

void formatBounded(wchar_t* buffer, int32_t capacity, const wchar_t* format, ...) {
    if (!buffer || capacity < 1) {
        return;
    }
    Sink sink = {buffer, capacity, 0};
    va_list args;
    va_start(args, format);
    // A null format is treated as empty, which leaves an empty, terminated buffer.
    for (const wchar_t* cursor = format ? format : L""; *cursor;) {
        if (*cursor != L'%') {
            put(sink, *cursor++);
            continue;
        }
        Conversion conversion = {};
        cursor = readConversion(cursor + 1, conversion);
        switch (conversion.type) {
        // %% consumes no argument, and any flags or width between the two signs are ignored.
        case L'%':
            put(sink, L'%');
            break;
        case L'c': {
            // A char argument arrives promoted to int, so it is read as int and narrowed to one
            // unit; putText then applies width and precision to it.
            const wchar_t unit[2] = {static_cast<wchar_t>(va_arg(args, int)), 0};
            putText(sink, conversion, unit);
            break;
        }
        case L's':
            if (lengthIs(conversion, "l")) {
                putText(sink, conversion, va_arg(args, const wchar_t*));
            } else {
                putText(sink, conversion, va_arg(args, const char*));
            }
            break;
        case L'd':
        case L'i':
        case L'u':
        case L'x':
        case L'X':
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
            putNumber(sink, conversion, args);
            break;
        default:
            // An unknown conversion consumes no argument and prints nothing.
            break;
        }
    }
    va_end(args);
    // sink.length never exceeds capacity - 1, so this index is always inside the buffer.
    sink.buffer[sink.length] = 0;
}
