// The plausible ranges that tool definitions carry: the built-in tool's, and
// every definition's default values inside its own ranges, so that a fresh
// window and Reset calculate without a question.
#include "engine/entry.h"
#include "engine/tool.h"
#include "tests/driver/test_tools.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

struct NamedTool {
    std::wstring name;
    const ToolDefinition* tool;
};

void PrintTo(const NamedTool& named, std::ostream* out) {
    *out << testing::PrintToString(named.name);
}

std::vector<NamedTool> everyTool() {
    std::vector<NamedTool> tools = {{L"builtin", &builtInTool()}};
    for (int32_t i = 0; i < TEST_TOOL_COUNT; ++i) {
        tools.push_back({TEST_TOOLS[i].name, &TEST_TOOLS[i].tool});
    }
    return tools;
}

class EveryTool : public testing::TestWithParam<NamedTool> {};

TEST_P(EveryTool, DefaultsLieInsideTheirRanges) {
    const ToolDefinition& tool = *GetParam().tool;
    for (int32_t i = 0; i < tool.inputCount; ++i) {
        const InputField& input = tool.inputs[i];
        EXPECT_TRUE(isPlausible(input, input.defaultValue))
            << input.key << " = " << input.defaultValue << " in [" << input.plausibleMin << ", "
            << input.plausibleMax << "]";
    }
}

TEST_P(EveryTool, DefaultsArePossible) {
    const ToolDefinition& tool = *GetParam().tool;
    for (int32_t i = 0; i < tool.inputCount; ++i) {
        EXPECT_TRUE(isPossible(tool.inputs[i], tool.inputs[i].defaultValue)) << tool.inputs[i].key;
    }
}

INSTANTIATE_TEST_SUITE_P(Definitions, EveryTool, testing::ValuesIn(everyTool()));

struct Range {
    const char* key;
    double min;
    double max;
};

TEST(BuiltInTool, RangesCatchTenFoldAndUnitSlips) {
    // Weight: from about 3 kg, where the formulas start, up to adult size;
    // dehydration: the clinical degrees, 1 % to 15 %.
    const Range expected[] = {{"w", 3, 80}, {"pct", 1, 15}};
    const ToolDefinition& tool = builtInTool();
    ASSERT_EQ(tool.inputCount, 2);
    for (int32_t i = 0; i < tool.inputCount; ++i) {
        EXPECT_STREQ(tool.inputs[i].key, expected[i].key);
        EXPECT_EQ(tool.inputs[i].plausibleMin, expected[i].min) << expected[i].key;
        EXPECT_EQ(tool.inputs[i].plausibleMax, expected[i].max) << expected[i].key;
    }
}

struct Limits {
    const char* key;
    PossibleLimit min;
    PossibleLimit max;
};

TEST(BuiltInTool, LimitsRefuseWhatNoPatientHas) {
    // A weight is more than 0 kg; a degree of dehydration is 0 % (none) or
    // more, and less than the whole body.
    const Limits expected[] = {{"w", {0, false}, NO_LIMIT}, {"pct", {0, true}, {100, false}}};
    const ToolDefinition& tool = builtInTool();
    ASSERT_EQ(tool.inputCount, 2);
    for (int32_t i = 0; i < tool.inputCount; ++i) {
        const InputField& input = tool.inputs[i];
        EXPECT_STREQ(input.key, expected[i].key);
        for (const auto& [shown, wanted] : {std::pair{input.possibleMin, expected[i].min},
                                            {input.possibleMax, expected[i].max}}) {
            EXPECT_TRUE(shown.value == wanted.value ||
                        (std::isnan(shown.value) && std::isnan(wanted.value)))
                << expected[i].key;
            EXPECT_EQ(shown.included, wanted.included) << expected[i].key;
        }
    }
}

} // namespace
