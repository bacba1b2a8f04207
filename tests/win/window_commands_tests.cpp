// Showing default values and putting text on the clipboard, as the window's
// rows, Reset and Copy do, and withdrawing a result after an edit.
#include "ui/commands.h"

#include "engine/text.h"
#include "ui/window_texts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <condition_variable>
#include <memory>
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
        const InputField input = {"x", L"数", nullptr, entry.value};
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

// A parent that hands its field's EN_CHANGE to onInputEdited as the main
// window does, with the state it shows kept in its user data.
LRESULT CALLBACK editParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_INPUT_FIRST) {
        auto* state = reinterpret_cast<MainWindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (state) {
            onInputEdited(*state);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The built-in tool's first field with the result box and verdict line
// beside it, showing the result for 15 kg and 5 % or no result.
struct EditedForm {
    MainWindowState state = {};
    HWND parent = nullptr;

    EditedForm() {
        WNDCLASSW parentClass = {};
        parentClass.lpfnWndProc = editParentProc;
        parentClass.lpszClassName = L"TelmEditParent";
        RegisterClassW(&parentClass); // already there for the second form
        parent = CreateWindowExW(0, L"TelmEditParent", L"", WS_POPUP, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        state.mainWindow = parent;
        state.tool = &builtInTool();
        state.inputEdits[0] = child(L"EDIT", ES_AUTOHSCROLL, IDC_INPUT_FIRST);
        state.resultEdit = child(L"EDIT", ES_MULTILINE | ES_READONLY, IDC_RESULT);
        state.verdictLabel = child(L"STATIC", 0, 0);
        putDefaultValue(state, 0);
        SetWindowLongPtrW(parent, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
    }
    ~EditedForm() { DestroyWindow(parent); }

    HWND child(const wchar_t* className, DWORD style, int id) {
        return CreateWindowExW(0, className, L"", WS_CHILD | style, 0, 0, 200, 20, parent,
                               reinterpret_cast<HMENU>(INT_PTR{id}), nullptr, nullptr);
    }

    void showResult() {
        copyBounded(state.lastResultText, countOf(state.lastResultText), L"累积损失：750 ml\r\n");
        copyBounded(state.clipboardText, countOf(state.clipboardText),
                    L"累积损失：750 ml\r\n—— 轻度");
        copyBounded(state.statusText, countOf(state.statusText), L"计算完成  Varnel");
        state.currentLevel = 1;
        SetWindowTextW(state.resultEdit, L"累积损失：750 ml\r\n");
        SetWindowTextW(state.verdictLabel, L"轻度脱水，可口服补液盐观察");
    }

    std::wstring text(HWND control) const {
        wchar_t buffer[256] = {};
        GetWindowTextW(control, buffer, countOf(buffer));
        return buffer;
    }
};

enum class Change { ByPerson, ByProgram };

struct EditCase {
    const char* name;
    bool resultOnShow;
    Change change;
    bool withdrawn;
};

const EditCase EDIT_CASES[] = {
    {"a person's edit of a result", true, Change::ByPerson, true},
    {"the program's own write beside a result", true, Change::ByProgram, false},
    {"a person's edit without a result", false, Change::ByPerson, false},
    {"the program's own write without a result", false, Change::ByProgram, false},
};

TEST(InputEdited, WithdrawsAResultOnlyAfterAPersonsEdit) {
    for (const EditCase& c : EDIT_CASES) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<EditedForm>();
        MainWindowState& state = form->state;
        if (c.resultOnShow) {
            form->showResult();
        }
        const std::wstring resultBefore = form->text(state.resultEdit);
        const std::wstring verdictBefore = form->text(state.verdictLabel);
        const std::wstring statusBefore = state.statusText;
        const SeverityLevel levelBefore = state.currentLevel;
        if (c.change == Change::ByPerson) {
            // A typed key ends in the same EN_CHANGE as a WM_SETTEXT from outside.
            SendMessageW(state.inputEdits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"20"));
            EXPECT_EQ(form->text(state.inputEdits[0]), L"20");
        } else {
            putDefaultValue(state, 0);
            EXPECT_EQ(form->text(state.inputEdits[0]), L"15");
        }
        EXPECT_FALSE(state.writingInputField);
        if (c.withdrawn) {
            EXPECT_EQ(form->text(state.resultEdit), L"");
            EXPECT_EQ(form->text(state.verdictLabel), VERDICT_PLACEHOLDER);
            EXPECT_STREQ(state.lastResultText, L"");
            EXPECT_STREQ(state.clipboardText, L"");
            EXPECT_STREQ(state.statusText, L"输入已更改，请按 F5 重新计算");
            EXPECT_EQ(state.currentLevel, 0);
        } else {
            EXPECT_EQ(form->text(state.resultEdit), resultBefore);
            EXPECT_EQ(form->text(state.verdictLabel), verdictBefore);
            EXPECT_EQ(std::wstring(state.statusText), statusBefore);
            EXPECT_EQ(state.currentLevel, levelBefore);
            EXPECT_EQ(state.lastResultText[0] != L'\0', c.resultOnShow);
        }
    }
}

TEST(InputEdited, ASecondEditChangesNothingMore) {
    auto form = std::make_unique<EditedForm>();
    MainWindowState& state = form->state;
    form->showResult();
    SendMessageW(state.inputEdits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"2"));
    ASSERT_STREQ(state.statusText, L"输入已更改，请按 F5 重新计算");
    copyBounded(state.statusText, countOf(state.statusText), L"结果已复制到剪贴板");
    SendMessageW(state.inputEdits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"20"));
    EXPECT_STREQ(state.statusText, L"结果已复制到剪贴板");
}

} // namespace
