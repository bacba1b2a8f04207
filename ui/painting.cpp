/*
 * Paints the main window's client area and its owner-drawn buttons from a MainWindowState, scaling
 * each layout box by the state's layoutScale before drawing. paintMainWindow fills from back to
 * front (background, header, panels, bottom bar, status line), so each later fill covers what lies
 * under it. The helpers fillBox, frameBox and drawTextBox create and delete their own brush or pen
 * and select back the font, pen or brush they replaced. The colours of the verdict line and static
 * controls are chosen here too.
 */
#include "ui/painting.h"

#include "engine/path_elision.h"
#include "engine/text.h"
#include "ui/layout.h"
#include "ui/window_texts.h"

#include <initializer_list>

namespace {

// DT_VCENTER takes effect only together with DT_SINGLELINE; each drawTextBox call adds its own
// alignment to these.
const UINT TEXT_FLAGS = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

// A box of the layout at the window's scale.
Box scaled(const MainWindowState& state, const Box& box) {
    return scaleBox(box, state.layoutScale);
}

void paintHeader(const MainWindowState& state, HDC dc) {
    fillBox(dc, scaled(state, HEADER_BAND), HEADER_COLOUR);
    fillBox(dc, scaled(state, ACCENT_STRIPE), ACCENT_COLOUR);
    drawTextBox(dc, scaled(state, TITLE_BOX), state.tool->name, WHITE, state.titleFont, 0);
    wchar_t subtitle[256];
    // A tool without a subtitle still gets the separator, with nothing after it.
    formatBounded(subtitle, countOf(subtitle), L"%ls  ·  %ls", state.tool->category,
                  state.tool->subtitle ? state.tool->subtitle : L"");
    drawTextBox(dc, scaled(state, SUBTITLE_BOX), subtitle, SUBTITLE_COLOUR, state.headingFont, 0);
    wchar_t webAddress[64];
    copyBounded(webAddress, countOf(webAddress), MAKER_WEB_ADDRESS);
    drawTextBox(dc, scaled(state, WEB_ADDRESS_BOX), webAddress, WEB_ADDRESS_COLOUR, state.smallFont,
                DT_RIGHT);
}

void paintPanels(const MainWindowState& state, HDC dc) {
    // Scaled once and shared by both panel outlines.
    const int outline = scalePixels(OUTLINE_WIDTH, state.layoutScale);
    for (const Box& panel : {INPUT_PANEL, RESULT_PANEL}) {
        // The white fill comes before the outline, or it would paint over it.
        fillBox(dc, scaled(state, panel), WHITE);
        frameBox(dc, scaled(state, panel), PANEL_OUTLINE, outline);
    }
    drawTextBox(dc, scaled(state, INPUT_HEADING_BOX), L"输入参数", HEADER_COLOUR, state.headingFont,
                0);
    drawTextBox(dc, scaled(state, RESULT_HEADING_BOX), L"计算结果", HEADER_COLOUR,
                state.headingFont, 0);
    fillBox(dc, scaled(state, INPUT_HEADING_RULE), HEADING_RULE);
    fillBox(dc, scaled(state, RESULT_HEADING_RULE), HEADING_RULE);
}

// The status line whole, or with the middle folders of its path left out
// until it fits its box: the drive and the file name stay in sight.
void paintStatus(const MainWindowState& state, HDC dc) {
    const Box box = scaled(state, STATUS_BOX);
    wchar_t shown[sizeof(MainWindowState::statusText) / sizeof(wchar_t)];
    // GetTextExtentPoint32W measures in the font selected into the context, so the status font is
    // selected before measuring.
    HGDIOBJ previousFont = SelectObject(dc, state.smallFont);
    // Tries every folder kept, then one fewer each pass: with three folders, kept goes 3, 2, 1, 0.
    // If even kept 0 is too wide, the loop ends with that shortest form in shown, and
    // DT_END_ELLIPSIS cuts it when drawn.
    for (int32_t kept = pathFolderCount(state.statusText); kept >= 0; --kept) {
        elidePathFolders(state.statusText, kept, shown, countOf(shown));
        SIZE size = {0, 0};
        GetTextExtentPoint32W(dc, shown, textLength(shown), &size);
        if (size.cx <= box.width) {
            break;
        }
    }
    // drawTextBox selects its own font, so the measuring font is put back first.
    SelectObject(dc, previousFont);
    drawTextBox(dc, box, shown, MUTED_TEXT, state.smallFont, DT_RIGHT);
}

} // namespace

void drawTextBox(HDC dc, const Box& box, const wchar_t* text, COLORREF colour, HFONT font,
                 UINT extraFlags) {
    HGDIOBJ previousFont = SelectObject(dc, font);
    // The text leaves the already filled colour behind it instead of painting its own background.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    RECT rect = {box.x, box.y, box.x + box.width, box.y + box.height};
    DrawTextW(dc, text, -1, &rect, TEXT_FLAGS | extraFlags);
    SelectObject(dc, previousFont);
}

void fillBox(HDC dc, const Box& box, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT rect = {box.x, box.y, box.x + box.width, box.y + box.height};
    FillRect(dc, &rect, brush);
    // FillRect never selects the brush, so it can be deleted straight away.
    DeleteObject(brush);
}

void frameBox(HDC dc, const Box& box, COLORREF colour, int lineWidth) {
    // A wider line stays inside the box, as a one-pixel line does.
    HPEN pen = CreatePen(lineWidth > 1 ? PS_INSIDEFRAME : PS_SOLID, lineWidth, colour);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.x, box.y, box.x + box.width, box.y + box.height);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    // Deleted only once the previous pen is selected back, since a pen still selected into a
    // context should not be deleted.
    DeleteObject(pen);
}

void paintMainWindow(const MainWindowState& state, HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    fillBox(dc, scaled(state, CLIENT_BOX), BACKGROUND_COLOUR);
    paintHeader(state, dc);
    paintPanels(state, dc);
    fillBox(dc, scaled(state, BOTTOM_BAR), BOTTOM_BAR_COLOUR);
    paintStatus(state, dc);
    EndPaint(window, &paint);
}

void drawButton(const MainWindowState& state, const DRAWITEMSTRUCT& item) {
    // Only the Calculate button is drawn as primary; every other owner-drawn button uses the
    // secondary colours.
    const bool primary = item.CtlID == IDC_CALCULATE;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const RECT& rect = item.rcItem;
    const Box box = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    COLORREF fill = primary ? (pressed ? PRIMARY_PRESSED : PRIMARY_FILL)
                            : (pressed ? SECONDARY_PRESSED : SECONDARY_FILL);
    fillBox(item.hDC, box, fill);
    frameBox(item.hDC, box, primary ? PRIMARY_OUTLINE : SECONDARY_OUTLINE,
             scalePixels(OUTLINE_WIDTH, state.layoutScale));

    wchar_t caption[64];
    // The caption is the button's own window text, cut to 63 characters plus its terminator.
    GetWindowTextW(item.hwndItem, caption, countOf(caption));
    HGDIOBJ previousFont = SelectObject(item.hDC, state.buttonFont);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, primary ? WHITE : BODY_TEXT);
    // DrawTextW takes a writable RECT, and rect refers to the system's DRAWITEMSTRUCT, so a copy
    // is passed.
    RECT textBox = rect;
    DrawTextW(item.hDC, caption, -1, &textBox,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(item.hDC, previousFont);
}

COLORREF verdictColour(SeverityLevel level) {
    // A negative level, or one equal to or past the table's count, falls back to entry 0.
    if (level < 0 || level >= countOf(VERDICT_COLOURS)) {
        return VERDICT_COLOURS[0];
    }
    return VERDICT_COLOURS[level];
}

COLORREF staticTextColour(const MainWindowState& state, HWND control) {
    // The verdict label is checked first; any control that is neither it, the result box nor the
    // hint label gets the muted colour.
    if (control == state.verdictLabel) {
        return verdictColour(state.currentLevel);
    }
    if (control == state.resultEdit || control == state.hintLabel) {
        return BODY_TEXT;
    }
    return MUTED_TEXT;
}
