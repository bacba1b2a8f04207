// The one record that the main window, its commands and the record file
// share. It lives for the whole process and is zero-filled at start.
#pragma once

#include "engine/tool.h"
#include "engine/window_scale.h"
#include "platform/utf8_output.h"

#include <windows.h>

// Command ids of the five buttons, routed by the window procedure.
constexpr int IDC_CALCULATE = 1001;
constexpr int IDC_SAVE = 1002;
constexpr int IDC_COPY = 1003;
constexpr int IDC_RESET = 1004;
constexpr int IDC_ABOUT = 1005;
// Edit field of input i has id IDC_INPUT_FIRST + i.
constexpr int IDC_INPUT_FIRST = 2000;
constexpr int IDC_RESULT = 3000;

// A control of the window with its place at 96 DPI and the state's field of
// its font (null: none), so that a change of scale can move and re-font it.
struct PlacedControl {
    HWND control;
    Box place;
    HFONT* font;
};

// Every control of a tool's window: label, field and unit per input, the
// verdict line, the result box, the hint, the reference line, five buttons.
constexpr int32_t MAX_WINDOW_CONTROLS = 3 * MAX_TOOL_INPUTS + 9;

// Units of the text that Calculate prepares for Copy and of what Copy puts
// after the tool's name, terminating zero included.
constexpr int32_t CLIPBOARD_TEXT_CAPACITY = 1024;

struct MainWindowState {
    HINSTANCE instance;
    HWND mainWindow;
    const ToolDefinition* tool; // not owned; outlives the window
    SeverityLevel currentLevel; // colours the verdict line
    HWND inputEdits[MAX_TOOL_INPUTS];
    // The control that gets the focus whenever the window is activated (the
    // field last entered, or the one a refusal or "no" sent the person to);
    // null: the window itself.
    HWND focusControl;
    HWND resultEdit;
    HWND verdictLabel;
    HWND hintLabel;
    const wchar_t* uiFace; // UI_FACE or, where Windows lacks it, UI_FACE_WINDOWS_7
    HFONT titleFont;
    HFONT headingFont;
    HFONT labelFont;
    HFONT inputFont;
    HFONT verdictFont;
    HFONT resultFont;
    HFONT buttonFont;
    HFONT smallFont;
    HBRUSH whiteBrush;
    HBRUSH backgroundBrush;
    wchar_t lastResultText[8192]; // empty: no result yet
    wchar_t clipboardText[CLIPBOARD_TEXT_CAPACITY];
    wchar_t statusText[256];
    double inputValues[MAX_TOOL_INPUTS]; // read by the last accepted Calculate
    // True while the program itself writes an input field, whose change is
    // then no person's edit.
    bool writingInputField;
    FileWriter recordWriter; // writes the record file; null: WriteFile
    // The window's layout is the 96-DPI one times layoutScale (1 at 96 DPI
    // on a monitor it fits), chosen for the DPI of the monitor it is on.
    double layoutScale;
    int32_t dpi;
    PlacedControl controls[MAX_WINDOW_CONTROLS];
    int32_t controlCount;
};

// The process-wide window state, defined in main_window.cpp.
extern MainWindowState mainWindowState;
