#include "ui/main_window.h"

#include "engine/text.h"
#include "ui/commands.h"
#include "ui/layout.h"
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

// The font of spec, in uiFace where spec names UI_FACE.
HFONT makeFont(const FontSpec& font, const wchar_t* uiFace) {
    const wchar_t* face = font.face == UI_FACE ? uiFace : font.face;
    return CreateFontW(-font.height, 0, 0, 0, font.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

void makeFontsAndBrushes(MainWindowState& state) {
    const wchar_t* uiFace = installedUiFace();
    state.titleFont = makeFont(TITLE_FONT, uiFace);
    state.headingFont = makeFont(HEADING_FONT, uiFace);
    state.labelFont = makeFont(LABEL_FONT, uiFace);
    state.inputFont = makeFont(INPUT_FONT, uiFace);
    state.verdictFont = makeFont(VERDICT_FONT, uiFace);
    state.resultFont = makeFont(RESULT_FONT, uiFace);
    state.buttonFont = makeFont(BUTTON_FONT, uiFace);
    state.smallFont = makeFont(SMALL_FONT, uiFace);
    state.whiteBrush = CreateSolidBrush(WHITE);
    state.backgroundBrush = CreateSolidBrush(BACKGROUND_COLOUR);
}

// The outer size of the window whose client area is CLIENT_WIDTH x
// CLIENT_HEIGHT with this frame, on this system's frame metrics.
SIZE windowSize() {
    RECT frame = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    AdjustWindowRect(&frame, WINDOW_STYLE, FALSE);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

// One child control at its place; its font is set at once when font is given.
HWND makeControl(const MainWindowState& state, const wchar_t* className, DWORD exStyle, DWORD style,
                 const Box& place, int id, const wchar_t* text, HFONT font) {
    HWND control = CreateWindowExW(exStyle, className, text, WS_CHILD | WS_VISIBLE | style, place.x,
                                   place.y, place.width, place.height, state.mainWindow,
                                   reinterpret_cast<HMENU>(INT_PTR{id}), state.instance, nullptr);
    if (font) {
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
    return control;
}

void makeInputRow(MainWindowState& state, int index) {
    const InputField& input = state.tool->inputs[index];
    makeControl(state, L"STATIC", 0, SS_RIGHT, inputRowBox(ROW_LABEL, index), 0, input.label,
                state.labelFont);
    HWND field =
        makeControl(state, L"EDIT", WS_EX_CLIENTEDGE, ES_AUTOHSCROLL, inputRowBox(ROW_FIELD, index),
                    IDC_INPUT_FIRST + index, L"", state.inputFont);
    state.inputEdits[index] = field;
    putDefaultValue(state, index);
    if (input.unit && input.unit[0] != L'\0') {
        makeControl(state, L"STATIC", 0, SS_LEFT, inputRowBox(ROW_UNIT, index), 0, input.unit,
                    state.smallFont);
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
    const ToolDefinition& tool = *state.tool;
    for (int i = 0; i < tool.inputCount; ++i) {
        makeInputRow(state, i);
    }
    state.verdictLabel = makeControl(state, L"STATIC", 0, SS_LEFT, VERDICT_BOX, 0,
                                     VERDICT_PLACEHOLDER, state.verdictFont);
    state.resultEdit = makeControl(state, L"EDIT", WS_EX_CLIENTEDGE,
                                   WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY,
                                   RESULT_BOX, IDC_RESULT, L"", state.resultFont);
    state.hintLabel = makeControl(state, L"STATIC", 0, SS_LEFT, HINT_BOX, 0,
                                  tool.hint ? tool.hint : L"", state.smallFont);
    wchar_t reference[512];
    formatBounded(reference, countOf(reference), L"参考依据：%ls", tool.reference);
    makeControl(state, L"STATIC", 0, SS_LEFT, REFERENCE_BOX, 0, reference, state.smallFont);
    for (const ButtonSpec& button : BUTTONS) {
        makeControl(state, L"BUTTON", 0, BS_OWNERDRAW, button.place, button.id, button.caption,
                    nullptr);
    }
    copyBounded(state.statusText, countOf(state.statusText), L"就绪：填写参数后按 F5 或点击“计算”");
    return 0;
}

// Both tracking sizes are the window's own size, so it can be neither
// shrunk nor grown, and the clamping that window creation applies to them
// keeps the client area at its design size on any frame metrics.
LRESULT onGetMinMaxInfo(LPARAM lParam) {
    auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
    const SIZE size = windowSize();
    info->ptMinTrackSize = {size.cx, size.cy};
    info->ptMaxTrackSize = {size.cx, size.cy};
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
    makeFontsAndBrushes(state);

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = mainWindowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ICON_RESOURCE_ID));
    windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.hbrBackground = state.backgroundBrush;
    windowClass.lpszClassName = WINDOW_CLASS;
    RegisterClassExW(&windowClass); // a failure shows as CreateWindowExW failing

    const SIZE size = windowSize();
    const int x = (GetSystemMetrics(SM_CXSCREEN) - size.cx) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - size.cy) / 2;
    HWND window =
        CreateWindowExW(0, WINDOW_CLASS, tool.name, WINDOW_STYLE, x < 0 ? 0 : x, y < 0 ? 0 : y,
                        size.cx, size.cy, nullptr, nullptr, instance, nullptr);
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
