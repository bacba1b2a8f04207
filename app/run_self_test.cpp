/*
 * Builds the built-in tool's self-test report in a local buffer and writes it as UTF-8; a failed
 * write replaces the evaluation's exit code.
 */
#include "app/self_test.h"
#include "app/utf8_file.h"
#include "engine/text.h"

int runSelfTest(const wchar_t* reportPath) {
    wchar_t report[SELF_TEST_REPORT_CAPACITY];
    const int exitCode = buildSelfTestReport(builtInTool(), report, countOf(report));
    if (writeUtf8File(reportPath, report) != ERROR_SUCCESS) {
        return SELF_TEST_NO_REPORT;
    }
    return exitCode;
}
