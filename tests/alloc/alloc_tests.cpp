// The engine computes in caller buffers and fixed scratch only: no call may
// reach the heap. This native test replaces glibc's allocator entry points
// with counting ones and runs the engine between two readings.
#include "engine/decimal_text.h"
#include "engine/entry.h"
#include "engine/entry_messages.h"
#include "engine/expression.h"
#include "engine/reports/report.h"
#include "engine/text.h"
#include "engine/tool.h"

#include <cstddef>
#include <gtest/gtest.h>

extern "C" {
// glibc's own allocator entry points; the replacements below forward to them, so counted calls
// still allocate normally.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {
// Counts allocations while a measurement runs; single-threaded test.
struct AllocationCounter {
    bool counting;
    long count;
};
// Zero-initialized as a global, so nothing is counted until allocationsDuring switches counting
// on.
AllocationCounter counter;

// Counts only during a measurement, so allocations by the test framework between measurements do
// not count.
void note() {
    if (counter.counting) {
        ++counter.count;
    }
}
} // namespace

extern "C" void* malloc(size_t size) {
    note();
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size) {
    note();
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size) {
    note();
    return __libc_realloc(block, size);
}
// Releases are not counted: the tests check only that no memory is acquired.
extern "C" void free(void* block) {
    __libc_free(block);
}

namespace {

// Resets the count, counts every malloc, calloc and realloc made while work runs, then stops
// counting. A nested call would reset the outer count.
template <typename Work> long allocationsDuring(Work work) {
    counter = {true, 0};
    work();
    counter.counting = false;
    return counter.count;
}

TEST(Allocation, EvaluateToolAndExpressionsUseNoHeap) {
    const ToolDefinition& tool = builtInTool();
    // Each pair is w and pct of the built-in tool; the last pair has extreme magnitudes, so
    // results far outside any ordinary range are formatted too.
    const double inputs[][2] = {{15, 5}, {8, 12}, {25, 7}, {1e300, -1e300}};
    for (const auto& values : inputs) {
        wchar_t result[4096];
        wchar_t verdict[512];
        wchar_t copy[8192];
        int32_t level = 0;
        EXPECT_EQ(allocationsDuring([&] {
                      evaluateTool(tool, values, result, countOf(result), verdict, countOf(verdict),
                                   &level, copy, countOf(copy));
                  }),
                  0);
    }
    // Covers plain arithmetic, functions, an overflowing literal, hex-float and exponent literals,
    // a conditional over a NaN from pow(-1, 0.5) and an unknown function. Failing formulas are
    // measured as well as working ones.
    const char* formulas[] = {"w*pct*10/2/8", "sqrt(w)+log(pct)^2",           "1e999",
                              "0x1p4+.5e-3",  "max(pow(-1,0.5),3) ? w : pct", "unknown_name(1,2)"};
    const double values[] = {15, 5};
    // Sixteen zeros, one per possible output (MAX_TOOL_OUTPUTS).
    const double outputs[16] = {};
    for (const char* formula : formulas) {
        int32_t failed = 0;
        EXPECT_EQ(
            allocationsDuring([&] { evaluateExpression(tool, formula, values, outputs, &failed); }),
            0)
            << formula;
    }
}

TEST(Allocation, FormattingUsesNoHeap) {
    // nullptr takes the default code path; "F0" is no known code.
    const char* codes[] = {"f0", "f1", "f2", "f3", "int", "pct", "date", nullptr, "F0"};
    // Includes zero, a negative that rounds towards zero, ±1e300 and 9.3e18, which lies past the
    // 64-bit integer range.
    const double values[] = {0, -0.4, 46.875, 1e300, -1e300, 9.3e18, 2932897, -719163.5};
    for (const char* code : codes) {
        for (double value : values) {
            wchar_t text[128];
            EXPECT_EQ(allocationsDuring([&] { formatValue(code, value, text, countOf(text)); }), 0);
        }
    }
    wchar_t text[256];
    EXPECT_EQ(allocationsDuring([&] {
                  // One format mixes wide and narrow strings, int, double, a zero-padded long
                  // long, a wide char and a literal percent, so each conversion path is measured.
                  formatBounded(text, countOf(text), L"%ls|%d|%.6g|%04lld|%s|%c|%%", L"体重", 7,
                                0.1, -5LL, "key", L'A');
                  // The smallest long long, the extreme day number.
                  civilFromDays(-9223372036854775807LL - 1, text, countOf(text));
              }),
              0);
}

TEST(Allocation, ReadingEntriesUsesNoHeap) {
    // Filled with nines to exactly MAX_ENTRY_LENGTH units, the longest entry there can be.
    wchar_t digits[MAX_ENTRY_LENGTH + 1];
    for (wchar_t& unit : digits) {
        unit = L'9';
    }
    digits[MAX_ENTRY_LENGTH] = L'\0';
    // Full-width digits, unit suffixes, hex, an overflowing exponent, a comma decimal, "nan", the
    // empty entry and the longest one.
    const wchar_t* entries[] = {L"15",  L"",    L"１５．５", L"12公斤",   L"0x1p3", L"1e999",
                                L"7,5", L"nan", L"30斤",     L"１２ｋｇ", digits};
    for (const wchar_t* entry : entries) {
        double value = 0.0;
        EXPECT_EQ(allocationsDuring([&] { readEntry(entry, L"kg", &value); }), 0);
    }
}

TEST(Allocation, TextsAboutEntriesUseNoHeap) {
    // The smallest subnormal double and a huge value.
    const double values[] = {5e-324, 1e300};
    wchar_t text[DECIMAL_TEXT_CAPACITY];
    wchar_t message[4200];
    EXPECT_EQ(allocationsDuring([&] {
                  for (double value : {80.00001, -0.0, 1e-7, 1e300, 5e-324, 1.0 / 3.0}) {
                      formatDecimal(value, text, countOf(text));
                  }
                  formatRangeQuestion(builtInTool(), values, message, countOf(message));
                  formatOverrideNote(builtInTool(), values, message, countOf(message));
                  formatRefusal(builtInTool(), 0, EntryRefusal::NotTheUnit, message,
                                countOf(message));
              }),
              0);
}

// A hand-made tool with no outputs or rules, whose inputs carry the keys the report generators
// look up.
TEST(Allocation, EveryReportKindUsesNoHeap) {
    // One tool that carries every key the generators read, at values that
    // make the longest reports.
    const InputField inputs[] = {
        {"nurses", L"护士", nullptr, 40, NO_BOUND, NO_BOUND},
        {"days", L"天数", nullptr, 31, NO_BOUND, NO_BOUND},
        {"start", L"起始", nullptr, 7.75, NO_BOUND, NO_BOUND},
        {"interval", L"间隔", nullptr, 1.5, NO_BOUND, NO_BOUND},
        {"times", L"次数", nullptr, 30, NO_BOUND, NO_BOUND},
        {"kind", L"项目", nullptr, 1, NO_BOUND, NO_BOUND},
        {"drugA", L"药A", nullptr, 2, NO_BOUND, NO_BOUND},
        {"drugB", L"药B", nullptr, 1, NO_BOUND, NO_BOUND},
        {"gap", L"间隔", nullptr, 14, NO_BOUND, NO_BOUND},
        {"beds", L"床数", nullptr, 30, NO_BOUND, NO_BOUND},
        {"bed", L"床号", nullptr, 12, NO_BOUND, NO_BOUND},
        {"dose", L"药量", nullptr, 2.5, NO_BOUND, NO_BOUND},
        {"volume", L"溶媒", nullptr, 250, NO_BOUND, NO_BOUND},
        {"gtt", L"滴速", nullptr, 40, NO_BOUND, NO_BOUND},
        {"panel", L"套餐", nullptr, 2, NO_BOUND, NO_BOUND},
    };
    // Each value is that input's default.
    double values[countOf(inputs)];
    for (int32_t i = 0; i < countOf(inputs); ++i) {
        values[i] = inputs[i].defaultValue;
    }
    // The tool's own report kind does not matter here: generateReport is passed each kind
    // explicitly.
    const ToolDefinition tool = {901,     L"报告",         nullptr,    L"护理", L"参考",
                                 nullptr, countOf(inputs), inputs,     0,       nullptr,
                                 0,       nullptr,         ShiftRoster};
    wchar_t result[8192];
    wchar_t verdict[512];
    // The C library loads the local time zone on its first use, once per
    // process: the follow-up plan runs once before anything is counted.
    generateReport(FollowUpPlan, tool, values, result, countOf(result), verdict, countOf(verdict));
    // Kinds -1 and 12 lie outside the enum. Capacity 100 forces reports to be cut, so truncation
    // is measured as well as full output.
    for (int32_t kind = -1; kind <= 12; ++kind) {
        for (int32_t capacity : {8192, 4096, 100}) {
            EXPECT_EQ(allocationsDuring([&] {
                          generateReport(static_cast<ReportKind>(kind), tool, values, result,
                                         capacity, verdict, countOf(verdict));
                      }),
                      0)
                << "kind " << kind << " capacity " << capacity;
        }
    }
}

} // namespace
