// generateReport: the dispatch from a report kind to its generator.
#include "engine/reports/report.h"

#include "engine/reports/report_generators.h"
#include "engine/text.h"

#include <algorithm>

namespace {

using Generator = SeverityLevel (*)(const ToolDefinition& tool, const double* values,
                                    wchar_t* result, int32_t resultCapacity, wchar_t* verdict,
                                    int32_t verdictCapacity);

// The generator of each report kind: a new kind is one row of this table.
struct ReportRow {
    ReportKind kind;
    Generator generate;
};

const ReportRow REPORTS[] = {
    {ShiftRoster, generateShiftRoster},
    {DoseTimetable, generateDoseTimetable},
    {BloodDrawOrder, generateBloodDrawOrder},
    {CriticalValues, generateCriticalValues},
    {HighAlertDrugs, generateHighAlertDrugs},
    {DrugCompatibility, generateDrugCompatibility},
    {FollowUpPlan, generateFollowUpPlan},
    {SurgicalSafetyChecklist, generateSurgicalSafetyChecklist},
    {HandoverTemplate, generateHandoverTemplate},
    {InfusionCard, generateInfusionCard},
    {LabPanels, generateLabPanels},
};

} // namespace

SeverityLevel generateReport(ReportKind kind, const ToolDefinition& tool, const double* values,
                             wchar_t* result, int32_t resultCapacity, wchar_t* verdict,
                             int32_t verdictCapacity) {
    // A missing buffer takes nothing, like a buffer without room.
    if (result == nullptr) {
        resultCapacity = 0;
    }
    if (verdict == nullptr) {
        verdictCapacity = 0;
    }
    copyBounded(result, resultCapacity, L"");
    copyBounded(verdict, verdictCapacity, L"");

    const ReportRow* const end = REPORTS + countOf(REPORTS);
    const ReportRow* const row =
        std::find_if(REPORTS, end, [kind](const ReportRow& r) { return r.kind == kind; });
    if (row != end) {
        return row->generate(tool, values, result, resultCapacity, verdict, verdictCapacity);
    }
    // No line break: the note is the whole text.
    appendBounded(result, resultCapacity, L"（该工具暂无自定义报告）");
    copyBounded(verdict, verdictCapacity, L"暂无报告内容");
    return 0;
}
