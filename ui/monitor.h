// The monitor the window opens on, its DPI and the frame's size at a DPI,
// through the functions of Windows 8.1 and 10 where the running Windows has
// them and the system-wide values of Windows 7 where it has not.
#pragma once

#include "engine/window_scale.h"

#include <windows.h>

// The DPI of monitor as the system shows it (GetDpiForMonitor), or the
// system's one DPI where per-monitor DPI does not exist.
int32_t monitorDpi(HMONITOR monitor);

// What a frame of style (no menu, no extended style) adds to the client
// size at dpi.
SIZE frameSize(DWORD style, int32_t dpi);

// The scale and outer rectangle of a window of style whose client is
// clientWidth x clientHeight at 96 DPI, on monitor at dpi (see fitWindow).
WindowFit fitOnMonitor(HMONITOR monitor, int32_t dpi, DWORD style, int32_t clientWidth,
                       int32_t clientHeight);
