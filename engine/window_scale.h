// The one scale of the main window's layout and where the window opens: a
// layout designed in pixels at 96 DPI is multiplied by the monitor's DPI /
// 96, made smaller where the whole framed window would not fit the work area
// (a 1366 x 768 ward monitor with its taskbar), never below MIN_LAYOUT_SCALE.
#pragma once

#include <cstdint>

// A box in client coordinates: its left and top edge, its width and height.
struct Box {
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// A rectangle on the virtual screen by its edges (right and bottom outside),
// as Windows gives a monitor and its work area; may lie at negative
// coordinates on a monitor left of or above the primary one.
struct ScreenRect {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// Below this the window's smallest texts could no longer be read.
inline constexpr double MIN_LAYOUT_SCALE = 0.8;
// The DPI at which the layout is designed.
inline constexpr int32_t DESIGN_DPI = 96;

// What fitWindow needs to know: the monitor the window opens on, its work
// area (the monitor less the taskbar), its DPI, the client size at 96 DPI and
// what the window's frame adds to the client size at that DPI.
struct WindowFitRequest {
    ScreenRect monitor;
    ScreenRect workArea;
    int32_t dpi;
    int32_t clientWidth;
    int32_t clientHeight;
    int32_t frameWidth;
    int32_t frameHeight;
};

// The scale of the layout and the window's outer rectangle on the screen.
struct WindowFit {
    double scale;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

// pixels times scale, rounded to the nearest pixel (halves up).
int32_t scalePixels(int32_t pixels, double scale);

// box times scale, rounded once at each edge so that boxes that touch at 96
// DPI still touch; a box at least one pixel wide or high stays so.
Box scaleBox(const Box& box, double scale);

// The largest scale up to dpi / 96 at which the framed window fits the work
// area, but at least MIN_LAYOUT_SCALE, and the window centred in the work
// area; a window still too big at MIN_LAYOUT_SCALE opens at the work area's
// top left, so that its title bar is on screen. A work area that is empty
// counts as the whole monitor; a DPI below 1 counts as 96.
WindowFit fitWindow(const WindowFitRequest& request);
