/*
 * Encodes UTF-16 text as UTF-8 and checks or trims UTF-8 bytes one at a time, so a file can be
 * read through without being held whole. utf8SequenceLength and secondByteRange set which
 * sequences count as well formed: checkUtf8Byte applies them as bytes stream in, and
 * cutCharacterBytes applies them to the end bytes that followCharacterEnd kept.
 */
#include "engine/records/record_utf8.h"

#include "engine/text.h"

#include <type_traits>

namespace {

// The lowest and highest byte allowed after lead: no overlong forms, no
// surrogates, nothing above U+10FFFF.
void secondByteRange(unsigned char lead, uint8_t& low, uint8_t& high) {
    // Example: after E0 the next byte must be A0 to BF, since E0 80 to E0 9F would be overlong;
    // after ED it must be at most 9F, since ED A0 on would encode U+D800 to U+DFFF.
    low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
}

// A unit's value as a number; wchar_t is a signed type on some systems.
uint32_t unitValue(wchar_t unit) {
    return static_cast<std::make_unsigned_t<wchar_t>>(unit);
}

} // namespace

int32_t utf8SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) {
        return 2;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        return 3;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        return 4;
    }
    return 0;
}

void checkUtf8Byte(Utf8Check& check, unsigned char b) {
    // A byte that breaks a sequence sets notUtf8, which nothing here clears, and drops the count
    // of due bytes, so the byte after it is read as a new start.
    if (check.wanted > 0) {
        if (b < check.low || b > check.high) {
            check.notUtf8 = true;
            check.wanted = 0;
            return;
        }
        --check.wanted;
        check.low = 0x80;
        check.high = 0xBF;
        return;
    }
    if (b < 0x80) {
        return;
    }
    const int32_t length = utf8SequenceLength(b);
    if (length == 0) {
        check.notUtf8 = true;
        return;
    }
    check.wanted = static_cast<uint8_t>(length - 1);
    secondByteRange(b, check.low, check.high);
}

bool followCharacterEnd(CharacterEnd& end, unsigned char b) {
    if (b >= 0xC0) {
        end.bytes[0] = b;
        end.length = 1;
        return true;
    }
    // A continuation byte is kept only while one or two bytes are held; a fourth byte, an ASCII
    // byte or a stray continuation byte clears the end.
    if (b >= 0x80 && end.length > 0 && end.length < 3) {
        end.bytes[end.length++] = b;
    } else {
        end.length = 0;
    }
    return false;
}

int32_t cutCharacterBytes(const CharacterEnd& end) {
    // Example: an end of F0 9F 98 holds 3 of the 4 bytes F0 opens, with 9F within 90 to BF, so 3
    // bytes are cut; E2 82 AC is whole and gives 0, as do C0 and F5, which open nothing.
    if (end.length == 0 || utf8SequenceLength(end.bytes[0]) <= end.length) {
        return 0;
    }
    uint8_t low = 0;
    uint8_t high = 0;
    secondByteRange(end.bytes[0], low, high);
    if (end.length > 1 && (end.bytes[1] < low || end.bytes[1] > high)) {
        return 0;
    }
    return end.length;
}

int32_t appendUtf8(char* bytes, int32_t capacity, int32_t at, const wchar_t* text) {
    if (!bytes || at < 0 || at > capacity) {
        return -1;
    }
    for (const wchar_t* c = text; c && *c; ++c) {
        uint32_t code = unitValue(*c);
        if (isHighSurrogate(c[0]) && isLowSurrogate(c[1])) {
            code = 0x10000 + ((code - 0xD800) << 10) + (unitValue(c[1]) - 0xDC00);
            ++c;
        } else if (isHighSurrogate(c[0]) || isLowSurrogate(c[0]) || code > 0x10FFFF) {
            code = 0xFFFD;
        }
        const int32_t length = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
        if (length > capacity - at) {
            return -1;
        }
        // The lead byte carries the length in its high bits, each following
        // byte six bits of the code behind 10.
        const unsigned char leads[] = {0, 0xC0, 0xE0, 0xF0};
        // Example: U+4E2D takes 3 bytes: E0 | 0x4 = E4, then 80 | 0x38 = B8, then 80 | 0x2D = AD.
        bytes[at] = static_cast<char>(leads[length - 1] | (code >> (6 * (length - 1))));
        for (int32_t i = 1; i < length; ++i) {
            bytes[at + i] = static_cast<char>(0x80 | ((code >> (6 * (length - 1 - i))) & 0x3F));
        }
        at += length;
    }
    return at;
}
