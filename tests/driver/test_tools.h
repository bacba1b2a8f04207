// Tools made for tests, each showing a case the built-in tool never shows;
// the test tool window (tool_window.cpp) opens them by name, and the unit
// tests check them as they check the built-in tool.
#pragma once

#include "engine/tool_types.h"

#include <cstdint>

struct TestTool {
    const wchar_t* name; // as the test tool window takes it
    const ToolDefinition& tool;
};

// Every test tool, TEST_TOOL_COUNT of them.
extern const TestTool TEST_TOOLS[];
extern const int32_t TEST_TOOL_COUNT;
