// The Save command: each save appends the last result as one row to the
// tool's record file, a UTF-8 CSV file under the user's local application
// data. Fields with a comma, a double quote or a line break (the result text
// always has line breaks) are quoted as spreadsheets expect, so one save is
// one row; every other field is written as earlier versions wrote it, and
// rows already in a file are never rewritten. The rows' text is built in
// engine/records; this is the file work around it.
#pragma once

#include "engine/records/record_text.h"
#include "engine/tool.h"
#include "platform/utf8_output.h"

#include <cstdint>

// Capacities in UTF-16 units, terminating zero included.
constexpr int32_t RECORD_FOLDER_CAPACITY = 260; // the classic MAX_PATH
constexpr int32_t RECORD_PATH_CAPACITY = 520;
// The longest line of describeSaveFailure, with an error code of ten digits.
constexpr int32_t SAVE_ADVICE_CAPACITY = 128;

// Writes "<localAppData>\TelmMedSuite\records" into folder; returns false when
// localAppData is null or empty or the path does not fit (folder then holds
// what fit, for showing only).
bool formRecordFolder(const wchar_t* localAppData, wchar_t* folder, int32_t capacity);

// Writes "<folder>\T%03d.csv" with the tool id into path; returns false when
// folder is null or empty or the path does not fit.
bool formRecordFilePath(const wchar_t* folder, int32_t toolId, wchar_t* path, int32_t capacity);

// Creates every missing level of folder. Returns ERROR_SUCCESS when folder
// stands as a directory afterwards, else the system error of its creation
// (ERROR_ALREADY_EXISTS when a plain file stands in its place;
// ERROR_INVALID_NAME for a null, empty or over-long folder).
DWORD createRecordFolder(const wchar_t* folder);

// Where a failed save stopped: looking up or forming the record folder's
// path (no system error there), making the folder (or a new file in it),
// opening the record file where a folder of its name stands, writing the
// record file, or a write that failed and could not be taken back (or a close
// after writing that failed), so that the file's end is unsure.
enum class SaveStep { FindFolder, MakeFolder, FolderInPlace, WriteRecord, UncertainEnd };

// The outcome of a save: saved, or the step where it stopped with the system
// error (ERROR_SUCCESS: none). ERROR_NO_UNICODE_TRANSLATION at WriteRecord:
// the file is no longer UTF-8 and nothing was appended.
struct SaveResult {
    bool saved;
    SaveStep step;
    DWORD error;
};

// Writes the line that tells the user why a save failed and what to do,
// chosen by the step when the file's end is unsure or a folder stands in the
// file's place, else by the system error
// first and then by the step. ERROR_SUCCESS stands for no system error: the
// general line then carries no error code.
void describeSaveFailure(SaveStep step, DWORD error, wchar_t* line, int32_t capacity);

// Appends row as UTF-8 to the file at path, all of it while the file is
// locked against other savers and in one write: first the byte-order mark
// and header when the file has none, and what ends a last record torn by a
// crash; then flushes the file to disk. A file without the mark whose bytes
// are not UTF-8 gets nothing. A write or flush that fails takes back
// everything of this save, so the file keeps the bytes it had, or reports
// UncertainEnd when that fails. Bad arguments give ERROR_INVALID_PARAMETER.
SaveResult appendRecordRow(const wchar_t* path, const wchar_t* header, const wchar_t* row,
                           FileWriter write = WriteFile);

// Saves the last result of tool (resultText with inputValues, stamped with
// the local time) to the tool's record file under the user's local
// application data, making the folder's levels first. Writes the record
// file's path, or the folder's when no path could be formed, into where.
SaveResult saveRecord(const ToolDefinition& tool, const double* inputValues,
                      const wchar_t* resultText, wchar_t* where, int32_t whereCapacity,
                      FileWriter write = WriteFile);
