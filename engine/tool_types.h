// The record types of a tool definition: constant data describing one
// calculator, read by the evaluator, the report generators and the window.
#pragma once

#include <cstdint>
#include <limits>

// At most this many inputs and outputs per tool: the window keeps 16 fields
// and evaluation computes into a fixed array of 16 values.
constexpr int32_t MAX_TOOL_INPUTS = 16;
constexpr int32_t MAX_TOOL_OUTPUTS = 16;

using SeverityLevel = int32_t;

// What a tool computes: 0 evaluates its formulas, 1 to 11 select a built-in
// report generator, any other value yields the note for a tool without one.
enum ReportKind : int32_t {
    FormulaTool = 0,
    ShiftRoster = 1,
    DoseTimetable = 2,
    BloodDrawOrder = 3,
    CriticalValues = 4,
    HighAlertDrugs = 5,
    DrugCompatibility = 6,
    FollowUpPlan = 7,
    SurgicalSafetyChecklist = 8,
    HandoverTemplate = 9,
    InfusionCard = 10,
    LabPanels = 11,
};

// A plausible bound of NO_BOUND leaves that side of the range open.
inline constexpr double NO_BOUND = std::numeric_limits<double>::quiet_NaN();

// One end of the values an input can have at all: a value beyond it, or on
// it unless it is included, is refused. A NaN (NO_BOUND) value leaves that
// side open.
struct PossibleLimit {
    double value;
    bool included;
};

inline constexpr PossibleLimit NO_LIMIT = {NO_BOUND, false};

struct InputField {
    const char* key;
    const wchar_t* label;
    const wchar_t* unit; // null or empty: none
    double defaultValue;
    // The range a clinician expects; Calculate asks before using a value
    // outside it. NaN (NO_BOUND) leaves a side open.
    double plausibleMin;
    double plausibleMax;
    // What no patient has (a weight of 0 kg, a dehydration of 100 %) is no
    // value to confirm but an entry to refuse.
    PossibleLimit possibleMin = NO_LIMIT;
    PossibleLimit possibleMax = NO_LIMIT;
};

struct OutputField {
    const char* key;
    const wchar_t* label;
    const wchar_t* unit;    // null or empty: none
    const char* expression; // null or empty makes the output fail
    const char* format;     // null reads as "f2"
};

struct VerdictRule {
    const char* condition; // empty: always true
    SeverityLevel level;
    const wchar_t* verdict;
};

struct ToolDefinition {
    int32_t id;
    const wchar_t* name;
    const wchar_t* subtitle; // may be null
    const wchar_t* category;
    const wchar_t* reference;
    const wchar_t* hint; // may be null
    int32_t inputCount;
    const InputField* inputs;
    int32_t outputCount;
    const OutputField* outputs;
    int32_t ruleCount;
    const VerdictRule* rules;
    ReportKind reportKind;
};
