#include "app/uninstall_arguments.h"

namespace {

// The first unit at or after text that is stop or the terminating zero.
const wchar_t* seek(const wchar_t* text, wchar_t stop) {
    while (*text != L'\0' && *text != stop) {
        ++text;
    }
    return text;
}

bool endsWord(wchar_t unit) {
    return unit == L' ' || unit == L'\0';
}

bool startsWith(const wchar_t* text, const wchar_t* prefix) {
    while (*prefix != L'\0') {
        if (*text++ != *prefix++) {
            return false;
        }
    }
    return true;
}

// The first /D= or _?= word of arguments, as the uninstaller finds it, or
// the terminating zero; silent tells whether a whole /S came before it.
const wchar_t* seekFolder(const wchar_t* arguments, bool& silent) {
    silent = false;
    const wchar_t* at = arguments;
    while (*at != L'\0') {
        while (*at == L' ') {
            ++at;
        }
        if (startsWith(at, L"/D=") || startsWith(at, L"_?=")) {
            return at;
        }
        // A quoted word runs to its closing quote; a switch inside one is
        // never whole, since the quote follows it.
        wchar_t stop = L' ';
        if (*at == L'"') {
            stop = L'"';
            ++at;
        }
        if (at[0] == L'/' && at[1] == L'S' && endsWord(at[2])) {
            silent = true;
        }
        at = seek(at, stop);
        if (*at != L'\0') {
            ++at;
        }
    }
    return at;
}

} // namespace

const wchar_t* argumentsAfterProgram(const wchar_t* commandLine) {
    if (commandLine == nullptr) {
        return L"";
    }
    // A quoted path ends at its closing quote, a plain one at the first space;
    // the unit that ends it is skipped, the spaces after it too.
    const wchar_t* at = commandLine;
    wchar_t stop = L' ';
    if (*at == L'"') {
        stop = L'"';
        ++at;
    }
    at = seek(at, stop);
    if (*at != L'\0') {
        ++at;
    }
    while (*at == L' ') {
        ++at;
    }
    return at;
}

bool asksSilent(const wchar_t* arguments) {
    if (arguments == nullptr) {
        return false;
    }
    bool silent = false;
    seekFolder(arguments, silent);
    return silent;
}

int32_t lengthBeforeFolder(const wchar_t* arguments) {
    if (arguments == nullptr) {
        return 0;
    }
    bool silent = false;
    const wchar_t* end = seekFolder(arguments, silent);
    while (end > arguments && end[-1] == L' ') {
        --end;
    }
    return static_cast<int32_t>(end - arguments);
}
