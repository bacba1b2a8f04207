#include "ui/records.h"

#include "engine/records/record_file_scan.h"
#include "engine/records/record_text.h"
#include "engine/text.h"
#include "platform/utf8_output.h"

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
const wchar_t ADVICE_FILE_LOCKED_DOWN[] = L"记录文件为只读或无法写入，请检查文件属性或联系信息科。";
const wchar_t ADVICE_OTHER_ENCODING[] =
    L"记录文件已被其他程序改存为其他编码，为免乱码未追加。请在 Excel 中另存为“CSV "
    L"UTF-8”，或将其移走后再保存。";
const wchar_t ADVICE_FOLDER_IN_PLACE[] =
    L"有一个文件夹与记录文件同名，占用了它的位置。请将该文件夹改名或移走后再点击“保存记录”。";
const wchar_t ADVICE_CHECK_END[] = L"记录文件末尾可能留有不完整的一行，请用表格程序打开检查。";
const wchar_t ADVICE_RETRY[] = L"请稍后重试；如仍失败，请联系信息科。";

// SHGetFolderPathW writes at most MAX_PATH units; the rest is headroom.
constexpr int32_t SHELL_FOLDER_CAPACITY = 512;

// Room for a file name "T<id>.csv" with any 32-bit id.
constexpr int32_t FILE_NAME_CAPACITY = 32;

// The file is read from its start in pieces of this size at each save.
constexpr DWORD SCAN_CHUNK_BYTES = 65536;

// Savers lock one byte far past any record's end: the lock serialises the
// header decision and the row writes of several program instances without
// keeping spreadsheets from reading the records meanwhile. Another saver holds
// it for milliseconds; a lock held for seconds belongs to something stuck, and
// the user is told that the save failed instead of being kept waiting.
constexpr DWORD LOCK_OFFSET_HIGH = 0x40000000; // byte 2^62
constexpr int32_t LOCK_ATTEMPTS = 200;
constexpr DWORD LOCK_RETRY_MS = 10;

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

// Feeds every byte of the file, from its start, to the look at where its
// last record ends: only from the start can a double quote be told to open
// or to close a field.
DWORD scanWholeFile(HANDLE file, LONGLONG size, RecordFileScan& scan) {
    char chunk[SCAN_CHUNK_BYTES];
    for (LONGLONG at = 0; at < size;) {
        const LONGLONG left = size - at;
        const DWORD wanted = left < SCAN_CHUNK_BYTES ? static_cast<DWORD>(left) : SCAN_CHUNK_BYTES;
        OVERLAPPED where = {};
        where.Offset = static_cast<DWORD>(at & 0xFFFFFFFF);
        where.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD read = 0;
        if (!ReadFile(file, chunk, wanted, &read, &where)) {
            return GetLastError();
        }
        if (read == 0) {
            break; // cut meanwhile by another program: what is there counts
        }
        scanRecordBytes(scan, chunk, static_cast<int32_t>(read));
        at += read;
    }
    return ERROR_SUCCESS;
}

SaveResult failedAt(SaveStep step, DWORD error) {
    return {false, step, error};
}

// Look, write and flush, all under the saving lock. Whatever cannot be
// written whole and flushed is taken back, so the file never keeps a torn
// row; a take-back that fails is said, as the file's end is then unsure.
SaveResult appendLocked(HANDLE file, const wchar_t* header, const wchar_t* row, FileWriter write) {
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(file, &size)) {
        return failedAt(SaveStep::WriteRecord, GetLastError());
    }
    RecordFileScan scan = {};
    const DWORD readError = scanWholeFile(file, size.QuadPart, scan);
    if (readError != ERROR_SUCCESS) {
        return failedAt(SaveStep::WriteRecord, readError);
    }
    RecordHead head;
    formRecordHead(header, head);
    const AppendPlan plan = planAppend(scan, head);
    if (plan.refused) {
        return failedAt(SaveStep::WriteRecord, ERROR_NO_UNICODE_TRANSLATION);
    }
    // One write: a crash leaves all of it, or a torn end that the next save
    // closes, never a mark without its header.
    char bytes[RECORD_BYTES_CAPACITY];
    const int32_t count = formAppendBytes(plan, head, row, bytes, countOf(bytes));
    if (count < 0) {
        return failedAt(SaveStep::WriteRecord, ERROR_INSUFFICIENT_BUFFER);
    }
    // The bytes of a character that a crash cut short and a tail of NUL
    // bytes that it left are cut off first, as they were no record; a failed
    // save takes the file back to where they began. The handle writes where
    // its pointer stands, and another saver may have appended since this one
    // opened the file.
    size.QuadPart = plan.keptBytes;
    if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) ||
        (plan.keptBytes < scan.size && !SetEndOfFile(file))) {
        return failedAt(SaveStep::WriteRecord, GetLastError());
    }
    DWORD error = writeAllBytes(file, bytes, static_cast<DWORD>(count), write);
    // Saved means on the disk, not in the system's cache, before the user is
    // told so and before another saver goes on.
    if (error == ERROR_SUCCESS && !FlushFileBuffers(file)) {
        error = GetLastError();
    }
    if (error == ERROR_SUCCESS) {
        return {true, SaveStep::WriteRecord, ERROR_SUCCESS};
    }
    if (!SetFilePointerEx(file, size, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        return failedAt(SaveStep::UncertainEnd, GetLastError());
    }
    return failedAt(SaveStep::WriteRecord, error);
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
    if (step == SaveStep::FolderInPlace) {
        copyBounded(line, capacity, ADVICE_FOLDER_IN_PLACE);
        return;
    }
    if (step == SaveStep::UncertainEnd) {
        formatBounded(line, capacity, L"%ls（错误代码 %lu）", ADVICE_CHECK_END,
                      static_cast<unsigned long>(error));
        return;
    }
    switch (error) {
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        copyBounded(line, capacity, ADVICE_FILE_HELD);
        return;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        copyBounded(line, capacity, ADVICE_DISK_FULL);
        return;
    case ERROR_NO_UNICODE_TRANSLATION:
        copyBounded(line, capacity, ADVICE_OTHER_ENCODING);
        return;
    case ERROR_ACCESS_DENIED:
        copyBounded(line, capacity,
                    step == SaveStep::WriteRecord ? ADVICE_FILE_LOCKED_DOWN : ADVICE_NO_WRITING);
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

SaveResult appendRecordRow(const wchar_t* path, const wchar_t* header, const wchar_t* row,
                           FileWriter write) {
    if (textLength(path) == 0 || !row || !write) {
        return failedAt(SaveStep::WriteRecord, ERROR_INVALID_PARAMETER);
    }
    // Write access, not append-only: taking back a torn row needs it on
    // Windows (Wine would let an append-only handle cut the file, so the tests
    // under Wine alone would not notice). Read access serves the lock and the
    // look at the file's bytes; other programs may go on reading and writing
    // the file.
    HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Refused on a file that is not there: the folder takes no new file.
        const DWORD attributes = GetFileAttributesW(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            return failedAt(SaveStep::MakeFolder, error);
        }
        const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        return failedAt(folder ? SaveStep::FolderInPlace : SaveStep::WriteRecord, error);
    }
    OVERLAPPED where = {};
    where.OffsetHigh = LOCK_OFFSET_HIGH;
    const DWORD lockError = lockForSaving(file, where);
    if (lockError != ERROR_SUCCESS) {
        CloseHandle(file); // nothing written: its outcome changes nothing
        return failedAt(SaveStep::WriteRecord, lockError);
    }
    SaveResult result = appendLocked(file, header, row, write);
    UnlockFileEx(file, 0, 1, 0, &where);
    // A close that fails after writing may have lost what the system still
    // held of the file: the save cannot vouch for the file's end.
    if (!CloseHandle(file) && result.saved) {
        result = failedAt(SaveStep::UncertainEnd, GetLastError());
    }
    return result;
}

SaveResult saveRecord(const ToolDefinition& tool, const double* inputValues,
                      const wchar_t* resultText, wchar_t* where, int32_t whereCapacity,
                      FileWriter write) {
    // Zero-filled, so that a failed lookup leaves no stray text behind.
    wchar_t localAppData[SHELL_FOLDER_CAPACITY] = {};
    const bool found = SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT,
                                        localAppData) == S_OK;
    wchar_t folder[RECORD_FOLDER_CAPACITY];
    if (!found) {
        formRecordFolder(UNKNOWN_LOCAL_APPDATA, folder, countOf(folder));
        copyBounded(where, whereCapacity, folder);
        return failedAt(SaveStep::FindFolder, ERROR_SUCCESS);
    }
    // A cut folder path would put the records somewhere else entirely.
    const bool folderFits = formRecordFolder(localAppData, folder, countOf(folder));
    copyBounded(where, whereCapacity, folder);
    wchar_t path[RECORD_PATH_CAPACITY];
    if (!folderFits || !formRecordFilePath(folder, tool.id, path, countOf(path))) {
        return failedAt(SaveStep::FindFolder, ERROR_SUCCESS);
    }
    copyBounded(where, whereCapacity, path);
    const DWORD folderError = createRecordFolder(folder);
    if (folderError != ERROR_SUCCESS) {
        return failedAt(SaveStep::MakeFolder, folderError);
    }

    SYSTEMTIME now;
    GetLocalTime(&now);
    const RecordTime time = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond};
    wchar_t header[RECORD_HEADER_CAPACITY];
    buildHeaderRow(tool, header, countOf(header));
    wchar_t row[RECORD_ROW_CAPACITY];
    // A row that could only be written cut would record something else than
    // what was shown.
    if (!buildDataRow(tool, inputValues, resultText, time, row, countOf(row))) {
        return failedAt(SaveStep::WriteRecord, ERROR_INSUFFICIENT_BUFFER);
    }
    return appendRecordRow(path, header, row, write);
}
