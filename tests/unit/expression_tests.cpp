// The formula language, case by case, with w = 15 and pct = 5.
#include "engine/expression.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Both inputs are unbounded, and their values come from INPUT_VALUES by position: w = 15, pct = 5.
const InputField INPUTS[] = {{"w", L"体重", L"kg", 15, NO_BOUND, NO_BOUND},
                             {"pct", L"脱水程度", L"%", 5, NO_BOUND, NO_BOUND}};
// The output's formula string is not evaluated when its name appears in an expression. The name
// "deficit" reads the matching slot of the output values array, which is 0 here.
const OutputField OUTPUTS[] = {{"deficit", L"累积损失", L"ml", "w*pct*10", "f0"}};
const ToolDefinition TOOL = {1,      L"t", nullptr, L"c", L"r",    nullptr,    2,
                             INPUTS, 1,    OUTPUTS, 0,    nullptr, FormulaTool};
const double INPUT_VALUES[] = {15, 5};
const double OUTPUT_VALUES[] = {0};

constexpr double INF = std::numeric_limits<double>::infinity();
constexpr double NAN_VALUE = std::numeric_limits<double>::quiet_NaN();

// value is what evaluateExpression returns even when it fails. fails is the flag it must write: 1
// for failure, 0 otherwise.
struct Case {
    const char* expression;
    double value;
    int fails;
};

const Case CASES[] = {
    {"1+2*3", 7, 0},
    {"10-4-3", 3, 0},
    {"2^3^2", 512, 0},
    {"-2^2", 4, 0}, // the prefix binds tighter than "^"
    {"-(2^2)", -4, 0},
    {"2^-1", 0.5, 0},
    {"2*-3", -6, 0},
    {"2--3", 5, 0},
    {"++2", 2, 0},
    {"!0", 1, 0},
    {"!5", 0, 0},
    {"!-0", 1, 0},
    {"2*3%4", 2, 0},
    {"-7%3", -1, 0},
    {"7%-3", 1, 0},
    {"7.5%2", 1.5, 0},
    {"1e3", 1000, 0},
    {".5", 0.5, 0},
    {"5.", 5, 0},
    {"0x10", 16, 0},
    {"0x1p4", 16, 0},
    {"2.5E-2", 0.025, 0},
    {"(1<2)<3", 1, 0},
    // Each comparison at, just below and just above equality.
    {"2<=2", 1, 0},
    {"2<2", 0, 0},
    {"2>=2", 1, 0},
    {"2>2", 0, 0},
    {"2==2", 1, 0},
    {"2!=2", 0, 0},
    {"1<=2", 1, 0},
    {"3<=2", 0, 0},
    {"1>=2", 0, 0},
    {"3>=2", 1, 0},
    {"1<2", 1, 0},
    {"3<2", 0, 0},
    {"1>2", 0, 0},
    {"3>2", 1, 0},
    {"1==2", 0, 0},
    {"1!=2", 1, 0},
    {"w<=15", 1, 0},
    {"w < 15", 0, 0},
    {"1<2<3", 1, 1}, // only one comparison per level
    {"1 && 0", 0, 0},
    {"1&&0", 0, 0}, // no blanks around the operators either
    {"0||1", 1, 0},
    {"2&&3", 1, 0},
    {"0 || 2", 1, 0},
    {"2 && 3", 1, 0},
    {"w>10 ? 1 : 2", 1, 0},
    {"0 ? 1 : 0 ? 2 : 3", 3, 0},
    {"1 ? 2 : 1/0", 2, 1}, // both branches are evaluated
    {"1 || 1/0", 1, 1},    // no short-circuit
    {"1 ? 2", 2, 1},
    {"pct*w", 75, 0},
    {"W", 0, 1},
    {"sqrt (16)", 4, 0},
    {"sqrt(-1)", 0, 1},
    {"sqrt(0)", 0, 0},
    {"log10(0)", 0, 1},
    {"log(-1)", 0, 1},
    {"log(0)", 0, 1},
    {"log(1)", 0, 0},
    {"log10(100)", 2, 0},
    {"log10(-1)", 0, 1},
    {"exp(0)", 1, 0},
    {"round(2.5)", 3, 0},
    {"round(-2.5)", -2, 0},
    {"floor(-1.5)", -2, 0},
    {"ceil(1.2)", 2, 0},
    {"abs(-3)", 3, 0},
    {"sign(-0.5)", -1, 0},
    {"sign(0)", 0, 0},
    {"sign(7)", 1, 0},
    {"cbrt(64)", 3.9999999999999996, 0}, // a power, not a true cube root
    {"cbrt(-27)", -3, 0},
    {"min(2,3)", 2, 0},
    {"max(2,3)", 3, 0},
    {"pow(2,10)", 1024, 0},
    {"mod(7,3)", 1, 0},
    {"mod(7,0)", 0, 1},
    {"7%0", 0, 1},
    {"1/0", 0, 1},
    {"1/-0", 0, 1},
    {"1/0+5", 5, 1},
    {"2*1/0*3", 0, 1}, // the whole chain of factors is dropped
    {"min(1)", 0, 1},
    {"sqrt(4,5)", 0, 1},
    {"max(1,2,3)", 2, 1},
    {"foo", 0, 1},
    {"foo(1)", 0, 1},
    {"f()", 0, 1},
    {"w(2)", 0, 1}, // a call of a function named w
    {"x+1", 1, 1},
    {"", 0, 1},
    {"   ", 0, 1},
    {"2 3", 2, 1},
    {"2w", 2, 1},
    {"2e", 2, 1},
    {"1.2.3", 1.2, 1},
    {".", 0, 1},
    {".e5", 0, 1},
    {"(1+2", 3, 1},
    {"2**3", 2, 1},
    {"1 = 1", 1, 1},
    {"1 | 1", 1, 1},
    {"1 & 1", 1, 1},
    {"1 < = 2", 0, 1}, // no blank inside an operator
    {"2+", 2, 1},
    {"*3", 0, 1},
    {"()", 0, 1},
    {"1e999", INF, 1},
    {"exp(1000)", INF, 1},
    {"-1e999", -INF, 1},
    {"pow(-8,1/3)", NAN_VALUE, 1},
    {"max(pow(-1,0.5),3)", 3, 0},
    {"min(pow(-1,0.5),3)", 3, 0},
    {"min(3,pow(-1,0.5))", NAN_VALUE, 1},
    {"max(3,pow(-1,0.5))", NAN_VALUE, 1},
    {"!pow(-1,0.5)", 0, 0},
    {"pow(-1,0.5) != 0", 1, 0},
    {"pow(-1,0.5) == pow(-1,0.5)", 0, 0},
    {"pow(-1,0.5) < 1", 0, 0},
    {"pow(-1,0.5) ? 1 : 2", 1, 0},
    {"deficit", 0, 0},
    {"1\t+ 2\r\n", 3, 0},
    {"1\v+2", 1, 1}, // vertical tab is no whitespace
    {"1\f+2", 1, 1},
    {"abcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcdefghijabcd", 0, 1},
    {"w<=10?100*w:w<=20?1000+50*(w-10):1500+20*(w-20)", 1250, 0},
    {"1 ? 2 3", 2, 1},
    {"0 ? 1 2", 2, 1}, // missing ":": the second branch is read from there
};

TEST(Expression, EvaluatesEachCaseToItsValueAndFlag) {
    for (const Case& c : CASES) {
        // The flag starts at -1 so that a call which never writes it fails the comparison.
        int32_t failed = -1;
        const double value =
            evaluateExpression(TOOL, c.expression, INPUT_VALUES, OUTPUT_VALUES, &failed);
        // Every case runs in one test, so the trace names the expression behind a failing
        // expectation.
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(failed, c.fails);
        // NaN never equals itself, so NaN expectations are checked with isnan.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value));
        } else {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST(Expression, NegationOfZeroIsNegativeZero) {
    int32_t failed = -1;
    // "-0" must negate rather than compute 0 - 0, which would give +0 and clear the sign bit.
    const double value = evaluateExpression(TOOL, "-0", INPUT_VALUES, OUTPUT_VALUES, &failed);
    EXPECT_EQ(failed, 0);
    EXPECT_TRUE(std::signbit(value));
}

TEST(Expression, NullExpressionFails) {
    int32_t failed = -1;
    // A null expression is not read at all: it returns 0 and sets the flag.
    EXPECT_EQ(evaluateExpression(TOOL, nullptr, INPUT_VALUES, OUTPUT_VALUES, &failed), 0.0);
    EXPECT_EQ(failed, 1);
}

TEST(Expression, OutputNamesReadTheGivenOutputValues) {
    const double outputs[] = {750};
    int32_t failed = -1;
    // deficit reads 750 from the array passed in, so deficit/2 = 375.
    EXPECT_EQ(evaluateExpression(TOOL, "deficit/2", INPUT_VALUES, outputs, &failed), 375.0);
    EXPECT_EQ(failed, 0);
}

TEST(Expression, FirstInputWinsOverOutputAndLaterInputWithTheSameKey) {
    const InputField inputs[] = {{"a", L"A", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"a", L"B", nullptr, 0, NO_BOUND, NO_BOUND}};
    const OutputField outputs[] = {{"a", L"C", nullptr, "1", nullptr},
                                   {"b", L"D", nullptr, "1", nullptr}};
    const ToolDefinition tool = {1,      L"t", nullptr, L"c", L"r",    nullptr,    2,
                                 inputs, 2,    outputs, 0,    nullptr, FormulaTool};
    const double inputValues[] = {3, 4};
    const double outputValues[] = {5, 6};
    int32_t failed = -1;
    // a resolves to the first input (3) and b to the second output (6), giving 3*10+6 = 36. If the
    // later input won, the result would be 46; if the output named a won, it would be 56.
    EXPECT_EQ(evaluateExpression(tool, "a*10+b", inputValues, outputValues, &failed), 36.0);
    EXPECT_EQ(failed, 0);
}

TEST(Expression, InputNamedLikeAFunctionIsReadAsAValue) {
    const InputField inputs[] = {{"min", L"A", nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {1,      L"t", nullptr, L"c", L"r",    nullptr,    1,
                                 inputs, 0,    nullptr, 0,    nullptr, FormulaTool};
    const double inputValues[] = {7};
    int32_t failed = -1;
    // A name not followed by "(" is a value, so min reads the input 7, and min(1,2) is the
    // function, giving 1: 7 + 1 = 8. With no outputs, a null output array is passed.
    EXPECT_EQ(evaluateExpression(tool, "min + min(1,2)", inputValues, nullptr, &failed), 8.0);
    EXPECT_EQ(failed, 0);
}

// Thousands of nested levels must fail cleanly instead of exhausting the
// stack; moderate nesting still works.
TEST(Expression, DeepNestingFailsWithoutCrashing) {
    constexpr int DEEP = 100000;
    // Each opener nests one level per repeat. "(" gets its matching ")" and "1?" gets one ":1" per
    // level, so the only fault left is depth: 100000 levels must set the flag instead of
    // overflowing the stack.
    const std::string opener[] = {"(", "-", "!", "2^", "1?"};
    for (const std::string& open : opener) {
        std::string text;
        for (int i = 0; i < DEEP; ++i) {
            text += open;
        }
        text += "1";
        if (open == "(") {
            text += std::string(DEEP, ')');
        }
        if (open == "1?") {
            for (int i = 0; i < DEEP; ++i) {
                text += ":1";
            }
        }
        int32_t failed = -1;
        SCOPED_TRACE(open);
        evaluateExpression(TOOL, text.c_str(), INPUT_VALUES, OUTPUT_VALUES, &failed);
        EXPECT_EQ(failed, 1);
    }
    // Fifty levels lie well inside the bound and still read w = 15.
    std::string fifty = std::string(50, '(') + "w" + std::string(50, ')');
    int32_t failed = -1;
    EXPECT_EQ(evaluateExpression(TOOL, fifty.c_str(), INPUT_VALUES, OUTPUT_VALUES, &failed), 15.0);
    EXPECT_EQ(failed, 0);
}

// 100 nested levels are read, the 101st fails.
TEST(Expression, NestingFailsJustPastTheBound) {
    const struct {
        int levels;
        int32_t fails;
    } cases[] = {{100, 0}, {101, 1}};
    for (const auto& c : cases) {
        // w is wrapped in the given number of parentheses. At 101 the flag is set and the value is
        // left unchecked.
        const std::string text = std::string(static_cast<size_t>(c.levels), '(') + "w" +
                                 std::string(static_cast<size_t>(c.levels), ')');
        int32_t failed = -1;
        SCOPED_TRACE(c.levels);
        const double value =
            evaluateExpression(TOOL, text.c_str(), INPUT_VALUES, OUTPUT_VALUES, &failed);
        EXPECT_EQ(failed, c.fails);
        if (c.fails == 0) {
            EXPECT_EQ(value, 15.0);
        }
    }
}

// Names start with a letter or "_" and go on with letters, digits and "_":
// the first and last of each range count.
TEST(Expression, NamesTakeEveryLetterDigitAndUnderscore) {
    const InputField inputs[] = {{"a", L"A", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"z", L"Z", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"A", L"A", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"Z", L"Z", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"_", L"_", nullptr, 0, NO_BOUND, NO_BOUND},
                                 {"a0_9", L"D", nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {1,      L"t", nullptr, L"c", L"r",    nullptr,    6,
                                 inputs, 0,    nullptr, 0,    nullptr, FormulaTool};
    // Powers of two make the sum 1+2+4+8+16+32 = 63 only if each name resolves to its own input.
    const double inputValues[] = {1, 2, 4, 8, 16, 32};
    int32_t failed = -1;
    EXPECT_EQ(evaluateExpression(tool, "a+z+A+Z+_+a0_9", inputValues, nullptr, &failed), 63.0);
    EXPECT_EQ(failed, 0);
}

// A name is read up to 63 characters: a key of 63 reads whole; a 64th
// character stays unread, so that the formula fails after the value.
TEST(Expression, NamesAreReadUpTo63Characters) {
    const std::string key(63, 'k');
    const InputField inputs[] = {{key.c_str(), L"K", nullptr, 0, NO_BOUND, NO_BOUND}};
    const ToolDefinition tool = {1,      L"t", nullptr, L"c", L"r",    nullptr,    1,
                                 inputs, 0,    nullptr, 0,    nullptr, FormulaTool};
    const double inputValues[] = {7};
    int32_t failed = -1;
    EXPECT_EQ(evaluateExpression(tool, key.c_str(), inputValues, nullptr, &failed), 7.0);
    EXPECT_EQ(failed, 0);
    // The first 63 characters match the key and read 7. The leftover 64th k is unread text, so the
    // flag is set while 7 is still returned.
    const std::string longer = key + "k";
    EXPECT_EQ(evaluateExpression(tool, longer.c_str(), inputValues, nullptr, &failed), 7.0);
    EXPECT_EQ(failed, 1);
}

// min and max give their first argument only when it is strictly smaller or
// greater: of two equal values, such as 0 and -0, the second.
TEST(Expression, MinAndMaxOfEqualValuesGiveTheSecond) {
    const struct {
        const char* expression;
        bool negative;
    } cases[] = {
        {"min(0,-0)", true}, {"min(-0,0)", false}, {"max(0,-0)", true}, {"max(-0,0)", false}};
    for (const auto& c : cases) {
        int32_t failed = -1;
        const double value =
            evaluateExpression(TOOL, c.expression, INPUT_VALUES, OUTPUT_VALUES, &failed);
        SCOPED_TRACE(c.expression);
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(std::signbit(value), c.negative);
        EXPECT_EQ(failed, 0);
    }
}

TEST(Expression, ManyPrefixPlusSignsAreSkippedWithoutNesting) {
    // 100000 plus signs are far past the 100-level nesting bound, yet must read as 2 without
    // failing, so prefix plus is skipped rather than nested.
    const std::string text = std::string(100000, '+') + "2";
    int32_t failed = -1;
    EXPECT_EQ(evaluateExpression(TOOL, text.c_str(), INPUT_VALUES, OUTPUT_VALUES, &failed), 2.0);
    EXPECT_EQ(failed, 0);
}

} // namespace
