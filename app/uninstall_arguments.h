// Reading Uninstall.exe's command line the way the uninstaller it starts
// reads it, so that both agree on whether the run is silent.
#pragma once

#include <cstdint>

// The arguments after the program path of a whole command line, as they are
// to be handed on unchanged; a null command line has none (empty text).
const wchar_t* argumentsAfterProgram(const wchar_t* commandLine);

// True when arguments hold the switch /S as an installer built with NSIS
// reads it: its own space-separated word, case as written, not in quotes,
// before any /D= or _?= (which take the rest of the line). Null holds none.
bool asksSilent(const wchar_t* arguments);

// The length in units of arguments before the first /D= or _?= word as
// asksSilent reads them, without the spaces that end it: what is handed on
// ahead of Uninstall.exe's own _?=. Null has none (0).
int32_t lengthBeforeFolder(const wchar_t* arguments);
