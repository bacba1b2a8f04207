#include "ui/records.h"

#include "engine/text.h"
#include "ui/utf8_output.h"

#include <shlobj.h>
#include <windows.h>

namespace {

const wchar_t RECORD_SUBFOLDER[] = L"\\TelmMedSuite\\records";

// Shown in place of the folder when the shell cannot name the user's local
// application-data folder: a Windows user knows it by this name.
const wchar_t UNKNOWN_LOCAL_APPDATA[] = L"%LOCALAPPDATA%";

// What a failed save tells the user to do, by its cause.
const wchar_t ADVICE_FILE_HELD[] =
    L"记录文件正被其他程序（如 Excel）打开，请关闭该文件后再点击“保存记录”。";
const wchar_t ADVICE_DISK_FULL[] = L"磁盘空间不足，请清理后再点击“保存记录”。";
const wchar_t ADVICE_NO_WRITING[] = L"无法写入记录文件夹，请联系信息科。";
const wchar_t ADVICE_RETRY[] = L"请稍后重试；如仍失败，请联系信息科。";

// The longest advice line, with an error code of ten digits, and room to spare.
constexpr int32_t ADVICE_CAPACITY = 128;

// SHGetFolderPathW writes at most MAX_PATH units; the rest is headroom.
constexpr int32_t SHELL_FOLDER_CAPACITY = 512;

// Fields of a row are cut to these before they are quoted: a label, or a
// label=value piece, keeps 126 units and the result text 254, as they did
// when each piece still carried its comma in 128 and 256 units.
constexpr int32_t LABEL_FIELD_CAPACITY = 127;
constexpr int32_t RESULT_FIELD_CAPACITY = 255;
// "YYYY-MM-DD hh:mm:ss" for any 32-bit parts.
constexpr int32_t STAMP_CAPACITY = 80;

// Room for a file name "T<id>.csv" with any 32-bit id.
constexpr int32_t FILE_NAME_CAPACITY = 32;

const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
constexpr DWORD BYTE_ORDER_MARK_LENGTH = 3;

// Savers lock one byte far past any record's end: the lock serialises the
// header decision and the row writes of several program instances without
// keeping spreadsheets from reading the records meanwhile. Another saver holds
// it for milliseconds; a lock held for seconds belongs to something stuck, and
// the user is told that the save failed instead of being kept waiting.
constexpr DWORD LOCK_OFFSET_HIGH = 0x40000000; // byte 2^62
constexpr int32_t LOCK_ATTEMPTS = 200;
constexpr DWORD LOCK_RETRY_MS = 10;

int32_t usedInputCount(const ToolDefinition& tool) {
    if (!tool.inputs || tool.inputCount < 0) {
        return 0;
    }
    return tool.inputCount < MAX_TOOL_INPUTS ? tool.inputCount : MAX_TOOL_INPUTS;
}

bool isHighSurrogate(wchar_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// A text cut inside a surrogate pair would reach the file as a replacement
// character; the half pair is dropped instead.
void dropTrailingHalfPair(wchar_t* text) {
    const int32_t length = textLength(text);
    if (length > 0 && isHighSurrogate(text[length - 1])) {
        text[length - 1] = 0;
    }
}

// Spreadsheets split rows at line breaks and fields at commas unless the
// field stands in double quotes, so exactly those fields are quoted; every
// other field stays byte for byte as earlier versions wrote it.
bool needsQuoting(const wchar_t* field) {
    for (const wchar_t* c = field; *c; ++c) {
        if (*c == L',' || *c == L'"' || *c == L'\r' || *c == L'\n') {
            return true;
        }
    }
    return false;
}

// Appends a comma (unless the row is still empty) and field to row, which
// must keep its last two units free for the row's CR LF. A quoted field that
// does not fit whole is cut inside its quotes, never between a double quote
// and its doubling nor inside a surrogate pair, and is always closed: the
// row stays one record however long its texts are.
void appendField(wchar_t* row, int32_t capacity, const wchar_t* field) {
    const int32_t room = capacity - 2; // the row's CR LF
    int32_t at = textLength(row);
    if (at > 0) {
        if (at + 1 >= room) {
            return;
        }
        row[at++] = L',';
        row[at] = 0;
    }
    if (!needsQuoting(field)) {
        appendBounded(row, room, field);
        dropTrailingHalfPair(row);
        return;
    }
    // The opening quote, at least the closing one and the terminator.
    if (at + 3 > room) {
        return;
    }
    row[at++] = L'"';
    for (const wchar_t* c = field; *c; ++c) {
        const bool pair = isHighSurrogate(c[0]) && c[1] >= 0xDC00 && c[1] <= 0xDFFF;
        const int32_t units = (*c == L'"' || pair) ? 2 : 1;
        if (at + units + 2 > room) {
            break;
        }
        row[at++] = *c;
        if (*c == L'"') {
            row[at++] = L'"';
        } else if (pair) {
            row[at++] = *++c;
        }
    }
    row[at++] = L'"';
    row[at] = 0;
}

// Returns ERROR_LOCK_VIOLATION when another holds the lock past the waiting time.
DWORD lockForSaving(HANDLE file, OVERLAPPED& where) {
    for (int32_t attempt = 0; attempt < LOCK_ATTEMPTS; ++attempt) {
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                       &where)) {
            return ERROR_SUCCESS;
        }
        const DWORD error = GetLastError();
        if (error != ERROR_LOCK_VIOLATION) {
            return error;
        }
        Sleep(LOCK_RETRY_MS);
    }
    return ERROR_LOCK_VIOLATION;
}

// A file whose last line has no line break (cut by a crash, edited by hand)
// would glue the next record onto that line. A file holding only its
// byte-order mark needs no break either.
bool needsLineBreakFirst(HANDLE file, LONGLONG size) {
    char tail[BYTE_ORDER_MARK_LENGTH] = {};
    const DWORD count =
        size < BYTE_ORDER_MARK_LENGTH ? static_cast<DWORD>(size) : BYTE_ORDER_MARK_LENGTH;
    OVERLAPPED at = {};
    at.Offset = static_cast<DWORD>((size - count) & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>((size - count) >> 32);
    DWORD read = 0;
    if (!ReadFile(file, tail, count, &read, &at) || read != count) {
        return true; // an unreadable end gets a break: an empty row harms less
    }
    if (tail[count - 1] == '\n') {
        return false;
    }
    return !(size == BYTE_ORDER_MARK_LENGTH && tail[0] == BYTE_ORDER_MARK[0] &&
             tail[1] == BYTE_ORDER_MARK[1] && tail[2] == BYTE_ORDER_MARK[2]);
}

// Size test, header and row, all under the saving lock. Whatever cannot be
// written whole is taken back, so the file never keeps a torn row that the
// next save would continue.
DWORD appendLocked(HANDLE file, const wchar_t* header, const wchar_t* row, FileWriter write) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) {
        return GetLastError();
    }
    const bool lineBreakFirst = size.QuadPart > 0 && needsLineBreakFirst(file, size.QuadPart);
    // The handle writes where its pointer stands, and another saver may have
    // appended since this one opened the file.
    if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN)) {
        return GetLastError();
    }
    DWORD error = ERROR_SUCCESS;
    if (size.QuadPart == 0) {
        error = writeAllBytes(file, BYTE_ORDER_MARK, BYTE_ORDER_MARK_LENGTH, write);
        if (error == ERROR_SUCCESS) {
            error = writeUtf8(file, header, write);
        }
    } else if (lineBreakFirst) {
        error = writeAllBytes(file, "\r\n", 2, write);
    }
    if (error == ERROR_SUCCESS) {
        error = writeUtf8(file, row, write);
    }
    if (error != ERROR_SUCCESS) {
        SetFilePointerEx(file, size, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    return error;
}

// The result stays on screen and in the state: once the cause is mended,
// Save writes it as if nothing had happened.
void reportSaveFailure(MainWindowState& state, const wchar_t* where, SaveStep step, DWORD error) {
    formatBounded(state.statusText, countOf(state.statusText), L"保存失败：%ls", where);
    InvalidateRect(state.mainWindow, nullptr, FALSE);
    wchar_t advice[ADVICE_CAPACITY];
    describeSaveFailure(step, error, advice, countOf(advice));
    wchar_t message[RECORD_PATH_CAPACITY + ADVICE_CAPACITY];
    formatBounded(message, countOf(message), L"记录未能保存：%ls\r\n%ls", where, advice);
    MessageBoxW(state.mainWindow, message, L"保存失败", MB_ICONWARNING | MB_OK);
}

} // namespace

bool formRecordFolder(const wchar_t* localAppData, wchar_t* folder, int32_t capacity) {
    if (!folder || capacity < 1) {
        return false;
    }
    formatBounded(folder, capacity, L"%ls%ls", localAppData ? localAppData : L"", RECORD_SUBFOLDER);
    const int32_t needed = textLength(localAppData) + textLength(RECORD_SUBFOLDER);
    return textLength(localAppData) > 0 && needed < capacity;
}

bool formRecordFilePath(const wchar_t* folder, int32_t toolId, wchar_t* path, int32_t capacity) {
    if (!path || capacity < 1) {
        return false;
    }
    wchar_t name[FILE_NAME_CAPACITY];
    formatBounded(name, countOf(name), L"T%03d.csv", toolId);
    formatBounded(path, capacity, L"%ls\\%ls", folder ? folder : L"", name);
    const int32_t needed = textLength(folder) + 1 + textLength(name);
    return textLength(folder) > 0 && needed < capacity;
}

void buildHeaderRow(const ToolDefinition& tool, wchar_t* row, int32_t capacity) {
    if (!row || capacity < 1) {
        return;
    }
    row[0] = 0;
    appendField(row, capacity, L"时间");
    appendField(row, capacity, L"工具");
    for (int32_t i = 0; i < usedInputCount(tool); ++i) {
        wchar_t label[LABEL_FIELD_CAPACITY];
        formatBounded(label, countOf(label), L"%ls", tool.inputs[i].label);
        appendField(row, capacity, label);
    }
    appendField(row, capacity, L"结果");
    appendBounded(row, capacity, L"\r\n");
}

void buildDataRow(const ToolDefinition& tool, const double* inputValues, const wchar_t* resultText,
                  const RecordTime& time, wchar_t* row, int32_t capacity) {
    if (!row || capacity < 1) {
        return;
    }
    row[0] = 0;
    wchar_t stamp[STAMP_CAPACITY];
    formatBounded(stamp, countOf(stamp), L"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    appendField(row, capacity, stamp);
    appendField(row, capacity, tool.name ? tool.name : L"");
    for (int32_t i = 0; inputValues && i < usedInputCount(tool); ++i) {
        wchar_t piece[LABEL_FIELD_CAPACITY];
        formatBounded(piece, countOf(piece), L"%ls=%g", tool.inputs[i].label, inputValues[i]);
        dropTrailingHalfPair(piece);
        appendField(row, capacity, piece);
    }
    wchar_t result[RESULT_FIELD_CAPACITY];
    copyBounded(result, countOf(result), resultText);
    dropTrailingHalfPair(result);
    appendField(row, capacity, result);
    appendBounded(row, capacity, L"\r\n");
}

DWORD createRecordFolder(const wchar_t* folder) {
    const int32_t length = textLength(folder);
    wchar_t levels[RECORD_PATH_CAPACITY];
    if (length == 0 || length >= countOf(levels)) {
        return ERROR_INVALID_NAME;
    }
    copyBounded(levels, countOf(levels), folder);
    // From the fourth unit on: the root of "C:\" is never created. A level
    // that exists already fails to be created, which is fine.
    for (int32_t i = 3; i < length; ++i) {
        if (levels[i] == L'\\') {
            levels[i] = 0;
            CreateDirectoryW(levels, nullptr);
            levels[i] = L'\\';
        }
    }
    const DWORD error = CreateDirectoryW(levels, nullptr) ? ERROR_SUCCESS : GetLastError();
    const DWORD attributes = GetFileAttributesW(folder);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return ERROR_SUCCESS;
    }
    return error != ERROR_SUCCESS ? error : ERROR_PATH_NOT_FOUND;
}

void describeSaveFailure(SaveStep step, DWORD error, wchar_t* line, int32_t capacity) {
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        copyBounded(line, capacity, ADVICE_FILE_HELD);
        return;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        copyBounded(line, capacity, ADVICE_DISK_FULL);
        return;
    case ERROR_ACCESS_DENIED:
        copyBounded(line, capacity, ADVICE_NO_WRITING);
        return;
    default:
        break;
    }
    if (step == SaveStep::MakeFolder) {
        // Also ERROR_ALREADY_EXISTS: a plain file stands where the folder belongs.
        copyBounded(line, capacity, ADVICE_NO_WRITING);
    } else if (error == ERROR_SUCCESS) {
        copyBounded(line, capacity, ADVICE_RETRY);
    } else {
        formatBounded(line, capacity, L"%ls（错误代码 %lu）", ADVICE_RETRY,
                      static_cast<unsigned long>(error));
    }
}

DWORD appendRecordRow(const wchar_t* path, const wchar_t* header, const wchar_t* row,
                      FileWriter write) {
    if (textLength(path) == 0 || !row) {
        return ERROR_INVALID_PARAMETER;
    }
    // Write access, not append-only: taking back a torn row needs it on
    // Windows (Wine would let an append-only handle cut the file, so the tests
    // under Wine alone would not notice). Read access serves the lock and the
    // look at the file's last bytes; other programs may go on reading and
    // writing the file.
    HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return GetLastError();
    }
    OVERLAPPED where = {};
    where.OffsetHigh = LOCK_OFFSET_HIGH;
    DWORD error = lockForSaving(file, where);
    if (error == ERROR_SUCCESS) {
        error = appendLocked(file, header, row, write);
        UnlockFileEx(file, 0, 1, 0, &where);
    }
    CloseHandle(file);
    return error;
}

void onSave(MainWindowState& state) {
    if (state.lastResultText[0] == 0) {
        MessageBoxW(state.mainWindow, L"请先点击“计算”生成结果，再保存记录。", L"提示",
                    MB_ICONINFORMATION | MB_OK);
        return;
    }
    const ToolDefinition& tool = *state.tool;

    // Zero-filled, so that a failed lookup leaves no stray text behind.
    wchar_t localAppData[SHELL_FOLDER_CAPACITY] = {};
    const bool found = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                        localAppData) == S_OK;
    wchar_t folder[RECORD_FOLDER_CAPACITY];
    if (!found) {
        formRecordFolder(UNKNOWN_LOCAL_APPDATA, folder, countOf(folder));
        reportSaveFailure(state, folder, SaveStep::FindFolder, ERROR_SUCCESS);
        return;
    }
    // A cut folder path would put the records somewhere else entirely.
    if (!formRecordFolder(localAppData, folder, countOf(folder))) {
        reportSaveFailure(state, folder, SaveStep::FindFolder, ERROR_SUCCESS);
        return;
    }
    wchar_t path[RECORD_PATH_CAPACITY];
    if (!formRecordFilePath(folder, tool.id, path, countOf(path))) {
        reportSaveFailure(state, folder, SaveStep::FindFolder, ERROR_SUCCESS);
        return;
    }
    const DWORD folderError = createRecordFolder(folder);
    if (folderError != ERROR_SUCCESS) {
        reportSaveFailure(state, path, SaveStep::MakeFolder, folderError);
        return;
    }

    SYSTEMTIME now;
    GetLocalTime(&now);
    const RecordTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    wchar_t header[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, header, countOf(header));
    wchar_t row[RECORD_ROW_CAPACITY];
    buildDataRow(tool, state.inputValues, state.lastResultText, time, row, countOf(row));
    const DWORD writeError = appendRecordRow(path, header, row);
    if (writeError != ERROR_SUCCESS) {
        reportSaveFailure(state, path, SaveStep::WriteRecord, writeError);
        return;
    }

    formatBounded(state.statusText, countOf(state.statusText), L"记录已保存：%ls", path);
    InvalidateRect(state.mainWindow, nullptr, FALSE);
    MessageBoxW(state.mainWindow, L"本次结果已追加保存到本地记录（CSV，可用 Excel 打开）。",
                L"已保存", MB_ICONINFORMATION | MB_OK);
}
