// The main window's geometry, fonts and colours, written once for the
// program at 96 DPI: the window creation and the painting place and colour
// everything from here, multiplied by the window's one scale (scaleBox,
// scalePixels). The end-to-end tests do not read them; they hold the window to
// the design's numbers, typed on their own (tests/e2e/window_layout_expected.py).
#pragma once

#include "engine/window_scale.h"

#include <windows.h>

// The client area keeps this size on any frame metrics.
inline constexpr int CLIENT_WIDTH = 1020;
inline constexpr int CLIENT_HEIGHT = 720;
inline constexpr Box CLIENT_BOX = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};

// The header band across the top, with the accent stripe at its left edge.
inline constexpr Box HEADER_BAND = {0, 0, CLIENT_WIDTH, 88};
inline constexpr Box ACCENT_STRIPE = {0, 0, 8, 88};
inline constexpr Box TITLE_BOX = {26, 12, 700, 38};
inline constexpr Box SUBTITLE_BOX = {28, 48, 720, 28};
inline constexpr Box WEB_ADDRESS_BOX = {CLIENT_WIDTH - 240, 8, 214, 26};

// The two white panels, each with its heading and the rule under it.
inline constexpr Box INPUT_PANEL = {20, 96, 440, 552};
inline constexpr Box RESULT_PANEL = {476, 96, 524, 552};
inline constexpr Box INPUT_HEADING_BOX = {36, 104, 300, 30};
inline constexpr Box RESULT_HEADING_BOX = {492, 104, 300, 30};
inline constexpr int OUTLINE_WIDTH = 1; // of the panels and the buttons
inline constexpr Box INPUT_HEADING_RULE = {36, 133, 408, 1};
inline constexpr Box RESULT_HEADING_RULE = {492, 133, 492, 1};

// Input row i: its label, field and unit stand at these boxes moved down by
// FIRST_ROW_Y + ROW_PITCH * i (see inputRowBox).
inline constexpr int FIRST_ROW_Y = 150;
inline constexpr int ROW_PITCH = 34;
inline constexpr Box ROW_LABEL = {24, 1, 184, 22};
inline constexpr Box ROW_FIELD = {216, -4, 152, 27};
inline constexpr Box ROW_UNIT = {374, 0, 78, 22};

constexpr Box inputRowBox(const Box& part, int index) {
    return {part.x, FIRST_ROW_Y + ROW_PITCH * index + part.y, part.width, part.height};
}

// The controls of the result panel.
inline constexpr Box VERDICT_BOX = {492, 142, 492, 46};
inline constexpr Box RESULT_BOX = {492, 196, 492, 232};
inline constexpr Box HINT_BOX = {492, 444, 492, 120};
inline constexpr Box REFERENCE_BOX = {492, 576, 492, 56};

// The bottom bar with the buttons and, at its lower right, the status line.
inline constexpr Box BOTTOM_BAR = {0, 660, CLIENT_WIDTH, 60};
inline constexpr Box STATUS_BOX = {740, 704, 264, 16};
inline constexpr Box CALCULATE_BUTTON_BOX = {20, 668, 152, 40};
inline constexpr Box SAVE_BUTTON_BOX = {184, 668, 132, 40};
inline constexpr Box COPY_BUTTON_BOX = {328, 668, 132, 40};
inline constexpr Box RESET_BUTTON_BOX = {472, 668, 132, 40};
inline constexpr Box ABOUT_BUTTON_BOX = {616, 668, 110, 40};

// Fonts: face, height in pixels and weight.
struct FontSpec {
    const wchar_t* face;
    int height;
    int weight;
};

// The window's face, from Windows 8 on; Windows 7 has only Microsoft YaHei
// (微软雅黑), of the same design and metrics, which the window takes where
// the first is missing (asked once at start).
inline constexpr wchar_t UI_FACE[] = L"Microsoft YaHei UI";
inline constexpr wchar_t UI_FACE_WINDOWS_7[] = L"Microsoft YaHei";
inline constexpr wchar_t RESULT_FACE[] = L"Consolas";
inline constexpr FontSpec TITLE_FONT = {UI_FACE, 27, FW_BOLD};
inline constexpr FontSpec HEADING_FONT = {UI_FACE, 14, FW_NORMAL}; // also the subtitle
inline constexpr FontSpec LABEL_FONT = {UI_FACE, 14, FW_NORMAL};
inline constexpr FontSpec INPUT_FONT = {UI_FACE, 15, FW_NORMAL};
inline constexpr FontSpec VERDICT_FONT = {UI_FACE, 21, FW_BOLD};
inline constexpr FontSpec RESULT_FONT = {RESULT_FACE, 15, FW_NORMAL};
inline constexpr FontSpec BUTTON_FONT = {UI_FACE, 15, FW_NORMAL};
// Units, hint, reference, web address and status line.
inline constexpr FontSpec SMALL_FONT = {UI_FACE, 12, FW_NORMAL};

// Colours.
inline constexpr COLORREF BACKGROUND_COLOUR = RGB(244, 247, 249);
inline constexpr COLORREF HEADER_COLOUR = RGB(0, 108, 150); // also the panel headings
inline constexpr COLORREF ACCENT_COLOUR = RGB(0, 132, 176);
inline constexpr COLORREF WHITE = RGB(255, 255, 255); // panels, title, fields
inline constexpr COLORREF SUBTITLE_COLOUR = RGB(214, 236, 246);
inline constexpr COLORREF WEB_ADDRESS_COLOUR = RGB(190, 220, 235);
inline constexpr COLORREF PANEL_OUTLINE = RGB(218, 226, 232);
inline constexpr COLORREF HEADING_RULE = RGB(228, 234, 238);
inline constexpr COLORREF BOTTOM_BAR_COLOUR = RGB(236, 241, 244);
inline constexpr COLORREF MUTED_TEXT = RGB(120, 132, 142); // status, labels, units, reference
inline constexpr COLORREF BODY_TEXT = RGB(44, 56, 66);     // fields, result, hint, buttons

// The primary button (Calculate) and the secondary ones, idle and pressed.
inline constexpr COLORREF PRIMARY_FILL = RGB(0, 122, 168);
inline constexpr COLORREF PRIMARY_PRESSED = RGB(0, 100, 138);
inline constexpr COLORREF PRIMARY_OUTLINE = RGB(0, 106, 148);
inline constexpr COLORREF SECONDARY_FILL = WHITE;
inline constexpr COLORREF SECONDARY_PRESSED = RGB(226, 234, 240);
inline constexpr COLORREF SECONDARY_OUTLINE = RGB(206, 216, 224);

// The verdict line's colour by level 0 to 3.
inline constexpr COLORREF VERDICT_COLOURS[] = {
    RGB(0, 128, 96),
    RGB(176, 132, 0),
    RGB(214, 108, 0),
    RGB(190, 30, 45),
};
