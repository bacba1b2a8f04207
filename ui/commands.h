// The window's commands Calculate, Save, Copy, Reset and About, working on the
// window state; each shows its outcome in the window or in a message box.
#pragma once

#include "ui/window_state.h"

// Makes input field index the control that has the focus whenever the
// window is active, gives it the focus now and selects its whole text, so
// that the next keys typed replace it.
void focusInputField(MainWindowState& state, int index);

// Gives the control that should have the focus (focusControl) the focus with
// its whole text selected; with none, changes nothing.
void restoreFocus(const MainWindowState& state);

// Shows input's default value in its field to six significant digits as "%.6g"
// rounds it, written as a plain decimal (1234567 as "1234570", 0.0000001 as
// "0.0000001"), as a new window and Reset do.
void showDefaultValue(HWND field, const InputField& input);

// Shows the default value of input index in its field as the program's own
// change, which onInputEdited does not take for a person's edit.
void putDefaultValue(MainWindowState& state, int index);

// What putOnClipboard did to the clipboard.
enum class ClipboardOutcome {
    Copied,    // it holds the text
    Untouched, // it could not be opened, or no memory was had: it is as it was
    Emptied,   // it was opened and emptied but did not take the text
};

// Puts "name CR LF text" on the clipboard as Unicode text for owner, the
// text made ready before the clipboard is opened; returns what it did.
ClipboardOutcome putOnClipboard(HWND owner, const wchar_t* name, const wchar_t* text);

// Reads every field; on the first refused entry warns with its cause, puts
// the focus there with its text selected and changes nothing else. Values
// outside their plausible ranges are calculated only when the person
// confirms them; on "no" the first such field gets the focus with its text
// selected and nothing else changes. Otherwise evaluates the tool, shows
// result and verdict (a line per confirmed value outside its range after the
// result's own lines), prepares the clipboard text and moves the focus to the
// window.
void onCalculate(MainWindowState& state);

// Copies the tool's name, for a formula tool the inputs the last result was
// computed from, and the last result to the clipboard; without a result it
// says that Calculate comes first. The status line tells whether the copy
// happened, and a failed copy is also told in a warning box that says what
// the clipboard holds.
void onCopyResult(MainWindowState& state);

// After a person's edit of an input field the result on show belongs to
// other values, so it is withdrawn: result box and verdict line as before
// any calculation, nothing for Copy and Save, and a status line that asks
// for a new calculation. The program's own writes to the fields, and edits
// while no result is on show, change nothing.
void onInputEdited(MainWindowState& state);

// Forgets the result on show: result box and verdict line as before any
// calculation, nothing for Copy and Save. Without a result, does nothing.
void withdrawResult(MainWindowState& state);
// Appends the last result to the record file and tells the user, in a box
// and the status line, whether it was saved and if not, why. Without a result
// it only asks for a calculation first.
void onSave(MainWindowState& state);

// Puts the default values back and forgets the result.
void onReset(MainWindowState& state);

// Shows the tool's particulars, the disclaimer and the version.
void onAbout(const MainWindowState& state);
