#include "ui/painting.h"

#include "engine/text.h"
#include "ui/layout.h"
#include "ui/window_texts.h"

#include <initializer_list>

namespace {

const UINT TEXT_FLAGS = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

void paintHeader(const MainWindowState& state, HDC dc) {
    fillBox(dc, HEADER_BAND, HEADER_COLOUR);
    fillBox(dc, ACCENT_STRIPE, ACCENT_COLOUR);
    drawTextBox(dc, TITLE_BOX, state.tool->name, WHITE, state.titleFont, 0);
    wchar_t subtitle[256];
    formatBounded(subtitle, countOf(subtitle), L"%ls  ·  %ls", state.tool->category,
                  state.tool->subtitle ? state.tool->subtitle : L"");
    drawTextBox(dc, SUBTITLE_BOX, subtitle, SUBTITLE_COLOUR, state.headingFont, 0);
    wchar_t webAddress[64];
    copyBounded(webAddress, countOf(webAddress), MAKER_WEB_ADDRESS);
    drawTextBox(dc, WEB_ADDRESS_BOX, webAddress, WEB_ADDRESS_COLOUR, state.smallFont, DT_RIGHT);
}

void paintPanels(const MainWindowState& state, HDC dc) {
    for (const Box& panel : {INPUT_PANEL, RESULT_PANEL}) {
        fillBox(dc, panel, WHITE);
        frameBox(dc, panel, PANEL_OUTLINE);
    }
    drawTextBox(dc, INPUT_HEADING_BOX, L"输入参数", HEADER_COLOUR, state.headingFont, 0);
    drawTextBox(dc, RESULT_HEADING_BOX, L"计算结果", HEADER_COLOUR, state.headingFont, 0);
    fillBox(dc, INPUT_HEADING_RULE, HEADING_RULE);
    fillBox(dc, RESULT_HEADING_RULE, HEADING_RULE);
}

} // namespace

void drawTextBox(HDC dc, const Box& box, const wchar_t* text, COLORREF colour, HFONT font,
                 UINT extraFlags) {
    HGDIOBJ previousFont = SelectObject(dc, font);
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
    DeleteObject(brush);
}

void frameBox(HDC dc, const Box& box, COLORREF colour) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, box.x, box.y, box.x + box.width, box.y + box.height);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    DeleteObject(pen);
}

void paintMainWindow(const MainWindowState& state, HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    fillBox(dc, CLIENT_BOX, BACKGROUND_COLOUR);
    paintHeader(state, dc);
    paintPanels(state, dc);
    fillBox(dc, BOTTOM_BAR, BOTTOM_BAR_COLOUR);
    drawTextBox(dc, STATUS_BOX, state.statusText, MUTED_TEXT, state.smallFont, DT_RIGHT);
    EndPaint(window, &paint);
}

void drawButton(const MainWindowState& state, const DRAWITEMSTRUCT& item) {
    const bool primary = item.CtlID == IDC_CALCULATE;
    const bool pressed = (item.itemState & ODS_SELECTED) != 0;
    const RECT& rect = item.rcItem;
    const Box box = {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    COLORREF fill = primary ? (pressed ? PRIMARY_PRESSED : PRIMARY_FILL)
                            : (pressed ? SECONDARY_PRESSED : SECONDARY_FILL);
    fillBox(item.hDC, box, fill);
    frameBox(item.hDC, box, primary ? PRIMARY_OUTLINE : SECONDARY_OUTLINE);

    wchar_t caption[64];
    GetWindowTextW(item.hwndItem, caption, countOf(caption));
    HGDIOBJ previousFont = SelectObject(item.hDC, state.buttonFont);
    SetBkMode(item.hDC, TRANSPARENT);
    SetTextColor(item.hDC, primary ? WHITE : BODY_TEXT);
    RECT textBox = rect;
    DrawTextW(item.hDC, caption, -1, &textBox,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    SelectObject(item.hDC, previousFont);
}

COLORREF verdictColour(SeverityLevel level) {
    if (level < 0 || level >= countOf(VERDICT_COLOURS)) {
        return VERDICT_COLOURS[0];
    }
    return VERDICT_COLOURS[level];
}

COLORREF staticTextColour(const MainWindowState& state, HWND control) {
    if (control == state.verdictLabel) {
        return verdictColour(state.currentLevel);
    }
    if (control == state.resultEdit || control == state.hintLabel) {
        return BODY_TEXT;
    }
    return MUTED_TEXT;
}
