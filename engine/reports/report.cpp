// generateReport: the dispatch from a report kind to its generator.
#include "engine/reports/report.h"

#include "engine/reports/report_generators.h"
#include "engine/text.h"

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

    switch (kind) {
    case ShiftRoster:
        return generateShiftRoster(tool, values, result, resultCapacity, verdict, verdictCapacity);
    case DoseTimetable:
        return generateDoseTimetable(tool, values, result, resultCapacity, verdict,
                                     verdictCapacity);
    case BloodDrawOrder:
        return generateBloodDrawOrder(tool, values, result, resultCapacity, verdict,
                                      verdictCapacity);
    case CriticalValues:
        return generateCriticalValues(tool, values, result, resultCapacity, verdict,
                                      verdictCapacity);
    case HighAlertDrugs:
        return generateHighAlertDrugs(tool, values, result, resultCapacity, verdict,
                                      verdictCapacity);
    case DrugCompatibility:
        return generateDrugCompatibility(tool, values, result, resultCapacity, verdict,
                                         verdictCapacity);
    case FollowUpPlan:
        return generateFollowUpPlan(tool, values, result, resultCapacity, verdict, verdictCapacity);
    case SurgicalSafetyChecklist:
        return generateSurgicalSafetyChecklist(tool, values, result, resultCapacity, verdict,
                                               verdictCapacity);
    case HandoverTemplate:
        return generateHandoverTemplate(tool, values, result, resultCapacity, verdict,
                                        verdictCapacity);
    case InfusionCard:
        return generateInfusionCard(tool, values, result, resultCapacity, verdict, verdictCapacity);
    case LabPanels:
        return generateLabPanels(tool, values, result, resultCapacity, verdict, verdictCapacity);
    default:
        break;
    }
    // No line break: the note is the whole text.
    appendBounded(result, resultCapacity, L"（该工具暂无自定义报告）");
    copyBounded(verdict, verdictCapacity, L"暂无报告内容");
    return 0;
}
