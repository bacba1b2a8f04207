#include "ui/commands.h"

#include "engine/copy_text.h"
#include "engine/decimal_text.h"
#include "engine/entry.h"
#include "engine/entry_messages.h"
#include "engine/text.h"
#include "resources/version.h"
#include "ui/records.h"
#include "ui/window_texts.h"

namespace {

// Field text read per entry; a longer entry is refused before it is read.
constexpr int FIELD_TEXT_CAPACITY = MAX_ENTRY_LENGTH + 1;
// Default values are shown to six significant digits.
constexpr int DEFAULT_DIGITS = 6;
constexpr int ABOUT_TEXT_CAPACITY = 1400;

// Status lines after a calculation, with the tool's name; the second after
// values outside their plausible ranges were confirmed.
constexpr wchar_t CALCULATED_STATUS[] = L"计算完成  %ls";
constexpr wchar_t CONFIRMED_STATUS[] = L"计算完成  %ls（已确认超出常见范围的输入）";
// A question line per input (16 at most) of ordinary length, and the
// question; a longer one is cut.
constexpr int RANGE_QUESTION_CAPACITY = 4200;
// The note after a result from confirmed values: a line per input of
// ordinary length. Room for it is kept in the result text, so a long report
// is cut before the note rather than the note.
constexpr int OVERRIDE_NOTE_CAPACITY = 2048;
constexpr int RESULT_TEXT_CAPACITY = 4096;

// A box's end hands the activation back to the window. But Wine's X11 driver
// without a window manager (as on a thin client or a test display) may
// report the box's taking of the keyboard only after the box has gone (when
// the box is answered by a key typed before it appeared), and then gives the
// focus back to no window of the program, which Windows never does, so the
// keys typed next would reach no field. The reports still due are taken now,
// and the window is made active again if they took the activation away.
void takeBackActivation(const MainWindowState& state) {
    MsgWaitForMultipleObjectsEx(0, nullptr, 0, QS_ALLINPUT, 0);
    if (GetForegroundWindow() != state.mainWindow) {
        SetForegroundWindow(state.mainWindow);
    }
}

// Warns about the entry at index and why it was refused, withdraws any
// result on show (it belongs to no entries that can be calculated), and
// gives the field the focus.
void refuseEntry(MainWindowState& state, int index, EntryRefusal cause) {
    withdrawResult(state);
    wchar_t message[512];
    formatRefusal(*state.tool, index, cause, message, countOf(message));
    MessageBoxW(state.mainWindow, message, REFUSAL_TITLE, MB_OK | MB_ICONWARNING);
    takeBackActivation(state);
    focusInputField(state, index);
}

// What the person said about the values outside their plausible ranges.
enum class RangeAnswer { AllInside, Confirmed, Declined };

// Asks once about the values outside their inputs' plausible ranges, "no"
// being the default. On "no" the first such field gets the focus with its
// whole text selected, ready to be typed over.
RangeAnswer askAboutRanges(MainWindowState& state, const double* values) {
    wchar_t question[RANGE_QUESTION_CAPACITY];
    const int first = formatRangeQuestion(*state.tool, values, question, countOf(question));
    if (first < 0) {
        return RangeAnswer::AllInside;
    }
    const int answer = MessageBoxW(state.mainWindow, question, RANGE_QUESTION_TITLE,
                                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    takeBackActivation(state);
    if (answer == IDYES) {
        return RangeAnswer::Confirmed;
    }
    focusInputField(state, first);
    return RangeAnswer::Declined;
}

void setStatus(MainWindowState& state, const wchar_t* text) {
    copyBounded(state.statusText, countOf(state.statusText), text);
    InvalidateRect(state.mainWindow, nullptr, FALSE);
}

// What a failed Copy left on the clipboard, in the words of its box.
const wchar_t* copyFailureText(ClipboardOutcome outcome) {
    return outcome == ClipboardOutcome::Emptied
               ? L"结果未能复制到剪贴板，剪贴板已被清空。\r\n请稍后再点击“复制结果”。"
               : L"结果未能复制到剪贴板（可能正被其他程序占用）。\r\n"
                 L"剪贴板中仍是之前复制的内容，请勿粘贴；请稍后再点击“复制结果”。";
}

} // namespace

void focusInputField(MainWindowState& state, int index) {
    state.focusControl = state.inputEdits[index];
    restoreFocus(state);
}

void restoreFocus(const MainWindowState& state) {
    if (state.focusControl) {
        SetFocus(state.focusControl);
        SendMessageW(state.focusControl, EM_SETSEL, 0, -1);
    }
}

void showDefaultValue(HWND field, const InputField& input) {
    // Written as an entry is typed, since Calculate reads it as one: an
    // exponent form ("1.23457e+06") would be refused.
    wchar_t text[DECIMAL_TEXT_CAPACITY];
    formatRoundedDecimal(input.defaultValue, DEFAULT_DIGITS, text, countOf(text));
    SetWindowTextW(field, text);
}

void putDefaultValue(MainWindowState& state, int index) {
    state.writingInputField = true;
    showDefaultValue(state.inputEdits[index], state.tool->inputs[index]);
    state.writingInputField = false;
}

ClipboardOutcome putOnClipboard(HWND owner, const wchar_t* name, const wchar_t* text) {
    // The text is made ready before the clipboard is opened, so that a
    // failure to make it leaves the clipboard as it was.
    const SIZE_T bytes = (static_cast<SIZE_T>(textLength(text)) + textLength(name)) * 2 + 32;
    // Zero-filled: Wine hands X the whole block, past the terminating zero.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!block) {
        return ClipboardOutcome::Untouched;
    }
    auto* target = static_cast<wchar_t*>(GlobalLock(block));
    if (!target) {
        GlobalFree(block);
        return ClipboardOutcome::Untouched;
    }
    formatBounded(target, static_cast<int32_t>(bytes / 2), L"%ls\r\n%ls", name, text);
    GlobalUnlock(block);
    if (!OpenClipboard(owner)) {
        GlobalFree(block);
        return ClipboardOutcome::Untouched;
    }
    EmptyClipboard();
    const bool placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    // Only a block that the clipboard took belongs to it.
    if (!placed) {
        GlobalFree(block);
    }
    CloseClipboard();
    return placed ? ClipboardOutcome::Copied : ClipboardOutcome::Emptied;
}

void onCalculate(MainWindowState& state) {
    const ToolDefinition& tool = *state.tool;
    // Values are kept only when every entry passes, so that the stored values
    // always belong to the result on show.
    double values[MAX_TOOL_INPUTS] = {};
    for (int i = 0; i < tool.inputCount; ++i) {
        // Read cut, a long entry could yield a number other than the one
        // typed ("75" read as 7), so it is refused on its real length.
        if (GetWindowTextLengthW(state.inputEdits[i]) > MAX_ENTRY_LENGTH) {
            refuseEntry(state, i, EntryRefusal::TooLong);
            return;
        }
        wchar_t text[FIELD_TEXT_CAPACITY];
        text[0] = L'\0';
        GetWindowTextW(state.inputEdits[i], text, countOf(text));
        const EntryRefusal refusal = readInputEntry(tool.inputs[i], text, &values[i]);
        if (refusal != EntryRefusal::None) {
            refuseEntry(state, i, refusal);
            return;
        }
    }
    // A ten-fold slip or a weight in the wrong unit reads as a number; what a
    // clinician would not expect is calculated only when confirmed.
    const RangeAnswer answer = askAboutRanges(state, values);
    if (answer == RangeAnswer::Declined) {
        return;
    }
    for (int i = 0; i < tool.inputCount; ++i) {
        state.inputValues[i] = values[i];
    }

    // A confirmed value outside its range is named in the result text itself,
    // so the result box, the copy and the record all carry it.
    wchar_t note[OVERRIDE_NOTE_CAPACITY];
    formatOverrideNote(tool, state.inputValues, note, countOf(note));
    wchar_t result[RESULT_TEXT_CAPACITY];
    wchar_t verdict[512];
    evaluateTool(tool, state.inputValues, result, countOf(result) - textLength(note), verdict,
                 countOf(verdict), &state.currentLevel, nullptr, 0);
    appendBounded(result, countOf(result), note);
    copyBounded(state.lastResultText, countOf(state.lastResultText), result);
    state.clipboardText[0] = L'\0';
    SetWindowTextW(state.resultEdit, result);
    SetWindowTextW(state.verdictLabel, verdict);
    if (tool.reportKind != FormulaTool) {
        copyBounded(state.clipboardText, countOf(state.clipboardText), result);
    } else {
        // The result's last line ends in CR LF, so the verdict gets its own line.
        formatBounded(state.clipboardText, countOf(state.clipboardText), L"%ls—— %ls", result,
                      verdict);
    }
    InvalidateRect(state.verdictLabel, nullptr, TRUE);
    InvalidateRect(state.mainWindow, nullptr, FALSE);
    formatBounded(state.statusText, countOf(state.statusText),
                  answer == RangeAnswer::Confirmed ? CONFIRMED_STATUS : CALCULATED_STATUS,
                  tool.name);
    InvalidateRect(state.mainWindow, nullptr, FALSE);
    // The window itself, so that a key typed next changes no entry.
    state.focusControl = nullptr;
    SetFocus(state.mainWindow);
}

void onCopyResult(MainWindowState& state) {
    if (state.lastResultText[0] == L'\0') {
        MessageBoxW(state.mainWindow, L"请先点击“计算”生成结果。", L"提示",
                    MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The values stored with the result, not the fields' text now: the two
    // differ only while no result is on show.
    wchar_t text[CLIPBOARD_TEXT_CAPACITY];
    formatCopyText(*state.tool, state.inputValues, state.clipboardText, text, countOf(text));
    // A failed copy must say so in a box: the status line alone may lie
    // under the taskbar, and the clipboard's old content would be pasted as
    // if it were this result.
    const ClipboardOutcome outcome = putOnClipboard(state.mainWindow, state.tool->name, text);
    if (outcome == ClipboardOutcome::Copied) {
        setStatus(state, L"结果已复制到剪贴板");
        return;
    }
    setStatus(state, L"复制失败，请重试");
    MessageBoxW(state.mainWindow, copyFailureText(outcome), L"复制失败", MB_OK | MB_ICONWARNING);
    takeBackActivation(state);
}

void onSave(MainWindowState& state) {
    if (state.lastResultText[0] == L'\0') {
        MessageBoxW(state.mainWindow, L"请先点击“计算”生成结果，再保存记录。", L"提示",
                    MB_ICONINFORMATION | MB_OK);
        return;
    }
    // The record takes the shown result whole, however long it is.
    static_assert(sizeof(MainWindowState::lastResultText) / sizeof(wchar_t) <=
                  RECORD_RESULT_CAPACITY);
    wchar_t where[RECORD_PATH_CAPACITY];
    const SaveResult result =
        saveRecord(*state.tool, state.inputValues, state.lastResultText, where, countOf(where),
                   state.recordWriter ? state.recordWriter : WriteFile);
    if (!result.saved) {
        // The result stays on screen and in the state: once the cause is
        // mended, Save writes it as if nothing had happened.
        formatBounded(state.statusText, countOf(state.statusText), L"保存失败：%ls", where);
        InvalidateRect(state.mainWindow, nullptr, FALSE);
        wchar_t advice[SAVE_ADVICE_CAPACITY];
        describeSaveFailure(result.step, result.error, advice, countOf(advice));
        wchar_t message[RECORD_PATH_CAPACITY + SAVE_ADVICE_CAPACITY];
        formatBounded(message, countOf(message), L"记录未能保存：%ls\r\n%ls", where, advice);
        MessageBoxW(state.mainWindow, message, L"保存失败", MB_ICONWARNING | MB_OK);
        return;
    }
    formatBounded(state.statusText, countOf(state.statusText), L"记录已保存：%ls", where);
    InvalidateRect(state.mainWindow, nullptr, FALSE);
    MessageBoxW(state.mainWindow, L"本次结果已追加保存到本地记录（CSV，可用 Excel 打开）。",
                L"已保存", MB_ICONINFORMATION | MB_OK);
}

void onReset(MainWindowState& state) {
    const ToolDefinition& tool = *state.tool;
    for (int i = 0; i < tool.inputCount; ++i) {
        putDefaultValue(state, i);
    }
    SetWindowTextW(state.resultEdit, L"");
    SetWindowTextW(state.verdictLabel, VERDICT_PLACEHOLDER);
    SetWindowTextW(state.hintLabel, tool.hint ? tool.hint : L"");
    copyBounded(state.statusText, countOf(state.statusText), L"已恢复默认值");
    state.lastResultText[0] = L'\0';
    state.currentLevel = 0;
    InvalidateRect(state.mainWindow, nullptr, FALSE);
}

void onInputEdited(MainWindowState& state) {
    if (state.writingInputField || state.lastResultText[0] == L'\0') {
        return;
    }
    withdrawResult(state);
    setStatus(state, L"输入已更改，请按 F5 重新计算");
}

void withdrawResult(MainWindowState& state) {
    if (state.lastResultText[0] == L'\0') {
        return;
    }
    state.lastResultText[0] = L'\0';
    state.clipboardText[0] = L'\0';
    state.currentLevel = 0;
    SetWindowTextW(state.resultEdit, L"");
    SetWindowTextW(state.verdictLabel, VERDICT_PLACEHOLDER);
    // Repainted at once in the colour of level 0, as after Reset.
    InvalidateRect(state.verdictLabel, nullptr, TRUE);
}

void onAbout(const MainWindowState& state) {
    const ToolDefinition& tool = *state.tool;
    wchar_t text[ABOUT_TEXT_CAPACITY];
    formatBounded(text, countOf(text),
                  L"%ls\r\n"
                  L"\r\n"
                  L"分类：%ls\r\n"
                  L"参考依据：%ls\r\n"
                  L"\r\n"
                  L"本工具为临床辅助计算/记录工具，结果不能替代医师诊疗判断，\r\n"
                  L"具体用药与处置请结合患者实际情况及本院规范执行。\r\n"
                  L"\r\n"
                  L"版本 V" TELM_VERSION_SHORT_TEXT L"    官网：%ls",
                  tool.name, tool.category, tool.reference, MAKER_WEB_ADDRESS);
    MessageBoxW(state.mainWindow, text, L"关于本工具", MB_OK | MB_ICONINFORMATION);
}
