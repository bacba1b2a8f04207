// The Save command: each save appends the last result as one row to the
// tool's record file, a UTF-8 CSV file under the user's local application
// data. Fields with a comma, a double quote or a line break (the result text
// always has line breaks) are quoted as spreadsheets expect, so one save is
// one row; every other field is written as earlier versions wrote it, and
// rows already in a file are never rewritten.
#pragma once

#include "engine/tool.h"
#include "ui/utf8_output.h"
#include "ui/window_state.h"

#include <cstdint>

// Capacities in UTF-16 units, terminating zero included.
constexpr int32_t RECORD_FOLDER_CAPACITY = 260; // the classic MAX_PATH
constexpr int32_t RECORD_PATH_CAPACITY = 520;
constexpr int32_t RECORD_HEADER_CAPACITY = 512;
constexpr int32_t RECORD_ROW_CAPACITY = 4096;

// Local date and time of one save, as the clock gives it.
struct RecordTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Writes "<localAppData>\TelmMedSuite\records" into folder; returns false when
// localAppData is null or empty or the path does not fit (folder then holds
// what fit, for showing only).
bool formRecordFolder(const wchar_t* localAppData, wchar_t* folder, int32_t capacity);

// Writes "<folder>\T%03d.csv" with the tool id into path; returns false when
// folder is null or empty or the path does not fit.
bool formRecordFilePath(const wchar_t* folder, int32_t toolId, wchar_t* path, int32_t capacity);

// Writes the header row "时间,工具,<label>...,结果" ending in CR LF, each label
// cut to 126 units; a row too long for the capacity is cut but keeps its
// quotes closed and its CR LF.
void buildHeaderRow(const ToolDefinition& tool, wchar_t* row, int32_t capacity);

// Writes one data row: date and time, the tool's name, label=value by "%g"
// for each input (cut to 126 units), the first 254 units of resultText, CR
// LF. A null resultText counts as empty; a row too long is cut but keeps its
// quotes closed and its CR LF.
void buildDataRow(const ToolDefinition& tool, const double* inputValues, const wchar_t* resultText,
                  const RecordTime& time, wchar_t* row, int32_t capacity);

// Creates every missing level of folder. Returns ERROR_SUCCESS when folder
// stands as a directory afterwards, else the system error of its creation
// (ERROR_ALREADY_EXISTS when a plain file stands in its place;
// ERROR_INVALID_NAME for a null, empty or over-long folder).
DWORD createRecordFolder(const wchar_t* folder);

// Where a failed save stopped: looking up or forming the record folder's
// path (no system error there), making the folder, or writing the file.
enum class SaveStep { FindFolder, MakeFolder, WriteRecord };

// Writes the line that tells the user why a save failed and what to do,
// chosen by the system error first and then by the step. ERROR_SUCCESS stands
// for no system error: the general line then carries no error code.
void describeSaveFailure(SaveStep step, DWORD error, wchar_t* line, int32_t capacity);

// Appends row as UTF-8 to the file at path, first writing the byte-order mark
// and header when the file is missing or empty, or a line break when its last
// line has none; all of it while the file is locked against other savers.
// Returns ERROR_SUCCESS when the whole row was written, else the system error
// of the step that failed (ERROR_LOCK_VIOLATION when the lock is not had in
// time); a write that fails takes back everything of this save, so the file
// keeps the bytes it had.
DWORD appendRecordRow(const wchar_t* path, const wchar_t* header, const wchar_t* row,
                      FileWriter write = WriteFile);

// The Save command (button IDC_SAVE): appends the last result to the record
// file and tells the user, in a box and the status line, whether it was saved.
// Without a result it only asks for a calculation first.
void onSave(MainWindowState& state);
