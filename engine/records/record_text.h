// The record file's rows as text: the header row and the data row of one
// save, each field quoted where a comma-separated reader needs it and the row
// cut, where it must be, without losing its closing quote or its CR LF.
#pragma once

#include "engine/tool_types.h"

#include <cstdint>

// Capacities in UTF-16 units, terminating zero included.
constexpr int32_t RECORD_HEADER_CAPACITY = 512;
// The result text a row takes whole: the window's result holds no more.
constexpr int32_t RECORD_RESULT_CAPACITY = 8192;
// Room for a row with the longest result, every input's value in full and
// every unit of them a doubled double quote (checked where the row is built).
constexpr int32_t RECORD_ROW_CAPACITY = 32768;

// Local date and time of one save, as the clock gives it.
struct RecordTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
};

// Writes the header row "时间,工具,<label>...,结果" ending in CR LF, each label
// cut to 126 units; a row too long for the capacity is cut but keeps its
// quotes closed and its CR LF. A null row or a capacity below 1 writes nothing.
void buildHeaderRow(const ToolDefinition& tool, wchar_t* row, int32_t capacity);

// Writes one data row: date and time, the tool's name, label=value for each
// input (the label cut to 126 units, the value as formatDecimal writes it),
// the result text, CR LF. Returns true when every field is whole; a result
// of RECORD_RESULT_CAPACITY units or more, or a row too long for capacity, is
// cut (quotes kept closed, CR LF kept) and returns false. A null resultText
// counts as empty, null inputValues as no inputs; a null row or a capacity
// below 1 writes nothing and returns false.
bool buildDataRow(const ToolDefinition& tool, const double* inputValues, const wchar_t* resultText,
                  const RecordTime& time, wchar_t* row, int32_t capacity);
