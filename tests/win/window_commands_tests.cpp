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

// Six significant digits as "%.6g" rounds them, written as a plain decimal
// that a field reads as an entry: never an exponent.
const DefaultText DEFAULT_TEXTS[] = {
    {15, L"15"},           {0.5, L"0.5"},
    {1234567, L"1234570"}, {0.0000001, L"0.0000001"},
    {-2.25, L"-2.25"},     {0, L"0"},
    {-0.0, L"0"},          {100000, L"100000"},
    {1000000, L"1000000"}, {3.14159265, L"3.14159"},
    {2.9999999, L"3"},     {0.000012345678, L"0.0000123457"},
};

TEST(ShowDefaultValue, WritesTheValueAsSixSignificantDigits) {
    // An HWND_MESSAGE parent makes a message-only edit control, which needs no display.
    HWND field = CreateWindowExW(0, L"EDIT", L"old", 0, 0, 0, 100, 20, HWND_MESSAGE, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(field, nullptr);
    for (const DefaultText& entry : DEFAULT_TEXTS) {
        // Only the default value changes between cases, and both bounds are NO_BOUND.
        const InputField input = {"x", L"数", nullptr, entry.value, NO_BOUND, NO_BOUND};
        showDefaultValue(field, input);
        // Zeroed, so a failed read shows up as an empty string.
        wchar_t text[64] = {};
        GetWindowTextW(field, text, countOf(text));
        EXPECT_STREQ(text, entry.shown) << entry.value;
    }
    DestroyWindow(field);
}

// Returns the clipboard's Unicode text, or "<not open>" if the clipboard cannot be opened, or an
// empty string if it holds no Unicode text.
std::wstring clipboardText() {
    std::wstring text;
    if (!OpenClipboard(nullptr)) {
        return L"<not open>";
    }
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The text is copied into the wstring before the memory is unlocked.
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

TEST(PutOnClipboard, PutsNameLineBreakAndText) {
    ASSERT_EQ(putOnClipboard(nullptr, L"Varnel", L"累积损失：750 ml\r\n—— 轻度"),
              ClipboardOutcome::Copied);
    // The name comes first, then CR LF, then the text exactly as given.
    EXPECT_EQ(clipboardText(), L"Varnel\r\n累积损失：750 ml\r\n—— 轻度");
}

TEST(PutOnClipboard, ReportsAClipboardHeldElsewhere) {
    // Puts known contents on the clipboard first, so the last check can show they were left alone.
    ASSERT_EQ(putOnClipboard(nullptr, L"old", L"content"), ClipboardOutcome::Copied);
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
        // The result is kept, so the main thread can check after join that the clipboard really
        // was held.
        opened = OpenClipboard(window);
        {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            // Keeps the clipboard open until the main thread sets done.
            changed.wait(lock, [&] { return done; });
        }
        if (opened) {
            CloseClipboard();
        }
        DestroyWindow(window);
    });
    {
        std::unique_lock lock(mutex);
        // The copy is tried only after the holder has signalled. The holder signals even if its
        // open failed, and that case is caught by the check on opened.
        changed.wait(lock, [&] { return held; });
    }
    HWND owner =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // With the clipboard held by another window, the copy gives up and reports Untouched.
    EXPECT_EQ(putOnClipboard(owner, L"Varnel", L"new"), ClipboardOutcome::Untouched);
    DestroyWindow(owner);
    {
        std::lock_guard lock(mutex);
        // done is set under the mutex before notify, so the holder's wait cannot miss it.
        done = true;
    }
    changed.notify_all();
    holder.join();
    EXPECT_TRUE(opened);
    // The holder has closed the clipboard, and the contents put there before the test are
    // unchanged.
    EXPECT_EQ(clipboardText(), L"old\r\ncontent");
}

// The built-in tool's first field with the result box and verdict line
// beside it, showing the result for 15 kg and 5 % or no result. The unit
// tests run without a display, where only message-only windows can be made;
// their notifications reach no procedure of the test, so onInputEdited is
// called as the main window's procedure calls it on EN_CHANGE.
struct EditedForm {
    // Zeroed, so every text buffer starts empty and currentLevel starts at 0.
    MainWindowState state = {};

    EditedForm() {
        state.mainWindow = control(L"STATIC", 0);
        // The built-in tool supplies the first field, whose default value is 15.
        state.tool = &builtInTool();
        state.inputEdits[0] = control(L"EDIT", ES_AUTOHSCROLL);
        state.resultEdit = control(L"EDIT", ES_MULTILINE | ES_READONLY);
        state.verdictLabel = control(L"STATIC", 0);
    }
    ~EditedForm() {
        for (HWND window :
             {state.mainWindow, state.inputEdits[0], state.resultEdit, state.verdictLabel}) {
            DestroyWindow(window);
        }
    }

    static HWND control(const wchar_t* className, DWORD style) {
        return CreateWindowExW(0, className, L"", style, 0, 0, 200, 20, HWND_MESSAGE, nullptr,
                               nullptr, nullptr);
    }

    // Fills the state and the two controls as a finished calculation would, with severity level 1.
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

// Only a person's edit while a result is shown withdraws the result; each of the other three cases
// leaves everything as it was.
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
        ASSERT_NE(state.mainWindow, nullptr);
        ASSERT_NE(state.resultEdit, nullptr);
        ASSERT_NE(state.verdictLabel, nullptr);
        if (c.resultOnShow) {
            form->showResult();
        }
        // The texts and level are saved here so the unchanged cases can compare against them.
        const std::wstring resultBefore = form->text(state.resultEdit);
        const std::wstring verdictBefore = form->text(state.verdictLabel);
        const std::wstring statusBefore = state.statusText;
        const SeverityLevel levelBefore = state.currentLevel;
        // Sets the flag the way the program sets it around its own writes to a field.
        state.writingInputField = c.change == Change::ByProgram;
        onInputEdited(state);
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
            // The last result stays non-empty exactly when one was shown.
            EXPECT_EQ(state.lastResultText[0] != L'\0', c.resultOnShow);
        }
    }
}

// The first edit withdraws the result. After that there is no result left, so a second edit does
// not rewrite the status line.
TEST(InputEdited, ASecondEditChangesNothingMore) {
    auto form = std::make_unique<EditedForm>();
    MainWindowState& state = form->state;
    form->showResult();
    onInputEdited(state);
    ASSERT_STREQ(state.statusText, L"输入已更改，请按 F5 重新计算");
    // Stands in for a status that some other action writes after the edit.
    copyBounded(state.statusText, countOf(state.statusText), L"结果已复制到剪贴板");
    onInputEdited(state);
    EXPECT_STREQ(state.statusText, L"结果已复制到剪贴板");
}

// The field's own procedure, wrapped to see whether each write to it comes
// while the program has marked its own writes.
WNDPROC editProcedure = nullptr;
// Must be set before the field is subclassed, because countWrites reads its flag on every
// WM_SETTEXT.
const MainWindowState* watchedState = nullptr;
int markedWrites = 0;
int unmarkedWrites = 0;

// Counts each WM_SETTEXT by the flag's value at the moment the message arrives, then passes the
// message on to the edit control's own procedure.
LRESULT CALLBACK countWrites(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETTEXT) {
        ++(watchedState->writingInputField ? markedWrites : unmarkedWrites);
    }
    return CallWindowProcW(editProcedure, window, message, wParam, lParam);
}

TEST(PutDefaultValue, WritesTheFieldAsTheProgram) {
    auto form = std::make_unique<EditedForm>();
    MainWindowState& state = form->state;
    ASSERT_NE(state.inputEdits[0], nullptr);
    watchedState = &state;
    markedWrites = 0;
    unmarkedWrites = 0;
    // SetWindowLongPtrW returns the previous procedure, which countWrites forwards to and which is
    // put back at the end.
    editProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
        state.inputEdits[0], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(countWrites)));
    // Writes the built-in first field's default, 15, in exactly one WM_SETTEXT, made while the
    // flag is set.
    putDefaultValue(state, 0);
    EXPECT_EQ(form->text(state.inputEdits[0]), L"15");
    EXPECT_EQ(markedWrites, 1);
    EXPECT_EQ(unmarkedWrites, 0);
    EXPECT_FALSE(state.writingInputField) << "later edits are a person's again";
    // A write from outside is not marked.
    SendMessageW(state.inputEdits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"20"));
    // A write from outside, made with the flag clear, counts as unmarked.
    EXPECT_EQ(unmarkedWrites, 1);
    // The original procedure is put back before the form destroys the field.
    SetWindowLongPtrW(state.inputEdits[0], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(editProcedure));
    // Cleared so that no later test reads this test's state.
    watchedState = nullptr;
}

} // namespace
