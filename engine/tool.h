// The tool's evaluation into result text, verdict and severity level, and the
// one tool this program carries. Includes the record types and the value
// formatting, which every user of a tool needs beside it.
#pragma once

#include "engine/format.h"
#include "engine/tool_types.h"

#include <cstdint>

// The pediatric dehydration fluid plan, the one tool this program carries.
const ToolDefinition& builtInTool();

// Evaluates the tool on one value per input into result text, verdict and a
// copy of the result; stores the level and returns it. Never fails: a formula
// that cannot be computed adds a warning line, no matching rule gives the
// default verdict at level 0, and texts that do not fit are cut. A tool with
// a report kind other than FormulaTool writes its built-in report instead.
SeverityLevel evaluateTool(const ToolDefinition& tool, const double* inputValues, wchar_t* result,
                           int32_t resultCapacity, wchar_t* verdict, int32_t verdictCapacity,
                           int32_t* level, wchar_t* resultCopy, int32_t copyCapacity);
