// Readers as strict as the standards: the tests of the record file judge
// what the program writes by them, never by the program's own look at it.
#pragma once

#include <string>
#include <vector>

template <typename Char> using StrictRecord = std::vector<std::basic_string<Char>>;

// RFC 4180 to the letter, but for the line end, which a file stored anew by a
// spreadsheet may have as LF: every record ends in lineEnd, a quoted field is
// followed by a comma or the record's end, an unquoted field holds no double
// quote, CR or LF. False for anything else.
template <typename Char>
bool readStrict(const std::basic_string<Char>& text, std::vector<StrictRecord<Char>>& records,
                const std::basic_string<Char>& lineEnd = {Char('\r'), Char('\n')}) {
    size_t at = 0;
    while (at < text.size()) {
        StrictRecord<Char> record;
        for (;;) {
            std::basic_string<Char> field;
            if (at < text.size() && text[at] == Char('"')) {
                ++at;
                for (;;) {
                    if (at >= text.size()) {
                        return false;
                    }
                    if (text[at] == Char('"')) {
                        if (at + 1 < text.size() && text[at + 1] == Char('"')) {
                            field += Char('"');
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    field += text[at++];
                }
            } else {
                while (at < text.size() && text[at] != Char(',') && text[at] != lineEnd[0]) {
                    if (text[at] == Char('"') || text[at] == Char('\r') || text[at] == Char('\n')) {
                        return false;
                    }
                    field += text[at++];
                }
            }
            record.push_back(field);
            if (at < text.size() && text[at] == Char(',')) {
                ++at;
                continue;
            }
            if (text.compare(at, lineEnd.size(), lineEnd) == 0) {
                at += lineEnd.size();
                break;
            }
            return false;
        }
        records.push_back(record);
    }
    return true;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short.
inline bool isStrictUtf8(const std::string& bytes) {
    size_t at = 0;
    while (at < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[at]);
        if (b < 0x80) {
            ++at;
            continue;
        }
        const size_t length = b >= 0xC2 && b <= 0xDF   ? 2
                              : b >= 0xE0 && b <= 0xEF ? 3
                              : b >= 0xF0 && b <= 0xF4 ? 4
                                                       : 0;
        if (length == 0 || at + length > bytes.size()) {
            return false;
        }
        // The second byte's range rules out overlong forms, surrogates and
        // code points above U+10FFFF.
        const unsigned char low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
        for (size_t i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(bytes[at + i]);
            if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// text with each CR LF as lineEnd, as a spreadsheet that stores a file anew
// with LF ends writes it.
inline std::string withLineEnd(const std::string& text, const std::string& lineEnd) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "\r\n") == 0) {
            out += lineEnd;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Whether torn is what a cut leaves of the record whole: the same fields,
// the last one a start of its whole field, none after it.
template <typename Char>
bool isShortOf(const StrictRecord<Char>& torn, const StrictRecord<Char>& whole) {
    if (torn.empty() || torn.size() > whole.size()) {
        return false;
    }
    for (size_t i = 0; i + 1 < torn.size(); ++i) {
        if (torn[i] != whole[i]) {
            return false;
        }
    }
    return whole[torn.size() - 1].compare(0, torn.back().size(), torn.back()) == 0;
}

// What ends a cell that a crash cut short, as UTF-8: （记录不完整）.
inline const std::string TORN_CELL_MARK_UTF8 =
    "\xEF\xBC\x88\xE8\xAE\xB0\xE5\xBD\x95\xE4\xB8\x8D\xE5\xAE\x8C\xE6\x95\xB4\xEF\xBC\x89";

// Whether torn is what the next save makes of the record whole after a crash
// cut it: the same fields, the last one either whole (the cut fell after it)
// or a start of its whole field with the mark after it, so that no cut field
// reads as a value of its own; none after it.
inline bool isMarkedShortOf(const StrictRecord<char>& torn, const StrictRecord<char>& whole) {
    if (torn.empty() || torn.size() > whole.size()) {
        return false;
    }
    for (size_t i = 0; i + 1 < torn.size(); ++i) {
        if (torn[i] != whole[i]) {
            return false;
        }
    }
    const std::string& last = torn.back();
    const std::string& wholeLast = whole[torn.size() - 1];
    if (last == wholeLast) {
        return true;
    }
    const size_t mark = TORN_CELL_MARK_UTF8.size();
    return last.size() >= mark &&
           last.compare(last.size() - mark, mark, TORN_CELL_MARK_UTF8) == 0 &&
           wholeLast.compare(0, last.size() - mark, last, 0, last.size() - mark) == 0;
}
