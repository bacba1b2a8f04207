// A long path in a one-line text (the status line's "记录已保存：C:\…") made
// shorter in its middle, so that the drive and the file name stay in sight
// however long the user's name or folders are. The caller measures each
// shortened form in its font and shows the longest that fits.
#pragma once

#include <cstdint>

// The folders between the root and the last name of the path in text: the
// path starts at text's first drive ("C:\") or share ("\\server\share\")
// and runs to the end. 0 for a text without a path or a null text.
int32_t pathFolderCount(const wchar_t* text);

// Writes text with the path's folders but the last keptFolders replaced by
// "…": "记录已保存：C:\…\records\T021.csv" for one folder kept. With
// keptFolders at or above pathFolderCount (or a text without a path) the
// text is written whole; a negative count keeps none. Cut at capacity - 1
// units; a null text writes empty text, a capacity below 1 nothing.
void elidePathFolders(const wchar_t* text, int32_t keptFolders, wchar_t* shortened,
                      int32_t capacity);
