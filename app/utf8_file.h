// Storing text as UTF-8.
#pragma once

#include "platform/utf8_output.h"

// Creates or empties the file at path and writes text to it as UTF-8 without
// a byte-order mark, however long the text, and flushes it to the disk.
// Returns ERROR_SUCCESS, or the system error when the file cannot be made,
// written whole, flushed or closed; a file left written in part is removed.
// A null path fails; a null text writes an empty file.
DWORD writeUtf8File(const wchar_t* path, const wchar_t* text, FileWriter write = WriteFile);
