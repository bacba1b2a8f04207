#include "ui/monitor.h"

namespace {

// Neither function exists on Windows 7, so both are looked up by name: an
// import of either would keep the program from starting there.
using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
using AdjustWindowRectExForDpiFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
constexpr int MDT_EFFECTIVE_DPI = 0;

// A function of a system DLL by name, null where this Windows lacks it.
template <typename Function> Function systemFunction(const wchar_t* dll, const char* name) {
    HMODULE module = GetModuleHandleW(dll);
    if (!module) {
        // From System32 only; Windows 7 without its loader update refuses
        // the flag, and it has no DLL with these functions anyway.
        module = LoadLibraryExW(dll, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (!module) {
        return nullptr;
    }
    // Through void (*)(), the one function type that converts to any other
    // without a warning.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

int32_t systemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

} // namespace

int32_t monitorDpi(HMONITOR monitor) {
    const auto getDpiForMonitor =
        systemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (getDpiForMonitor && getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) == S_OK &&
        dpiY > 0) {
        return static_cast<int32_t>(dpiY);
    }
    return systemDpi();
}

SIZE frameSize(DWORD style, int32_t dpi) {
    const auto adjustForDpi =
        systemFunction<AdjustWindowRectExForDpiFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
    RECT frame = {0, 0, 0, 0};
    if (!adjustForDpi || !adjustForDpi(&frame, style, FALSE, 0, static_cast<UINT>(dpi))) {
        frame = {0, 0, 0, 0};
        AdjustWindowRect(&frame, style, FALSE);
    }
    return {frame.right - frame.left, frame.bottom - frame.top};
}

WindowFit fitOnMonitor(HMONITOR monitor, int32_t dpi, DWORD style, int32_t clientWidth,
                       int32_t clientHeight) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) {
        info.rcMonitor = {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
        info.rcWork = info.rcMonitor;
    }
    const SIZE frame = frameSize(style, dpi);
    const WindowFitRequest request = {
        {info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right, info.rcMonitor.bottom},
        {info.rcWork.left, info.rcWork.top, info.rcWork.right, info.rcWork.bottom},
        dpi,
        clientWidth,
        clientHeight,
        frame.cx,
        frame.cy};
    return fitWindow(request);
}
