#include "ui/main_window.h"

#include "engine/text.h"
#include "ui/commands.h"
#include "ui/layout.h"
#include "ui/monitor.h"
#include "ui/painting.h"
#include "ui/window_state.h"
#include "ui/window_texts.h"

MainWindowState mainWindowState;

namespace {

const wchar_t WINDOW_CLASS[] = L"TelmMedToolWnd";
// A caption with system menu and minimise box: no sizing border, no maximise.
constexpr DWORD WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int ICON_RESOURCE_ID = 1;

int CALLBACK noteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

// UI_FACE where this Windows has it, else UI_FACE_WINDOWS_7: a missing face
// would be replaced by whatever Windows picks, in other metrics.
const wchar_t* installedUiFace() {
    LOGFONTW wanted = {};
    wanted.lfCharSet = DEFAULT_CHARSET;
    copyBounded(wanted.lfFaceName, countOf(wanted.lfFaceName), UI_FACE);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &wanted, noteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found ? UI_FACE : UI_FACE_WINDOWS_7;
}

// The font at the window's scale, in uiFace where it names UI_FACE.
HFONT makeFont(const FontSpec& font, double scale, const wchar_t* uiFace) {
    const wchar_t* face = font.face == UI_FACE ? uiFace : font.face;
    return CreateFontW(-scalePixels(font.height, scale), 0, 0, 0, font.weight, FALSE, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

// The eight fonts at the window's scale, in the face found at start-up.
void makeFonts(MainWindowState& state) {
    const double scale = state.layoutScale;
    const wchar_t* uiFace = state.uiFace;
    state.titleFont = makeFont(TITLE_FONT, scale, uiFace);
    state.headingFont = makeFont(HEADING_FONT, scale, uiFace);
    state.labelFont = makeFont(LABEL_FONT, scale, uiFace);
    state.inputFont = makeFont(INPUT_FONT, scale, uiFace);
    state.verdictFont = makeFont(VERDICT_FONT, scale, uiFace);
    state.resultFont = makeFont(RESULT_FONT, scale, uiFace);
    state.buttonFont = makeFont(BUTTON_FONT, scale, uiFace);
    state.smallFont = makeFont(SMALL_FONT, scale, uiFace);
}

// The outer size of the window whose client area is the design's at the
// window's scale: with the frame the window has once it stands, since not
// every Windows draws the frame its DPI gives (Windows 10 before 1703 and
// Wine do not scale it); before that, with the frame of its DPI.
SIZE windowSize(const MainWindowState& state) {
    SIZE frame = frameSize(WINDOW_STYLE, state.dpi);
    RECT outer;
    RECT client;
    if (state.mainWindow && !IsIconic(state.mainWindow) &&
        GetWindowRect(state.mainWindow, &outer) && GetClientRect(state.mainWindow, &client) &&
        client.right > 0 && client.bottom > 0) {
        frame = {outer.right - outer.left - client.right, outer.bottom - outer.top - client.bottom};
    }
    return {scalePixels(CLIENT_WIDTH, state.layoutScale) + frame.cx,
            scalePixels(CLIENT_HEIGHT, state.layoutScale) + frame.cy};
}

// One child control at its place at the window's scale; its font, the
// state's field font points to, is set at once unless font is null. Kept in
// controls, so that a change of scale moves it.
HWND makeControl(MainWindowState& state, const wchar_t* className, DWORD exStyle, DWORD style,
                 const Box& place, int id, const wchar_t* text, HFONT* font) {
    const Box scaled = scaleBox(place, state.layoutScale);
    HWND control =
        CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, scaled.x, scaled.y,
                        scaled.width, scaled.height, state.mainWindow,
                        reinterpret_cast<HMENU>(INT_PTR{id}), state.instance, nullptr);
    if (font) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(*font), TRUE);
    }
    if (control && state.controlCount < MAX_WINDOW_CONTROLS) {
        state.controls[state.controlCount++] = {control, place, font};
    }
    return control;
}

// Every control at its place and in its font at the window's current scale.
void placeControls(const MainWindowState& state) {
    for (int32_t i = 0; i < state.controlCount; ++i) {
        const PlacedControl& placed = state.controls[i];
        const Box box = scaleBox(placed.place, state.layoutScale);
        MoveWindow(placed.control, box.x, box.y, box.width, box.height, FALSE);
        if (placed.font) {
            SendMessageW(placed.control, WM_SETFONT, reinterpret_cast<WPARAM>(*placed.font), FALSE);
        }
    }
}

void makeInputRow(MainWindowState& state, int index) {
    const InputField& input = state.tool->inputs[index];
    makeControl(state, L"STATIC", 0, SS_RIGHT, inputRowBox(ROW_LABEL, index), 0, input.label,
                &state.labelFont);
    HWND field =
        makeControl(state, L"EDIT", WS_EX_CLIENTEDGE, ES_AUTOHSCROLL, inputRowBox(ROW_FIELD, index),
                    IDC_INPUT_FIRST + index, L"", &state.inputFont);
    state.inputEdits[index] = field;
    putDefaultValue(state, index);
    if (input.unit && input.unit[0] != L'\0') {
        makeControl(state, L"STATIC", 0, SS_LEFT, inputRowBox(ROW_UNIT, index), 0, input.unit,
                    &state.smallFont);
    }
}

struct ButtonSpec {
    int id;
    Box place;
    const wchar_t* caption;
};

const ButtonSpec BUTTONS[] = {
    {IDC_CALCULATE, CALCULATE_BUTTON_BOX, L"计算 (F5)"},
    {IDC_SAVE, SAVE_BUTTON_BOX, L"保存记录"},
    {IDC_COPY, COPY_BUTTON_BOX, L"复制结果"},
    {IDC_RESET, RESET_BUTTON_BOX, L"清空重填"},
    {IDC_ABOUT, ABOUT_BUTTON_BOX, L"关于"},
};

LRESULT onCreate(MainWindowState& state, HWND window) {
    state.mainWindow = window;
    state.controlCount = 0;
    const ToolDefinition& tool = *state.tool;
    for (int i = 0; i < tool.inputCount; ++i) {
        makeInputRow(state, i);
    }
    state.verdictLabel = makeControl(state, L"STATIC", 0, SS_LEFT, VERDICT_BOX, 0,
                                     VERDICT_PLACEHOLDER, &state.verdictFont);
    state.resultEdit = makeControl(state, L"EDIT", WS_EX_CLIENTEDGE,
                                   WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                                   RESULT_BOX, IDC_RESULT, L"", &state.resultFont);
    state.hintLabel = makeControl(state, L"STATIC", 0, SS_LEFT, HINT_BOX, 0,
                                  tool.hint ? tool.hint : L"", &state.smallFont);
    wchar_t reference[512];
    formatBounded(reference, countOf(reference), L"参考依据：%ls", tool.reference);
    makeControl(state, L"STATIC", 0, SS_LEFT, REFERENCE_BOX, 0, reference, &state.smallFont);
    for (const ButtonSpec& button : BUTTONS) {
        makeControl(state, L"BUTTON", 0, BS_OWNERDRAW, button.place, button.id, button.caption,
                    nullptr);
    }
    copyBounded(state.statusText, countOf(state.statusText), L"就绪：填写参数后按 F5 或点击“计算”");
    return 0;
}

// Both tracking sizes are the window's own size, so it can be neither
// shrunk nor grown, and the clamping that window creation applies to them
// keeps the client area at its design size times the scale on any frame
// metrics.
LRESULT onGetMinMaxInfo(LPARAM lParam) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const SIZE size = windowSize(mainWindowState);
    info->ptMinTrackSize = {size.cx, size.cy};
    info->ptMaxTrackSize = {size.cx, size.cy};
    return 0;
}

// Moved to a monitor of another DPI (or its DPI changed): the whole layout
// at the scale that fits that monitor, in the place Windows suggests.
LRESULT onDpiChanged(MainWindowState& state, HWND window, WPARAM wParam, LPARAM lParam) {
    const RECT& suggested = *reinterpret_cast<const RECT*>(lParam);
    state.dpi = HIWORD(wParam);
    const WindowFit fit = fitOnMonitor(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST),
                                       state.dpi, WINDOW_STYLE, CLIENT_WIDTH, CLIENT_HEIGHT);
    state.layoutScale = fit.scale;
    // The old fonts go once no control uses them any more.
    const HFONT oldFonts[] = {state.titleFont,  state.headingFont, state.labelFont,
                              state.inputFont,  state.verdictFont, state.resultFont,
                              state.buttonFont, state.smallFont};
    makeFonts(state);
    placeControls(state);
    for (HFONT font : oldFonts) {
        DeleteObject(font);
    }
    SetWindowPos(window, nullptr, suggested.left, suggested.top, fit.width, fit.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    // Sized with the old frame's measure (see windowSize); now that the
    // frame is the new DPI's, the client area takes the layout's size.
    const SIZE size = windowSize(state);
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, TRUE);
    return 0;
}

bool isInputField(const MainWindowState& state, int id) {
    return id >= IDC_INPUT_FIRST && id < IDC_INPUT_FIRST + state.tool->inputCount;
}

LRESULT onCommand(MainWindowState& state, HWND window, WPARAM wParam, LPARAM lParam) {
    // A changed input field reports EN_CHANGE, for a person's edit and for
    // the program's own SetWindowTextW alike.
    if (HIWORD(wParam) == EN_CHANGE && isInputField(state, LOWORD(wParam))) {
        onInputEdited(state);
        return 0;
    }
    // The field a person moved into is where the focus returns to.
    if (HIWORD(wParam) == EN_SETFOCUS && isInputField(state, LOWORD(wParam))) {
        state.focusControl = reinterpret_cast<HWND>(lParam);
        return 0;
    }
    // For the buttons the notification code is not looked at: an owner-drawn
    // button sends BN_CLICKED for a click and BN_DOUBLECLICKED for the second
    // press of a double click, and either runs the command.
    switch (LOWORD(wParam)) {
    case IDC_CALCULATE:
        onCalculate(state);
        return 0;
    case IDC_SAVE:
        onSave(state);
        return 0;
    case IDC_COPY:
        onCopyResult(state);
        return 0;
    case IDC_RESET:
        onReset(state);
        return 0;
    case IDC_ABOUT:
        onAbout(state);
        return 0;
    default:
        return DefWindowProcW(window, WM_COMMAND, wParam, lParam);
    }
}

LRESULT onControlColour(const MainWindowState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    if (message == WM_CTLCOLOREDIT) {
        SetTextColor(dc, BODY_TEXT);
        SetBkColor(dc, WHITE);
    } else {
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, staticTextColour(state, reinterpret_cast<HWND>(lParam)));
    }
    return reinterpret_cast<LRESULT>(state.whiteBrush);
}

// When a box ends, its owner is activated at a moment that depends on the
// order of the key presses and of the system's events, before or after the
// command that opened the box has put the focus where it belongs; left to
// the default, the window would then take the focus itself and the keys
// typed next would reach no field. So whenever the window is activated, the
// control that should have the focus gets it back.
LRESULT onActivate(const MainWindowState& state, HWND window, WPARAM wParam, LPARAM lParam) {
    const bool activated = LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE;
    const bool minimised = HIWORD(wParam) != 0;
    if (activated && !minimised && state.focusControl) {
        restoreFocus(state);
        return 0;
    }
    return DefWindowProcW(window, WM_ACTIVATE, wParam, lParam);
}

// Enter and F5 anywhere inside the window calculate. Caught here rather than
// in the window procedure because the key goes to the focused control, and
// dropped so that the field neither beeps nor takes a character.
bool isCalculateKey(const MainWindowState& state, const MSG& message) {
    return message.message == WM_KEYDOWN &&
           (message.wParam == VK_RETURN || message.wParam == VK_F5) &&
           IsChild(state.mainWindow, message.hwnd);
}

// Tab and Shift+Tab anywhere inside the window, the window itself included,
// move between the input fields: the way people move through every form, so
// that "12.5", Tab, "8" gives 12.5 kg and 8 %, not 12.58 kg. Caught here,
// as Enter and F5 are, since the fields are plain controls in a plain
// window, which move nowhere on Tab by themselves.
bool isFieldKey(const MainWindowState& state, const MSG& message) {
    return message.message == WM_KEYDOWN && message.wParam == VK_TAB &&
           state.tool->inputCount > 0 &&
           (message.hwnd == state.mainWindow || IsChild(state.mainWindow, message.hwnd));
}

// Moves to the next input field, or with Shift to the one before, round the
// ends; from anywhere but a field, to the first, or with Shift to the last.
// The field's whole text is selected, so that typing replaces it.
void onFieldKey(MainWindowState& state, const MSG& message) {
    const int count = state.tool->inputCount;
    const bool backwards = GetKeyState(VK_SHIFT) < 0;
    int next = backwards ? count - 1 : 0;
    for (int i = 0; i < count; ++i) {
        if (state.inputEdits[i] == message.hwnd) {
            next = (i + (backwards ? count - 1 : 1)) % count;
        }
    }
    focusInputField(state, next);
}

} // namespace

LRESULT CALLBACK mainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MainWindowState& state = mainWindowState;
    switch (message) {
    case WM_CREATE:
        return onCreate(state, window);
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        paintMainWindow(state, window);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the painting covers the whole client area
    case WM_GETMINMAXINFO:
        return onGetMinMaxInfo(lParam);
    case WM_DRAWITEM:
        drawButton(state, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC:
        return onControlColour(state, message, wParam, lParam);
    case WM_COMMAND:
        return onCommand(state, window, wParam, lParam);
    case WM_ACTIVATE:
        return onActivate(state, window, wParam, lParam);
    case WM_DPICHANGED:
        return onDpiChanged(state, window, wParam, lParam);
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

int runMainWindow(HINSTANCE instance, const ToolDefinition& tool) {
    // The window keeps one field and one value slot per input.
    if (tool.inputCount < 0 || tool.inputCount > MAX_TOOL_INPUTS) {
        return 1;
    }
    MainWindowState& state = mainWindowState;
    state.instance = instance;
    state.tool = &tool;
    state.currentLevel = 0;
    state.lastResultText[0] = L'\0';

    // The window opens where the person is looking: on the monitor under
    // the mouse pointer, at the scale that fits it.
    POINT pointer = {0, 0};
    GetCursorPos(&pointer);
    HMONITOR monitor = MonitorFromPoint(pointer, MONITOR_DEFAULTTOPRIMARY);
    state.dpi = monitorDpi(monitor);
    const WindowFit fit =
        fitOnMonitor(monitor, state.dpi, WINDOW_STYLE, CLIENT_WIDTH, CLIENT_HEIGHT);
    state.layoutScale = fit.scale;
    state.uiFace = installedUiFace();
    makeFonts(state);
    state.whiteBrush = CreateSolidBrush(WHITE);
    state.backgroundBrush = CreateSolidBrush(BACKGROUND_COLOUR);

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ICON_RESOURCE_ID));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = state.backgroundBrush;
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassExW(&windowClass); // a failure shows as CreateWindowExW failing

    HWND window = CreateWindowExW(0, WINDOW_CLASS, tool.name, WINDOW_STYLE, fit.x, fit.y, fit.width,
                                  fit.height, nullptr, nullptr, instance, nullptr);
    if (!window) {
        return 1;
    }
    state.mainWindow = window;
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetFocus(state.inputEdits[0]);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (isCalculateKey(state, message)) {
            onCalculate(state);
            continue;
        }
        // Dropped too, so that no field takes a tab character.
        if (isFieldKey(state, message)) {
            onFieldKey(state, message);
            continue;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
