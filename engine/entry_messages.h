// What Calculate tells a person about the entries: why one was refused, which
// values lie outside the range a clinician expects for them, and, once such
// values were confirmed, the note that goes with the result. Values and
// bounds are written as plain decimals that read back as the values used
// (decimal_text.h), so a text never contradicts the entry it is about.
#pragma once

#include "engine/entry.h"
#include "engine/tool.h"

#include <cstdint>

// Title of the box for a refused entry (warning icon).
inline constexpr wchar_t REFUSAL_TITLE[] = L"输入有误";
// Title of the box asking about implausible values (yes and no, warning icon).
inline constexpr wchar_t RANGE_QUESTION_TITLE[] = L"请核对输入";

// Writes the refusal of input index of tool into message: the line naming
// the entry by its position from 1 and its label, then the line naming the
// cause (None and Empty write the first line alone; Impossible names the
// input's possible limits). The text is cut at capacity.
void formatRefusal(const ToolDefinition& tool, int32_t index, EntryRefusal cause, wchar_t* message,
                   int32_t capacity);

// Writes the question about the values outside their inputs' plausible
// ranges into message: one line per such input in input order, an empty line
// and the question. Returns the index of the first such input, or -1 with the
// message empty when every value lies inside. The text is cut at capacity.
int32_t formatRangeQuestion(const ToolDefinition& tool, const double* values, wchar_t* message,
                            int32_t capacity);

// Writes the note that a result was calculated from confirmed values outside
// their plausible ranges: one line ending in CR LF per such input in input
// order ("注意：体重 150 kg 超出常见范围 3～80 kg，已确认后计算。"); empty when
// every value lies inside. The text is cut at capacity.
void formatOverrideNote(const ToolDefinition& tool, const double* values, wchar_t* note,
                        int32_t capacity);
