// telm_driver: looks at and drives the running main window (class
// "TelmMedToolWnd") from a second process of the same Wine session, so that
// end-to-end tests can read what a person sees and answer message boxes.
//
//   telm_driver serve                runs the commands below one after
//                                    another as standard input brings them
//                                    (see serve()), in one process
//   telm_driver windows              the handles of all main windows, one a
//                                    line
//   telm_driver wait-new MS [HANDLE...]
//                                    waits until a visible main window other
//                                    than those is there; prints its handle
//   telm_driver @HANDLE COMMAND ...  a main-window command below for that
//                                    window; without it, for the topmost
//   telm_driver wait [MS]            waits until the main window is visible
//   telm_driver info                 JSON of the main window: title, style,
//                                    window and client rects on screen, focus
//                                    ("main", "none" or the focused control's
//                                    id), children (id, class, text, style,
//                                    x, y, width, height in client coords),
//                                    screen size, work_area (as
//                                    SPI_GETWORKAREA gives it), monitor and
//                                    monitor_work_area (of the window's
//                                    monitor) and dpi (the system's)
//   telm_driver text ID              text of the child control with id ID
//   telm_driver set ID TEXT          sets a control's text by WM_SETTEXT (for
//                                    entries no keyboard can type, like tabs)
//   telm_driver selection ID         the selection of edit control ID as
//                                    "START END" (units from the start)
//   telm_driver pixel X Y [X Y...]   colour at each client point, "RRGGBB"
//   telm_driver count X Y W H RRGGBB number of pixels of exactly that colour
//                                    in the client box {X, Y, X+W, Y+H}
//   telm_driver match-text X Y W H FACE HEIGHT WEIGHT FLAGS INK PAPER TEXT
//                                    draws TEXT as DrawTextW would (one line,
//                                    vertically centred, end ellipsis, FLAGS
//                                    added, font FACE of HEIGHT pixels and
//                                    WEIGHT, colour INK on PAPER, both
//                                    RRGGBB) and prints how many pixels of the
//                                    client box differ from it by more than
//                                    blending noise: 0 when the window shows
//                                    that text there
//   telm_driver match-wrapped X Y W H FACE HEIGHT WEIGHT FLAGS INK PAPER TEXT
//                                    the same for text as a static control
//                                    draws it: wrapped at words, from the top
//   telm_driver match-edit ID FACE HEIGHT WEIGHT INK PAPER
//                                    the first line of edit control ID's text
//                                    drawn in that font and ink from where
//                                    the control puts its first character:
//                                    how many pixels differ (0: that font)
//   telm_driver box TITLE [MS]       waits for the message box with TITLE and
//                                    prints JSON: text, owner_is_main, icon
//                                    ("warning", "information", "other"),
//                                    buttons (how many), rect (screen rect of
//                                    the box), ok, yes, no (screen rects of
//                                    those buttons, empty where missing) and
//                                    default ("ok", "yes", "no" or "none")
//   telm_driver nobox TITLE          succeeds when no box with TITLE is open
//   telm_driver clipboard            Unicode text on the clipboard, exactly
//                                    (CR LF kept); exit code 12 when it holds
//                                    no text
//   telm_driver set-clipboard TEXT   puts TEXT on the clipboard
//   telm_driver hold-clipboard       opens the clipboard as another program
//                                    would, prints "held" and keeps it open
//                                    until its standard input ends
//   telm_driver close                posts WM_CLOSE to the main window
//   telm_driver measure WIDTH FACE HEIGHT WEIGHT FLAGS TEXT
//                                    "W H": the size DrawTextW needs for TEXT
//                                    in that font with FLAGS (DT_ flags;
//                                    DT_WORDBREAK wraps within WIDTH)
//   telm_driver keep-desktop         joins Wine's desktop, prints "kept" and
//                                    stays until its standard input ends (the
//                                    test session's keeper, see conftest.py)
//   telm_driver text-width FACE HEIGHT WEIGHT TEXT
//                                    the width in pixels of TEXT on one line
//                                    in that font
//   telm_driver mouse                the double-click time (ms) and the width
//                                    and height of the double-click
//                                    rectangle, as Windows pairs two clicks
//   telm_driver fail-after-start HOW FILE
//                                    test-only: appends a line to FILE, then
//                                    crashes (HOW "crash") or hangs ("hang"),
//                                    so that a test sees a driver that fails
//                                    after it started reported, and run once
//
// Texts are printed as UTF-8 without a trailing line break (JSON and pixel
// lists end in one). The first line on standard error, "telm_driver: running",
// tells a test that Wine got the driver running: a run that hangs before it
// never started. MS defaults to 10000. The exit codes are the driver's
// own, so that a test can tell them from a run that Wine failed to start:
//   0   success
//   10  the window, box or control is not there (in time), or the action
//       failed; the reason goes to standard error
//   11  bad command line
//   12  the clipboard holds no text
#include "engine/text.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr int EXIT_FAILED = 10;
constexpr int EXIT_USAGE = 11;
constexpr int EXIT_NO_TEXT = 12;

const wchar_t MAIN_CLASS[] = L"TelmMedToolWnd";
const wchar_t MESSAGE_BOX_CLASS[] = L"#32770";
constexpr int MESSAGE_BOX_TEXT_ID = 0xFFFF;
constexpr DWORD DEFAULT_WAIT_MS = 10000;
constexpr DWORD POLL_MS = 50;
constexpr int TEXT_CAPACITY = 16384;

// What the running command prints, kept until it ends: then written to
// standard output and error, or into the reply of the serve loop.
struct Printed {
    std::string out;
    std::string err;
};
Printed printed; // one command runs at a time

void write(const std::string& bytes) {
    printed.out += bytes;
}

void complain(const char* reason) {
    printed.err += reason;
}

// Writes all of bytes to a handle; false when it is closed.
bool writeAll(HANDLE handle, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD written = 0;
        if (!WriteFile(handle, bytes.data() + done, static_cast<DWORD>(bytes.size() - done),
                       &written, nullptr) ||
            written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// Prints at once: for the commands that then wait, with a test reading on.
void writeNow(const std::string& bytes) {
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), bytes);
}

std::string utf8(const std::wstring& text) {
    if (text.empty()) {
        return {};
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

std::string jsonString(const std::wstring& text) {
    std::string out = "\"";
    for (char c : utf8(text)) {
        const auto unit = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (unit < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unit);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string jsonRect(const RECT& rect) {
    char text[96];
    std::snprintf(text, sizeof text, "[%ld, %ld, %ld, %ld]", rect.left, rect.top,
                  rect.right - rect.left, rect.bottom - rect.top);
    return text;
}

std::wstring windowText(HWND window) {
    std::wstring text(TEXT_CAPACITY, L'\0');
    const auto length =
        SendMessageW(window, WM_GETTEXT, TEXT_CAPACITY, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<size_t>(length));
    return text;
}

std::wstring className(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, countOf(name));
    return name;
}

int number(const wchar_t* text) {
    return static_cast<int>(std::wcstol(text, nullptr, 10));
}

DWORD waitTime(int argc, wchar_t** argv, int index) {
    return argc > index ? static_cast<DWORD>(std::wcstoul(argv[index], nullptr, 10))
                        : DEFAULT_WAIT_MS;
}

BOOL CALLBACK pickVisibleMain(HWND window, LPARAM found) {
    if (className(window) == MAIN_CLASS && IsWindowVisible(window)) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

// The visible main window; one still being made or destroyed is passed over.
HWND findMainWindow() {
    HWND found = nullptr;
    EnumWindows(pickVisibleMain, reinterpret_cast<LPARAM>(&found));
    return found;
}

HWND waitForMainWindow(DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (HWND window = findMainWindow()) {
            return window;
        }
        if (GetTickCount64() >= end) {
            return nullptr;
        }
        Sleep(POLL_MS);
    }
}

// Every main window, shown or not, as "HANDLE\n" lines.
BOOL CALLBACK listMain(HWND window, LPARAM list) {
    if (className(window) == MAIN_CLASS) {
        *reinterpret_cast<std::string*>(list) +=
            std::to_string(reinterpret_cast<uintptr_t>(window)) + "\n";
    }
    return TRUE;
}

std::wstring handleText(HWND window) {
    return std::to_wstring(reinterpret_cast<uintptr_t>(window));
}

HWND handleFrom(const wchar_t* text) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoull(text, nullptr, 10)));
}

struct NewWindowSearch {
    const wchar_t* const* known;
    int knownCount;
    HWND found;
};

BOOL CALLBACK pickNewVisibleMain(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<NewWindowSearch*>(context);
    if (className(window) != MAIN_CLASS || !IsWindowVisible(window)) {
        return TRUE;
    }
    for (int i = 0; i < search->knownCount; ++i) {
        if (handleText(window) == search->known[i]) {
            return TRUE;
        }
    }
    search->found = window;
    return FALSE;
}

// Waits until a visible main window not among the known handles is there;
// prints its handle.
int waitForNewWindow(DWORD timeoutMs, const wchar_t* const* known, int knownCount) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        NewWindowSearch search = {known, knownCount, nullptr};
        EnumWindows(pickNewVisibleMain, reinterpret_cast<LPARAM>(&search));
        if (search.found) {
            write(std::to_string(reinterpret_cast<uintptr_t>(search.found)) + "\n");
            return 0;
        }
        if (GetTickCount64() >= end) {
            complain("no new main window\n");
            return EXIT_FAILED;
        }
        Sleep(POLL_MS);
    }
}

HWND waitForBox(const wchar_t* title, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        HWND box = FindWindowW(MESSAGE_BOX_CLASS, title);
        if (box && IsWindowVisible(box)) {
            return box;
        }
        if (GetTickCount64() >= end) {
            return nullptr;
        }
        Sleep(POLL_MS);
    }
}

std::string focusOf(HWND mainWindow) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(mainWindow, nullptr), &info) ||
        !info.hwndFocus) {
        return "\"none\"";
    }
    if (info.hwndFocus == mainWindow) {
        return "\"main\"";
    }
    char id[32];
    std::snprintf(id, sizeof id, "\"%d\"", GetDlgCtrlID(info.hwndFocus));
    return id;
}

struct ChildList {
    HWND parent;
    std::string json;
};

BOOL CALLBACK describeChild(HWND child, LPARAM context) {
    auto* list = reinterpret_cast<ChildList*>(context);
    if (GetParent(child) != list->parent) {
        return TRUE;
    }
    RECT rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, list->parent, reinterpret_cast<POINT*>(&rect), 2);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "\"id\": %d, \"style\": %lu, ", GetDlgCtrlID(child),
                  static_cast<unsigned long>(GetWindowLongW(child, GWL_STYLE)));
    if (!list->json.empty()) {
        list->json += ",\n  ";
    }
    list->json += std::string("{") + numbers + "\"class\": " + jsonString(className(child)) +
                  ", \"text\": " + jsonString(windowText(child)) + ", \"rect\": " + jsonRect(rect) +
                  "}";
    return TRUE;
}

int info(HWND window) {
    RECT windowRect;
    GetWindowRect(window, &windowRect);
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ChildList children = {window, {}};
    EnumChildWindows(window, describeChild, reinterpret_cast<LPARAM>(&children));
    char style[96];
    std::snprintf(style, sizeof style, "\"style\": %lu, \"ex_style\": %lu",
                  static_cast<unsigned long>(GetWindowLongW(window, GWL_STYLE)),
                  static_cast<unsigned long>(GetWindowLongW(window, GWL_EXSTYLE)));
    RECT workArea = {};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &workArea, 0);
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    write("{\"title\": " + jsonString(windowText(window)) +
          ",\n \"class\": " + jsonString(className(window)) + ",\n " + style +
          ",\n \"window\": " + jsonRect(windowRect) + ",\n \"client\": " + jsonRect(client) +
          ",\n \"screen\": [" + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + ", " +
          std::to_string(GetSystemMetrics(SM_CYSCREEN)) + "],\n \"work_area\": " +
          jsonRect(workArea) + ",\n \"monitor\": " + jsonRect(monitor.rcMonitor) +
          ",\n \"monitor_work_area\": " + jsonRect(monitor.rcWork) + ",\n \"dpi\": " +
          std::to_string(dpi) + ",\n \"iconic\": " + (IsIconic(window) ? "true" : "false") +
          ",\n \"focus\": " + focusOf(window) + ",\n \"children\": [\n  " + children.json + "]}\n");
    return 0;
}

int pixels(HWND window, int argc, wchar_t** argv) {
    if (argc < 4 || argc % 2 != 0) {
        return EXIT_USAGE;
    }
    HDC dc = GetDC(window);
    std::string out;
    for (int i = 2; i + 1 < argc; i += 2) {
        const COLORREF colour = GetPixel(dc, number(argv[i]), number(argv[i + 1]));
        char text[16];
        std::snprintf(text, sizeof text, "%02X%02X%02X\n", GetRValue(colour), GetGValue(colour),
                      GetBValue(colour));
        out += text;
    }
    ReleaseDC(window, dc);
    write(out);
    return 0;
}

int usage() {
    complain("usage: telm_driver "
             "serve|windows|wait-new|wait|info|text|set|selection|pixel|count|match-text|"
             "match-wrapped|match-edit|text-width|box|"
             "nobox|clipboard|set-clipboard|hold-clipboard|close|keep-desktop|mouse ...\n");
    return EXIT_USAGE;
}

// A colour written as six hex digits RRGGBB.
COLORREF colourArgument(const wchar_t* text) {
    const unsigned long rrggbb = std::wcstoul(text, nullptr, 16);
    return RGB((rrggbb >> 16) & 0xFF, (rrggbb >> 8) & 0xFF, rrggbb & 0xFF);
}

// A top-down 32-bit bitmap of width x height whose pixels can be read.
struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    const DWORD* pixels;
};

Canvas makeCanvas(int width, int height) {
    BITMAPINFO format = {};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = width;
    format.bmiHeader.biHeight = -height;
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    Canvas canvas = {};
    canvas.dc = CreateCompatibleDC(nullptr);
    canvas.bitmap = CreateDIBSection(canvas.dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
    canvas.previous = SelectObject(canvas.dc, canvas.bitmap);
    canvas.pixels = static_cast<const DWORD*>(bits);
    return canvas;
}

void freeCanvas(Canvas& canvas) {
    SelectObject(canvas.dc, canvas.previous);
    DeleteObject(canvas.bitmap);
    DeleteDC(canvas.dc);
}

// The client box {x, y, x+width, y+height} of window as the screen shows it.
Canvas grab(HWND window, int x, int y, int width, int height) {
    Canvas canvas = makeCanvas(width, height);
    HDC dc = GetDC(window);
    BitBlt(canvas.dc, 0, 0, width, height, dc, x, y, SRCCOPY);
    ReleaseDC(window, dc);
    GdiFlush();
    return canvas;
}

int countColour(HWND window, int argc, wchar_t** argv) {
    if (argc < 7) {
        return usage();
    }
    const int width = number(argv[4]);
    const int height = number(argv[5]);
    const COLORREF wanted = colourArgument(argv[6]);
    const DWORD wantedPixel =
        (GetRValue(wanted) << 16) | (GetGValue(wanted) << 8) | GetBValue(wanted);
    Canvas screen = grab(window, number(argv[2]), number(argv[3]), width, height);
    long count = 0;
    for (int i = 0; i < width * height; ++i) {
        count += (screen.pixels[i] & 0xFFFFFF) == wantedPixel;
    }
    freeCanvas(screen);
    write(std::to_string(count) + "\n");
    return 0;
}

// The kind of icon a message box shows, from the colours of its icon control:
// the warning icon is mostly yellow, the information icon mostly blue.
std::string iconKind(HWND box) {
    HWND icon = nullptr;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
            icon = child;
        }
    }
    if (!icon) {
        return "none";
    }
    RECT rect;
    GetWindowRect(icon, &rect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&rect), 2);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    Canvas screen = grab(box, rect.left, rect.top, width, height);
    int yellow = 0;
    int blue = 0;
    for (int i = 0; i < width * height; ++i) {
        const int red = (screen.pixels[i] >> 16) & 0xFF;
        const int green = (screen.pixels[i] >> 8) & 0xFF;
        const int blueValue = screen.pixels[i] & 0xFF;
        if (red > 200 && green > 80 && blueValue < 100) {
            ++yellow;
        } else if (blueValue > 150 && red < 120 && blueValue > green) {
            ++blue;
        }
    }
    freeCanvas(screen);
    if (yellow > 20 && yellow > blue) {
        return "warning";
    }
    if (blue > 20 && blue > yellow) {
        return "information";
    }
    return "other";
}

// The screen rect of the box's button with id, or an empty rect.
RECT buttonRect(HWND box, int id) {
    RECT rect = {};
    if (HWND button = GetDlgItem(box, id)) {
        GetWindowRect(button, &rect);
    }
    return rect;
}

// Which button Enter presses in the box: the one drawn as the default
// push button.
const char* defaultButton(HWND box) {
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (className(child) != L"Button" ||
            (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_DEFPUSHBUTTON) {
            continue;
        }
        switch (GetDlgCtrlID(child)) {
        case IDOK:
            return "ok";
        case IDYES:
            return "yes";
        case IDNO:
            return "no";
        default:
            return "other";
        }
    }
    return "none";
}

// The icon as the box comes to show it: a box is found once it is visible,
// which may be before it has painted, so the icon is looked at until it is
// one that is known or the deadline has passed.
std::string shownIconKind(HWND box, ULONGLONG deadline) {
    RedrawWindow(box, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    for (;;) {
        const std::string kind = iconKind(box);
        if (kind != "other" || GetTickCount64() >= deadline) {
            return kind;
        }
        Sleep(POLL_MS);
    }
}

int describeBox(HWND box, ULONGLONG deadline) {
    RECT boxRect;
    GetWindowRect(box, &boxRect);
    HWND text = GetDlgItem(box, MESSAGE_BOX_TEXT_ID);
    HWND owner = GetWindow(box, GW_OWNER);
    const bool ownedByMain = owner && className(owner) == MAIN_CLASS;
    int buttons = 0;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (className(child) == L"Button" && IsWindowVisible(child)) {
            ++buttons;
        }
    }
    write("{\"text\": " + jsonString(text ? windowText(text) : L"") +
          ", \"owner_is_main\": " + (ownedByMain ? "true" : "false") + ", \"icon\": \"" +
          shownIconKind(box, deadline) + "\", \"buttons\": " + std::to_string(buttons) +
          ", \"rect\": " + jsonRect(boxRect) + ", \"ok\": " + jsonRect(buttonRect(box, IDOK)) +
          ", \"yes\": " + jsonRect(buttonRect(box, IDYES)) + ", \"no\": " +
          jsonRect(buttonRect(box, IDNO)) + ", \"default\": \"" + defaultButton(box) + "\"}\n");
    return 0;
}

// Glyph edges blended onto the window and onto a bitmap differ by a level or
// two, and the hairline rule under a panel heading by 27 from white; a
// different text differs by far more, in dozens of pixels.
constexpr int EDGE_TOLERANCE = 32;

bool closeColours(DWORD first, DWORD second) {
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = static_cast<int>((first >> shift) & 0xFF);
        const int b = static_cast<int>((second >> shift) & 0xFF);
        if (std::abs(a - b) > EDGE_TOLERANCE) {
            return false;
        }
    }
    return true;
}

HFONT makeFont(const wchar_t* face, int height, int weight) {
    return CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                       DEFAULT_PITCH | FF_DONTCARE, face);
}

// How many pixels of the client box {x, y, x+width, y+height} differ from
// expected by more than blending noise.
long differingPixels(HWND window, int x, int y, const Canvas& expected, int width, int height) {
    Canvas screen = grab(window, x, y, width, height);
    long differing = 0;
    for (int i = 0; i < width * height; ++i) {
        differing += !closeColours(screen.pixels[i], expected.pixels[i]);
    }
    freeCanvas(screen);
    return differing;
}

// match-text and match-wrapped: TEXT drawn by DrawTextW with baseFlags and
// FLAGS in the box, compared with the screen.
int matchText(HWND window, int argc, wchar_t** argv, UINT baseFlags) {
    if (argc < 13) {
        return usage();
    }
    const int width = number(argv[4]);
    const int height = number(argv[5]);
    Canvas expected = makeCanvas(width, height);
    HBRUSH paper = CreateSolidBrush(colourArgument(argv[11]));
    RECT box = {0, 0, width, height};
    FillRect(expected.dc, &box, paper);
    DeleteObject(paper);
    HFONT font = makeFont(argv[6], number(argv[7]), number(argv[8]));
    HGDIOBJ previousFont = SelectObject(expected.dc, font);
    SetBkMode(expected.dc, TRANSPARENT);
    SetTextColor(expected.dc, colourArgument(argv[10]));
    DrawTextW(expected.dc, argv[12], -1, &box, baseFlags | static_cast<UINT>(number(argv[9])));
    SelectObject(expected.dc, previousFont);
    DeleteObject(font);
    GdiFlush();
    const long differing =
        differingPixels(window, number(argv[2]), number(argv[3]), expected, width, height);
    freeCanvas(expected);
    write(std::to_string(differing) + "\n");
    return 0;
}

// measure: the extent of TEXT in a font, as DrawTextW's DT_CALCRECT gives it.
int measureText(int argc, wchar_t** argv) {
    if (argc < 8) {
        return usage();
    }
    Canvas canvas = makeCanvas(1, 1);
    HFONT font = makeFont(argv[3], number(argv[4]), number(argv[5]));
    HGDIOBJ previousFont = SelectObject(canvas.dc, font);
    RECT box = {0, 0, number(argv[2]), 0};
    DrawTextW(canvas.dc, argv[7], -1, &box, DT_CALCRECT | static_cast<UINT>(number(argv[6])));
    SelectObject(canvas.dc, previousFont);
    DeleteObject(font);
    freeCanvas(canvas);
    write(std::to_string(box.right - box.left) + " " + std::to_string(box.bottom - box.top) + "\n");
    return 0;
}

// match-edit: the first line of edit control ID's text as the font FACE of
// HEIGHT and WEIGHT writes it in INK on PAPER, from where the control puts
// its first character, compared with the screen.
int matchEdit(HWND window, HWND edit, int argc, wchar_t** argv) {
    if (argc < 8) {
        return usage();
    }
    std::wstring text = windowText(edit);
    text = text.substr(0, text.find_first_of(L"\r\n"));
    const auto origin = static_cast<DWORD>(SendMessageW(edit, EM_POSFROMCHAR, 0, 0));
    POINT at = {static_cast<short>(LOWORD(origin)), static_cast<short>(HIWORD(origin))};
    MapWindowPoints(edit, window, &at, 1);
    HFONT font = makeFont(argv[3], number(argv[4]), number(argv[5]));
    Canvas measure = makeCanvas(1, 1);
    HGDIOBJ previousFont = SelectObject(measure.dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(measure.dc, text.c_str(), static_cast<int>(text.size()), &size);
    TEXTMETRICW metrics = {};
    GetTextMetricsW(measure.dc, &metrics);
    SelectObject(measure.dc, previousFont);
    freeCanvas(measure);
    const int width = size.cx > 0 ? size.cx : 1;
    const int height = metrics.tmHeight;
    Canvas expected = makeCanvas(width, height);
    HBRUSH paper = CreateSolidBrush(colourArgument(argv[7]));
    RECT box = {0, 0, width, height};
    FillRect(expected.dc, &box, paper);
    DeleteObject(paper);
    previousFont = SelectObject(expected.dc, font);
    SetBkMode(expected.dc, TRANSPARENT);
    SetTextColor(expected.dc, colourArgument(argv[6]));
    TextOutW(expected.dc, 0, 0, text.c_str(), static_cast<int>(text.size()));
    SelectObject(expected.dc, previousFont);
    DeleteObject(font);
    GdiFlush();
    const long differing = differingPixels(window, at.x, at.y, expected, width, height);
    freeCanvas(expected);
    write(std::to_string(differing) + "\n");
    return 0;
}

// text-width: the width of TEXT on one line in the font FACE of HEIGHT and
// WEIGHT, as the window measures a text before it draws it.
int textWidth(int argc, wchar_t** argv) {
    if (argc < 6) {
        return usage();
    }
    HFONT font = makeFont(argv[2], number(argv[3]), number(argv[4]));
    Canvas measure = makeCanvas(1, 1);
    HGDIOBJ previousFont = SelectObject(measure.dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(measure.dc, argv[5], static_cast<int>(std::wcslen(argv[5])), &size);
    SelectObject(measure.dc, previousFont);
    freeCanvas(measure);
    DeleteObject(font);
    write(std::to_string(size.cx) + "\n");
    return 0;
}

// Another program may hold the clipboard for a moment; try for a second.
bool openClipboard() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (OpenClipboard(nullptr)) {
            return true;
        }
        Sleep(POLL_MS);
    }
    return false;
}

int readClipboard() {
    if (!openClipboard()) {
        return EXIT_FAILED;
    }
    int status = EXIT_NO_TEXT;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* text = static_cast<const wchar_t*>(GlobalLock(data))) {
            const size_t units = GlobalSize(data) / sizeof(wchar_t);
            size_t length = 0;
            while (length < units && text[length] != L'\0') {
                ++length;
            }
            write(utf8(std::wstring(text, length)));
            GlobalUnlock(data);
            status = 0;
        }
    }
    CloseClipboard();
    return status;
}

int writeClipboard(const wchar_t* text) {
    if (!openClipboard()) {
        return EXIT_FAILED;
    }
    EmptyClipboard();
    const size_t bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    bool placed = false;
    if (block) {
        std::memcpy(GlobalLock(block), text, bytes);
        GlobalUnlock(block);
        placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!placed) {
            GlobalFree(block);
        }
    }
    CloseClipboard();
    return placed ? 0 : EXIT_FAILED;
}

// Held until the test lets go, whatever the time the window takes to try.
int holdClipboard() {
    if (!openClipboard()) {
        return EXIT_FAILED;
    }
    writeNow("held\n");
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
    }
    CloseClipboard();
    return 0;
}

// Wine's desktop process ends a moment after its last program has; the next
// two programs started at once (a window and the driver that looks for it)
// then both start a new one, and now and then one of them hangs in that. A
// program that stays on the desktop keeps the one desktop up all session.
int keepDesktop() {
    GetDesktopWindow();
    HWND window = CreateWindowExW(0, L"STATIC", L"telm desktop keeper", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                  nullptr, nullptr, nullptr);
    if (!window) {
        return EXIT_FAILED;
    }
    writeNow("kept\n");
    char buffer[64];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
    }
    DestroyWindow(window);
    return 0;
}

// Leaves a trace of the run in file, then fails the way a broken driver would.
int failAfterStart(const std::wstring& how, const wchar_t* file) {
    if (FILE* trace = _wfopen(file, L"ab")) {
        std::fputs("started\n", trace);
        std::fclose(trace);
    }
    if (how == L"hang") {
        Sleep(INFINITE);
    }
    std::abort();
}

// chosen: the window a "@HANDLE" before the command names, else null for
// the topmost visible one.
int mainWindowCommand(const std::wstring& command, int argc, wchar_t** argv, HWND chosen) {
    HWND window = chosen               ? chosen
                  : command == L"wait" ? waitForMainWindow(waitTime(argc, argv, 2))
                                       : findMainWindow();
    if (chosen && (!IsWindow(chosen) || className(chosen) != MAIN_CLASS)) {
        window = nullptr;
    }
    if (!window) {
        complain("main window not found\n");
        return EXIT_FAILED;
    }
    if (command == L"wait") {
        return 0;
    }
    if (command == L"info") {
        return info(window);
    }
    if (command == L"pixel") {
        return pixels(window, argc, argv);
    }
    if (command == L"count") {
        return countColour(window, argc, argv);
    }
    if (command == L"match-text") {
        return matchText(window, argc, argv, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
    }
    if (command == L"match-wrapped") {
        // As a static control draws its text: wrapped at words, from the top.
        return matchText(window, argc, argv, DT_WORDBREAK | DT_EXPANDTABS);
    }
    if (command == L"close") {
        return PostMessageW(window, WM_CLOSE, 0, 0) ? 0 : EXIT_FAILED;
    }
    if (argc < 3) {
        return usage();
    }
    HWND control = GetDlgItem(window, number(argv[2]));
    if (!control) {
        complain("control not found\n");
        return EXIT_FAILED;
    }
    if (command == L"text") {
        write(utf8(windowText(control)));
        return 0;
    }
    if (command == L"set" && argc >= 4) {
        SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
        return 0;
    }
    if (command == L"match-edit") {
        return matchEdit(window, control, argc, argv);
    }
    if (command == L"selection") {
        const auto selection = static_cast<DWORD>(SendMessageW(control, EM_GETSEL, 0, 0));
        write(std::to_string(LOWORD(selection)) + " " + std::to_string(HIWORD(selection)) + "\n");
        return 0;
    }
    return usage();
}

int runCommand(int argc, wchar_t** argv) {
    HWND chosen = nullptr;
    if (argc >= 3 && argv[1][0] == L'@') {
        chosen = handleFrom(argv[1] + 1);
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    if (argc < 2) {
        return usage();
    }
    const std::wstring command = argv[1];
    if (command == L"box") {
        if (argc < 3) {
            return usage();
        }
        const DWORD waitMs = waitTime(argc, argv, 3);
        const ULONGLONG deadline = GetTickCount64() + waitMs;
        HWND box = waitForBox(argv[2], waitMs);
        if (!box) {
            complain("message box not found\n");
            return EXIT_FAILED;
        }
        return describeBox(box, deadline);
    }
    if (command == L"nobox") {
        return argc >= 3 && !FindWindowW(MESSAGE_BOX_CLASS, argv[2]) ? 0 : EXIT_FAILED;
    }
    if (command == L"mouse") {
        write(std::to_string(GetDoubleClickTime()) + " " +
              std::to_string(GetSystemMetrics(SM_CXDOUBLECLK)) + " " +
              std::to_string(GetSystemMetrics(SM_CYDOUBLECLK)) + "\n");
        return 0;
    }
    if (command == L"fail-after-start") {
        return argc >= 4 ? failAfterStart(argv[2], argv[3]) : usage();
    }
    if (command == L"text-width") {
        return textWidth(argc, argv);
    }
    if (command == L"clipboard") {
        return readClipboard();
    }
    if (command == L"set-clipboard") {
        return argc >= 3 ? writeClipboard(argv[2]) : usage();
    }
    if (command == L"measure") {
        return measureText(argc, argv);
    }
    if (command == L"keep-desktop") {
        return keepDesktop();
    }
    if (command == L"hold-clipboard") {
        return holdClipboard();
    }
    if (command == L"windows") {
        std::string list;
        EnumWindows(listMain, reinterpret_cast<LPARAM>(&list));
        write(list);
        return 0;
    }
    if (command == L"wait-new") {
        return argc >= 3 ? waitForNewWindow(waitTime(argc, argv, 2), argv + 3, argc - 3) : usage();
    }
    return mainWindowCommand(command, argc, argv, chosen);
}

// Limits of one request of the serve loop.
constexpr size_t MAX_ARGUMENTS = 64;
constexpr size_t MAX_ARGUMENT_BYTES = 1 << 20;
constexpr size_t MAX_NUMBER_DIGITS = 10;

// Reads exactly size bytes; false when the input ends first.
bool readExactly(HANDLE in, char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        DWORD read = 0;
        if (!ReadFile(in, bytes + done, static_cast<DWORD>(size - done), &read, nullptr) ||
            read == 0) {
            return false;
        }
        done += read;
    }
    return true;
}

// Reads a decimal number and its line break; false at the end of the input
// or on anything else.
bool readDecimalLine(HANDLE in, size_t& value) {
    value = 0;
    for (size_t digits = 0; digits <= MAX_NUMBER_DIGITS; ++digits) {
        char c = 0;
        if (!readExactly(in, &c, 1)) {
            return false;
        }
        if (c == '\n') {
            return digits > 0;
        }
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + static_cast<size_t>(c - '0');
    }
    return false;
}

std::wstring wide(const std::string& bytes) {
    if (bytes.empty()) {
        return {};
    }
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring text(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                        size);
    return text;
}

// One request: "COUNT\n", then each argument as "LENGTH\n" and its UTF-8
// bytes. False when the input ends or is not such a request.
bool readRequest(HANDLE in, std::vector<std::wstring>& arguments) {
    size_t count = 0;
    if (!readDecimalLine(in, count) || count > MAX_ARGUMENTS) {
        return false;
    }
    arguments.clear();
    for (size_t i = 0; i < count; ++i) {
        size_t length = 0;
        if (!readDecimalLine(in, length) || length > MAX_ARGUMENT_BYTES) {
            return false;
        }
        std::string bytes(length, '\0');
        if (!readExactly(in, bytes.data(), length)) {
            return false;
        }
        arguments.push_back(wide(bytes));
    }
    return true;
}

// serve: runs one command after another, as read from standard input, so
// that a test session starts one Wine process for all of them rather than
// one per look at the window. Each reply is "EXIT OUT ERR\n" (the exit code,
// the byte counts) followed by the command's output and its complaints. Ends
// when the input does.
int serve() {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    std::vector<std::wstring> arguments;
    while (readRequest(in, arguments)) {
        std::vector<wchar_t*> argv = {const_cast<wchar_t*>(L"telm_driver")};
        for (std::wstring& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        printed = {};
        const int status = runCommand(static_cast<int>(argv.size() - 1), argv.data());
        const std::string header = std::to_string(status) + " " +
                                   std::to_string(printed.out.size()) + " " +
                                   std::to_string(printed.err.size()) + "\n";
        if (!writeAll(out, header + printed.out + printed.err)) {
            return EXIT_FAILED;
        }
    }
    return 0;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
    // The CRT buffers stderr when it is a pipe: without the flush a run that
    // hangs later would look as if it never started.
    std::fputs("telm_driver: running\n", stderr);
    std::fflush(stderr);
    // Places and pixels as the screen has them, at any DPI: a driver that
    // is not DPI-aware would see the window's rectangles scaled to 96 DPI.
    SetProcessDPIAware();
    if (argc == 2 && std::wstring(argv[1]) == L"serve") {
        return serve();
    }
    const int status = runCommand(argc, argv);
    writeAll(GetStdHandle(STD_OUTPUT_HANDLE), printed.out);
    writeAll(GetStdHandle(STD_ERROR_HANDLE), printed.err);
    return status;
}
