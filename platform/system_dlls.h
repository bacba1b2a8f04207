// The system DLLs that the exes delay-load (user32, gdi32, shell32) come from
// System32 alone, never from a file of the same name beside the exe (a
// Downloads folder, a network share), on every Windows from 7 SP1 on.
#pragma once

// Call first thing at start: restricts the process's default DLL search to
// System32 where Windows can (Windows 7 SP1 only with KB2533623); each
// delay-loaded DLL is loaded by its full System32 path in any case.
void loadSystemDllsFromSystem32Only();
