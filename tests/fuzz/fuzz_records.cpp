// Fuzzes the record rows and the look at a record file's end.
// Properties:
// - a data or header row from arbitrary labels, values, name and result text
//   (quotes, commas, CR, LF, half surrogate pairs) and any capacity stays
//   inside its buffer, ends in CR LF and reads back by a strict RFC 4180
//   reader as exactly one record; uncut, its fields are exactly the texts as
//   the cutting rules leave them, cut, each field is a start of them;
// - any start of a file the program writes (mark, header, rows), or of the
//   same file stored anew by a spreadsheet (without the mark, with LF ends),
//   cut at any byte and perhaps followed by NUL bytes, then the repair
//   planAppend asks for and a new row, is strict UTF-8 without the NUL tail
//   and reads by the strict reader with every record before the cut
//   unchanged, the torn one as one short record whose cut field ends in the
//   mark that says so, and the new row whole and last; after arbitrary bytes a lenient reader (as
//   spreadsheets and Python's csv read) still ends with the new row whole, unless the file was
//   refused.
#include "engine/decimal_text.h"
#include "engine/records/record_file_scan.h"
#include "engine/records/record_text.h"
#include "engine/records/record_utf8.h"
#include "engine/text.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/strict_reading.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <deque>
#include <string>
#include <vector>

namespace {

template <typename Char> using Record = StrictRecord<Char>;

// What spreadsheets and Python's csv module make of any bytes: a double
// quote opens a field only as its first byte, text after a closing quote
// joins the field, CR, LF or CR LF ends a record. Returns the last record.
Record<char> readLenientLast(const std::string& text) {
    enum { Start, Unquoted, Quoted, QuoteInQuoted } state = Start;
    std::vector<Record<char>> records;
    Record<char> record;
    std::string field;
    bool recordOpen = false;
    size_t at = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (state == Quoted) {
            if (c == '"') {
                state = QuoteInQuoted;
            } else {
                field += c;
            }
            continue;
        }
        if (state == QuoteInQuoted && c == '"') {
            field += c;
            state = Quoted;
            continue;
        }
        if (c == ',') {
            record.push_back(field);
            field.clear();
            recordOpen = true;
            state = Start;
        } else if (c == '\r' || c == '\n') {
            if (recordOpen || !field.empty() || state != Start) {
                record.push_back(field);
                records.push_back(record);
            }
            record.clear();
            field.clear();
            recordOpen = false;
            state = Start;
            if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                ++at;
            }
        } else if (c == '"' && state == Start) {
            state = Quoted;
            recordOpen = true;
        } else {
            field += c;
            state = Unquoted;
            recordOpen = true;
        }
    }
    return records.empty() ? Record<char>() : records.back();
}

struct Storage {
    std::deque<std::wstring> wide;
    const wchar_t* keep(std::wstring text) { return wide.emplace_back(std::move(text)).c_str(); }
};

// Text with the units that matter to a record most of the time, any 16-bit
// unit now and then.
std::wstring wideText(FuzzedDataProvider& fdp, size_t longest) {
    static const wchar_t COMMON[] = {L'"', L',', L'\r', L'\n', L'a', L'水', 0xD83D, 0xDCA7, L' '};
    const size_t length = fdp.ConsumeIntegralInRange<size_t>(0, longest);
    std::wstring text;
    for (size_t i = 0; i < length && fdp.remaining_bytes() > 0; ++i) {
        wchar_t unit = fdp.ConsumeBool()
                           ? COMMON[fdp.ConsumeIntegralInRange<size_t>(0, std::size(COMMON) - 1)]
                           : static_cast<wchar_t>(fdp.ConsumeIntegralInRange<uint16_t>(1, 0xFFFF));
        text += unit == GUARD_UNIT ? L'?' : unit;
    }
    return text;
}

// A text cut to capacity - 1 units without a trailing half pair, as the
// row's fields are before they are quoted.
std::wstring cutField(const std::wstring& text, size_t capacity) {
    std::wstring cut = text.substr(0, capacity - 1);
    if (!cut.empty() && isHighSurrogate(cut.back())) {
        cut.pop_back();
    }
    return cut;
}

bool startsWith(const std::wstring& whole, const std::wstring& start) {
    return whole.compare(0, start.size(), start) == 0;
}

// A field cut by the row's capacity is a start of the whole field; a
// surrogate pair is kept whole or dropped whole.
bool isCutOf(const std::wstring& cut, const std::wstring& whole) {
    const bool splitsPair = cut.size() < whole.size() && !cut.empty() &&
                            isHighSurrogate(cut.back()) && isLowSurrogate(whole[cut.size()]);
    return startsWith(whole, cut) && !splitsPair;
}

std::string utf8(const std::wstring& text) {
    std::vector<char> bytes(text.size() * 4 + 1);
    const int32_t count =
        appendUtf8(bytes.data(), static_cast<int32_t>(bytes.size()), 0, text.c_str());
    FUZZ_CHECK(count >= 0);
    return std::string(bytes.data(), static_cast<size_t>(count));
}

void checkRow(const GuardedText& row, const std::vector<std::wstring>& fields) {
    FUZZ_CHECK(row.guardsIntact());
    if (row.capacity < 1) {
        return;
    }
    const int32_t length = row.terminatedLength();
    FUZZ_CHECK(length >= 0);
    const std::wstring text(row.text(), static_cast<size_t>(length));
    if (row.capacity < 3) {
        return; // no room for a field and CR LF
    }
    FUZZ_CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0);
    std::vector<Record<wchar_t>> records;
    FUZZ_CHECK(readStrict(text, records));
    FUZZ_CHECK(records.size() == 1);
    const Record<wchar_t>& got = records[0];
    FUZZ_CHECK(got.size() <= fields.size());
    for (size_t i = 0; i < got.size(); ++i) {
        // Only the last field that fits may be cut; every earlier one is whole.
        FUZZ_CHECK(i + 1 == got.size() ? isCutOf(got[i], fields[i]) : got[i] == fields[i]);
    }
    // With room to spare for every field quoted and doubled, nothing is cut.
    size_t needed = 2;
    for (const std::wstring& field : fields) {
        needed += 2 * field.size() + 3;
    }
    if (needed < static_cast<size_t>(row.capacity)) {
        FUZZ_CHECK(got == fields);
    }
}

// A cut between the two double quotes of a doubling reads as the field's
// closing quote: the field is a start of the whole one, a double quote next,
// and no mark can be told from text after it.
bool isCutAtADoubledQuote(const Record<char>& torn, const Record<char>& whole) {
    if (torn.empty() || torn.size() > whole.size()) {
        return false;
    }
    const std::string& last = torn.back();
    const std::string& wholeLast = whole[torn.size() - 1];
    return isShortOf(torn, whole) && last.size() < wholeLast.size() &&
           wholeLast[last.size()] == '"';
}

std::string withoutMark(const std::string& file) {
    return file.compare(0, 3, "\xEF\xBB\xBF") == 0 ? file.substr(3) : file;
}

// A written file cut at cut bytes and saved once more: strict UTF-8, the
// records before the cut unchanged with their own line ends, then the torn
// record (or the header made whole, as header) closed with CR LF, then the
// new row.
void checkRepaired(const std::string& saved, size_t cut, const std::vector<size_t>& ends,
                   const std::vector<Record<char>>& whole, const std::string& lineEnd,
                   const AppendPlan& plan, const Record<char>& header, const Record<char>& newRow) {
    FUZZ_CHECK(isStrictUtf8(saved));
    size_t before = 0;
    while (before < ends.size() && ends[before] <= cut) {
        ++before;
    }
    const size_t earlierEnd = before > 0 ? ends[before - 1] : 0;
    std::vector<Record<char>> earlier;
    FUZZ_CHECK(readStrict(withoutMark(saved.substr(0, earlierEnd)), earlier, lineEnd));
    FUZZ_CHECK(earlier.size() == before);
    for (size_t i = 0; i < before; ++i) {
        FUZZ_CHECK(earlier[i] == whole[i]);
    }
    std::vector<Record<char>> later;
    FUZZ_CHECK(readStrict(withoutMark(saved.substr(earlierEnd)), later));
    FUZZ_CHECK(!later.empty() && later.back() == newRow);
    if (plan.headFrom != RECORD_NO_HEAD) {
        FUZZ_CHECK(later.size() == 2 && later[0] == header); // as the save writes it
    } else if (cut == earlierEnd) {
        FUZZ_CHECK(later.size() == 1);
    } else {
        FUZZ_CHECK(later.size() == 2 && (isMarkedShortOf(later[0], whole[before]) ||
                                         isCutAtADoubledQuote(later[0], whole[before])));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider fdp(data, size);
    Storage storage;

    InputField inputs[MAX_TOOL_INPUTS] = {};
    double values[MAX_TOOL_INPUTS] = {};
    const int32_t inputCount = fdp.ConsumeIntegralInRange<int32_t>(0, 4);
    for (int32_t i = 0; i < inputCount; ++i) {
        inputs[i] = {"k", storage.keep(wideText(fdp, 140)), nullptr, 0, NO_BOUND, NO_BOUND};
        values[i] = fdp.ConsumeFloatingPoint<double>();
    }
    const std::wstring name = wideText(fdp, 40);
    const ToolDefinition tool = {1,       name.c_str(), nullptr,    L"c", L"r",
                                 nullptr, inputCount,   inputs,     0,    nullptr,
                                 0,       nullptr,      FormulaTool};
    const std::wstring result = wideText(fdp, fdp.ConsumeBool() ? 300 : RECORD_RESULT_CAPACITY + 8);
    const RecordTime time = {fdp.ConsumeIntegral<int32_t>(),
                             fdp.ConsumeIntegral<int32_t>(),
                             fdp.ConsumeIntegral<int32_t>(),
                             1,
                             2,
                             3};

    // The fields as the rules leave them before quoting.
    std::vector<std::wstring> rowFields;
    wchar_t stamp[80];
    formatBounded(stamp, countOf(stamp), L"%04d-%02d-%02d %02d:%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second);
    rowFields.push_back(stamp);
    rowFields.push_back(name);
    std::vector<std::wstring> headerFields = {L"时间", L"工具"};
    for (int32_t i = 0; i < inputCount; ++i) {
        wchar_t value[DECIMAL_TEXT_CAPACITY];
        formatDecimal(values[i], value, countOf(value));
        rowFields.push_back(cutField(inputs[i].label, 127) + L"=" + value);
        headerFields.push_back(cutField(inputs[i].label, 127));
    }
    rowFields.push_back(cutField(result, RECORD_RESULT_CAPACITY));
    headerFields.push_back(L"结果");

    const int32_t rowCapacity = fdp.ConsumeBool()
                                    ? RECORD_ROW_CAPACITY
                                    : fdp.ConsumeIntegralInRange<int32_t>(-1, RECORD_ROW_CAPACITY);
    GuardedText row(rowCapacity);
    const bool wholeRow =
        buildDataRow(tool, values, result.c_str(), time, row.text(), row.capacity);
    checkRow(row, rowFields);
    // Whole means every field as it was given, the result uncut.
    if (wholeRow) {
        std::vector<Record<wchar_t>> records;
        FUZZ_CHECK(readStrict(std::wstring(row.text()), records) && records.size() == 1);
        FUZZ_CHECK(records[0] == rowFields && records[0].back() == result);
    }
    GuardedText header(fdp.ConsumeIntegralInRange<int32_t>(-1, RECORD_HEADER_CAPACITY));
    buildHeaderRow(tool, header.text(), header.capacity);
    checkRow(header, headerFields);

    // The file before the save, and the save's bytes after it.
    GuardedText fullRow(RECORD_ROW_CAPACITY);
    buildDataRow(tool, values, result.c_str(), time, fullRow.text(), fullRow.capacity);
    GuardedText fullHeader(RECORD_HEADER_CAPACITY);
    buildHeaderRow(tool, fullHeader.text(), fullHeader.capacity);
    const bool written = fdp.ConsumeBool();
    const bool marked = !written || fdp.ConsumeBool();
    const std::string lineEnd = written && fdp.ConsumeBool() ? "\n" : "\r\n";
    std::string file;
    std::vector<size_t> ends; // where each record of the written file ends
    std::vector<Record<char>> whole;
    size_t cut = 0; // where the written file was cut, before any NUL bytes
    if (written) {
        file = marked ? "\xEF\xBB\xBF" : "";
        for (const wchar_t* text : {fullHeader.text(), fullRow.text(), fullRow.text()}) {
            file += withLineEnd(utf8(text), lineEnd);
            ends.push_back(file.size());
        }
        FUZZ_CHECK(readStrict(withoutMark(file), whole, lineEnd) && whole.size() == 3);
        file.resize(fdp.ConsumeIntegralInRange<size_t>(0, file.size()));
        cut = file.size();
        file +=
            std::string(fdp.ConsumeBool() ? fdp.ConsumeIntegralInRange<size_t>(1, 5000) : 0, '\0');
    } else {
        file = fdp.ConsumeRandomLengthString(2000);
    }
    RecordFileScan scan = {};
    size_t at = 0;
    while (at < file.size()) {
        const size_t piece = fdp.ConsumeIntegralInRange<size_t>(1, 64);
        const size_t count = file.size() - at < piece ? file.size() - at : piece;
        scanRecordBytes(scan, file.data() + at, static_cast<int32_t>(count));
        at += count;
    }
    FUZZ_CHECK(scan.size == static_cast<int64_t>(file.size()));
    RecordHead head;
    formRecordHead(fullHeader.text(), head);
    const AppendPlan plan = planAppend(scan, head);
    std::vector<char> bytes(RECORD_BYTES_CAPACITY);
    const int32_t count = formAppendBytes(plan, head, fullRow.text(), bytes.data(),
                                          static_cast<int32_t>(bytes.size()));
    if (plan.refused) {
        FUZZ_CHECK(!written);
        FUZZ_CHECK(count == -1);
        return 0;
    }
    FUZZ_CHECK(count > 0);
    FUZZ_CHECK(plan.keptBytes >= 0 && static_cast<size_t>(plan.keptBytes) <= file.size());
    // Only a tail of NUL bytes and the bytes of a character cut short before
    // it go: bytes that open a character and the continuation bytes after them.
    const std::string kept = file.substr(0, static_cast<size_t>(plan.keptBytes));
    std::string gone = file.substr(kept.size());
    while (!gone.empty() && gone.back() == '\0') {
        gone.pop_back();
    }
    FUZZ_CHECK(gone.size() <= 3);
    for (size_t i = 0; i < gone.size(); ++i) {
        const auto b = static_cast<unsigned char>(gone[i]);
        FUZZ_CHECK(i == 0 ? b >= 0xC2 && b <= 0xF4 : b >= 0x80 && b <= 0xBF);
    }
    const std::string saved = kept + std::string(bytes.data(), static_cast<size_t>(count));
    std::vector<Record<char>> newRow;
    FUZZ_CHECK(readStrict(utf8(fullRow.text()), newRow) && newRow.size() == 1);
    if (written) {
        std::vector<Record<char>> header;
        FUZZ_CHECK(readStrict(utf8(fullHeader.text()), header) && header.size() == 1);
        checkRepaired(saved, cut, ends, whole, lineEnd, plan, header[0], newRow[0]);
    }
    FUZZ_CHECK(readLenientLast(saved) == newRow[0]);
    return 0;
}
