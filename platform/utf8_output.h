// Text leaves the program as UTF-8 through here, for the record file and the
// self-test report alike.
#pragma once

#include <windows.h>

#include <cstdint>

// The one call through which bytes reach a file; WriteFile in the program,
// a failing stand-in in tests.
using FileWriter = BOOL(WINAPI*)(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD written,
                                 LPOVERLAPPED overlapped);

// Writes size bytes to the open file at its file pointer. Returns
// ERROR_SUCCESS when every byte went out, else the system error; a write that
// stays short without an error counts as ERROR_DISK_FULL.
DWORD writeAllBytes(HANDLE file, const char* bytes, DWORD size, FileWriter write = WriteFile);

// Writes text as UTF-8 without a byte-order mark, however long, in pieces
// that never split a surrogate pair; returns as writeAllBytes does. A null
// text writes nothing.
DWORD writeUtf8(HANDLE file, const wchar_t* text, FileWriter write = WriteFile);
