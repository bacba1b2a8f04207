// The text that Copy puts on the clipboard after the tool's name. A formula
// tool's copy names the inputs its result was computed from, so that a result
// pasted into a chart note can be checked by the next reader.
#pragma once

#include "engine/tool_types.h"

#include <cstdint>

// Writes the first inputCount values as "label value unit" joined by "，"
// ("体重 15 kg，脱水程度 5 %"), each value as the plain decimal that reads back
// as it (formatDecimal: "80.00001", "1234567"); an input whose unit is null
// or empty gets neither the space nor a unit. Null values or a tool without
// inputs give empty text; a line that does not fit is cut; a null line or a
// capacity below 1 writes nothing.
void formatInputsLine(const ToolDefinition& tool, const double* values, wchar_t* line,
                      int32_t capacity);

// Writes what follows the name on the clipboard: for a formula tool the
// inputs line, CR LF and prepared (the result text, "—— " and the verdict);
// for a report kind prepared alone. Cut at capacity - 1 units; a null text or
// a capacity below 1 writes nothing.
void formatCopyText(const ToolDefinition& tool, const double* values, const wchar_t* prepared,
                    wchar_t* text, int32_t capacity);
