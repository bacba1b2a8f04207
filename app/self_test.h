// The headless self-test: evaluate a tool with its defaults and report.
#pragma once

#include "engine/tool.h"

#include <cstdint>

// Capacity of the whole self-test report in units.
constexpr int32_t SELF_TEST_REPORT_CAPACITY = 16384;

// Builds the self-test report of tool with its default inputs into report
// (cut at its capacity). Returns the exit code: 2 when any output formula
// fails, 0 otherwise (always 0 for a report-kind tool).
int buildSelfTestReport(const ToolDefinition& tool, wchar_t* report, int32_t capacity);

// Exit code of a self-test whose report file could not be written whole: a
// script that checks the code alone must not take it for a passed check, so
// it wins over the evaluation's 0 or 2.
constexpr int SELF_TEST_NO_REPORT = 3;

// Runs the self-test of the built-in tool and writes its report as UTF-8 to
// reportPath. Returns 0 or 2 as buildSelfTestReport does when the report was
// written, SELF_TEST_NO_REPORT (and no file) when it was not.
int runSelfTest(const wchar_t* reportPath);
