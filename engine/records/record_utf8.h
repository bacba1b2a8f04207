// UTF-8 for the record file: the bytes of a text, the check that a file's
// bytes are UTF-8, and the bytes at a file's end that a cut left of a
// character.
#pragma once

#include <cstdint>

// The bytes of the well-formed UTF-8 sequence that lead opens, 0 when it
// opens none (a continuation byte, an overlong or out-of-range lead).
int32_t utf8SequenceLength(unsigned char lead);

// Where a byte-by-byte check of UTF-8 stands; zero-filled before the first byte.
struct Utf8Check {
    bool notUtf8;   // a byte sequence that UTF-8 does not allow was seen
    uint8_t wanted; // continuation bytes still due
    uint8_t low;    // the next continuation byte's lowest and highest value
    uint8_t high;
};

// Checks the next byte against the well-formed UTF-8 sequences (no overlong
// forms, no surrogates, nothing above U+10FFFF).
void checkUtf8Byte(Utf8Check& check, unsigned char b);

// The last bytes from the last byte that opens a character on, while they
// may still be a character cut short (at most 3); zero-filled: none.
struct CharacterEnd {
    uint8_t bytes[3];
    uint8_t length;
};

// Takes the next byte into end. Returns true when b opens a character, so
// that the caller can note where that character began.
bool followCharacterEnd(CharacterEnd& end, unsigned char b);

// The bytes at the end that open a character the bytes hold too few of
// (a lead byte and the continuation bytes it allows, 1 to 3), 0 when the
// bytes end otherwise.
int32_t cutCharacterBytes(const CharacterEnd& end);

// Appends text as UTF-8 to bytes[at...], a surrogate pair as one character
// and a lone half as U+FFFD. Returns the new end, or -1 when it does not fit
// capacity (bytes past at are then undefined) or at is outside 0..capacity.
// A null text appends nothing.
int32_t appendUtf8(char* bytes, int32_t capacity, int32_t at, const wchar_t* text);
