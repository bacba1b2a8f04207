/*
 * Maps the 96-DPI layout to screen pixels. fitWindow picks one scale from the DPI, shrinks it
 * until the framed window fits the area and floors it at MIN_LAYOUT_SCALE, then places the window.
 * scalePixels rounds each length and scaleBox each edge at that same scale.
 */
#include "engine/window_scale.h"

#include <algorithm>
#include <cmath>

int32_t scalePixels(int32_t pixels, double scale) {
    // floor(x + 0.5) rounds halves up for negative products too: -2.5 becomes -2, not -3.
    return static_cast<int32_t>(std::floor(pixels * scale + 0.5));
}

Box scaleBox(const Box& box, double scale) {
    const int32_t left = scalePixels(box.x, scale);
    const int32_t top = scalePixels(box.y, scale);
    // Width is the rounded right edge less the rounded left. At 1.25, x 1 and width 1 give left 1
    // and right 3 (2.5 rounds up), so width 2. Boxes touching at 96 DPI share one rounded edge.
    int32_t width = scalePixels(box.x + box.width, scale) - left;
    int32_t height = scalePixels(box.y + box.height, scale) - top;
    // A one-pixel rule must not vanish where its two edges round alike.
    if (box.width > 0 && width < 1) {
        width = 1;
    }
    if (box.height > 0 && height < 1) {
        height = 1;
    }
    return {left, top, width, height};
}

WindowFit fitWindow(const WindowFitRequest& request) {
    const bool emptyWorkArea = request.workArea.right <= request.workArea.left ||
                               request.workArea.bottom <= request.workArea.top;
    const ScreenRect area = emptyWorkArea ? request.monitor : request.workArea;
    const int32_t areaWidth = area.right - area.left;
    const int32_t areaHeight = area.bottom - area.top;
    const int32_t dpi = request.dpi >= 1 ? request.dpi : DESIGN_DPI;

    // Example: 144 DPI gives 1.5. Client height 800, frame 40 and a work area 728 high give (728 -
    // 40) / 800 = 0.86, which wins. A 600-high area would give 0.7, raised to 0.8.
    double scale = static_cast<double>(dpi) / DESIGN_DPI;
    if (request.clientWidth > 0) {
        scale = std::min(scale,
                         static_cast<double>(areaWidth - request.frameWidth) / request.clientWidth);
    }
    if (request.clientHeight > 0) {
        scale = std::min(scale, static_cast<double>(areaHeight - request.frameHeight) /
                                    request.clientHeight);
    }
    scale = std::max(scale, MIN_LAYOUT_SCALE);

    WindowFit fit = {scale, area.left, area.top,
                     scalePixels(request.clientWidth, scale) + request.frameWidth,
                     scalePixels(request.clientHeight, scale) + request.frameHeight};
    // A window too big even at the floor keeps the area's top left from the initializer.
    if (fit.width <= areaWidth && fit.height <= areaHeight) {
        fit.x = area.left + (areaWidth - fit.width) / 2;
        fit.y = area.top + (areaHeight - fit.height) / 2;
    }
    return fit;
}
