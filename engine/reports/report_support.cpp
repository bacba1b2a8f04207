// Operations shared by the report generators.
#include "engine/reports/report_support.h"
#include "engine/text.h"

#include <cmath>
#include <cstring>

double findInputValue(const ToolDefinition& tool, const double* values, const char* key) {
    if (key == nullptr || values == nullptr || tool.inputs == nullptr) {
        return 0.0;
    }
    for (int32_t i = 0; i < tool.inputCount; ++i) {
        const char* inputKey = tool.inputs[i].key;
        if (inputKey != nullptr && std::strcmp(inputKey, key) == 0) {
            return values[i];
        }
    }
    return 0.0;
}

int32_t truncateToInt(double value) {
    const double whole = std::trunc(value);
    // Written so that NaN fails the test too.
    if (!(whole >= -2147483648.0 && whole <= 2147483647.0)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(whole);
}

void appendLine(wchar_t* buffer, int32_t capacity, const wchar_t* line) {
    wchar_t cut[REPORT_LINE_CAPACITY];
    copyBounded(cut, countOf(cut), line);
    appendBounded(buffer, capacity, cut);
    // appendBounded cuts this too: one unit of room left takes the CR alone.
    appendBounded(buffer, capacity, L"\r\n");
}
