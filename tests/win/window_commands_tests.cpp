// Showing default values and putting text on the clipboard, as the window's
// rows, Reset and Copy do.
#include "ui/commands.h"

#include "engine/text.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace {

struct DefaultText {
    double value;
    const wchar_t* shown;
};

// "%.6g": six significant digits, the exponent form for large and small values.
const DefaultText DEFAULT_TEXTS[] = {
    {15, L"15"},           {0.5, L"0.5"},       {1234567, L"1.23457e+06"},
    {0.0000001, L"1e-07"}, {-2.25, L"-2.25"},   {0, L"0"},
    {100000, L"100000"},   {1000000, L"1e+06"}, {3.14159265, L"3.14159"},
};

TEST(ShowDefaultValue, WritesTheValueAsSixSignificantDigits) {
    HWND field = CreateWindowExW(0, L"EDIT", L"old", 0, 0, 0, 100, 20, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    for (const DefaultText& entry : DEFAULT_TEXTS) {
        const InputField input = {"x", L"数", nullptr, entry.value, NO_BOUND, NO_BOUND};
        showDefaultValue(field, input);
        wchar_t text[64] = {};
        GetWindowTextW(field, text, countOf(text));
        EXPECT_STREQ(text, entry.shown) << entry.value;
    }
    DestroyWindow(field);
}

std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) {
        return L"<not open>";
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(PutOnClipboard, PutsNameLineBreakAndText) {
    ASSERT_TRUE(putOnClipboard(nullptr, L"Varnel", L"累积损失：750 ml\r\n—— 轻度"));
    EXPECT_EQ(clipboardText(), L"Varnel\r\n累积损失：750 ml\r\n—— 轻度");
}

TEST(PutOnClipboard, ReportsAClipboardHeldElsewhere) {
    ASSERT_TRUE(putOnClipboard(nullptr, L"old", L"content"));
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
    bool done = false;
    // Another thread keeps the clipboard open, as another program might.
    bool opened = false;
    std::thread holder([&] {
        // Held for a window of its own: the clipboard counts who holds it by window.
        HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                      nullptr, nullptr);
        opened = OpenClipboard(window);
        {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait(lock, [&] { return done; });
        }
        if (opened) {
            CloseClipboard();
        }
        DestroyWindow(window);
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return held; });
    }
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    EXPECT_FALSE(putOnClipboard(owner, L"Varnel", L"new"));
    DestroyWindow(owner);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(clipboardText(), L"old\r\ncontent");
}

} // namespace
