// Recursive-descent evaluator: reads a formula once, left to right, and
// computes while it reads. Errors never stop the pass; they set the failure
// flag and the failing piece reads as its fallback value.
#include "engine/expression.h"
#include "engine/number.h"
#include "engine/portable_math.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Formulas of a tool nest a few levels; this bound keeps a hostile or broken
// formula (thousands of "(" or "-") from exhausting the stack. Each
// parenthesis, call, prefix "-" or "!", "^" and branch of "?:" is one level.
constexpr int MAX_NESTING = 100;

// A name is read into this scratch: 63 characters and the terminator.
constexpr int NAME_CAPACITY = 64;

// cbrt is a power with this exponent, not a true cube root.
constexpr double ONE_THIRD = 0.3333333333333333;

// Every parse function below returns with the cursor on the next token, past
// any whitespace, so the operator loops need not skip blanks themselves.
struct ExpressionContext {
    const ToolDefinition* tool;
    const double* inputValues;
    const double* outputValues;
    const char* cursor;
    const char* end; // the terminating zero
    bool failed;
    int depth;
};

double parseConditional(ExpressionContext& ctx);
double parsePower(ExpressionContext& ctx);
double parsePrimary(ExpressionContext& ctx);

// Tested first against ' ': every other character of a formula is above it,
// so the usual case costs one comparison.
bool isSpace(char c) {
    return c <= ' ' && (c == ' ' || c == '\t' || c == '\n' || c == '\r');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
bool isNameChar(char c) {
    return isLetter(c) || isDigit(c);
}

void skipSpaces(ExpressionContext& ctx) {
    while (isSpace(*ctx.cursor)) {
        ++ctx.cursor;
    }
}

// Length of prefix when text starts with it, else 0; an empty prefix gives 0.
size_t matchedLength(const char* text, const char* prefix) {
    size_t length = 0;
    for (; prefix[length] != 0; ++length) {
        if (text[length] != prefix[length]) {
            return 0;
        }
    }
    return length;
}

bool startsWith(const char* text, const char* prefix) {
    return matchedLength(text, prefix) != 0;
}

bool sameText(const char* a, const char* b) {
    return a && b && std::strcmp(a, b) == 0;
}

// Enters one nesting level; past MAX_NESTING the expression fails instead.
bool descend(ExpressionContext& ctx) {
    if (ctx.depth >= MAX_NESTING) {
        ctx.failed = true;
        return false;
    }
    ++ctx.depth;
    return true;
}

void ascend(ExpressionContext& ctx) {
    --ctx.depth;
}

// Descends, parses one nested operand with parse, and comes back up; a too
// deep operand reads as 0 and leaves the cursor on the next token.
double nested(ExpressionContext& ctx, double (*parse)(ExpressionContext&)) {
    if (!descend(ctx)) {
        skipSpaces(ctx);
        return 0.0;
    }
    const double value = parse(ctx);
    ascend(ctx);
    return value;
}

double truth(bool value) {
    return value ? 1.0 : 0.0;
}

// The functions of the language by name and argument count: a new function
// is one row of its table. Each sets failed on a domain error and then gives
// 0; a name in neither table fails the same way.
struct UnaryFunction {
    const char* name;
    double (*apply)(double x, bool& failed);
};

struct BinaryFunction {
    const char* name;
    double (*apply)(double a, double b, bool& failed);
};

double failWithZero(bool& failed) {
    failed = true;
    return 0.0;
}

// The remainder of a / b with a's sign; b == 0 fails.
double modOrFail(double a, double b, bool& failed) {
    return b == 0 ? failWithZero(failed) : std::fmod(a, b);
}

const UnaryFunction UNARY_FUNCTIONS[] = {
    {"sqrt", [](double x, bool& failed) { return x < 0 ? failWithZero(failed) : std::sqrt(x); }},
    {"abs", [](double x, bool&) { return std::fabs(x); }},
    {"log", [](double x, bool& failed) { return x <= 0 ? failWithZero(failed) : portableLog(x); }},
    {"log10",
     [](double x, bool& failed) { return x <= 0 ? failWithZero(failed) : portableLog10(x); }},
    {"exp", [](double x, bool&) { return portableExp(x); }},
    {"floor", [](double x, bool&) { return std::floor(x); }},
    {"ceil", [](double x, bool&) { return std::ceil(x); }},
    // Halves go up, toward positive infinity: round(-2.5) is -2.
    {"round", [](double x, bool&) { return std::floor(x + 0.5); }},
    {"cbrt",
     [](double x, bool&) {
         return x >= 0 ? portablePow(x, ONE_THIRD) : -portablePow(-x, ONE_THIRD);
     }},
    {"sign", [](double x, bool&) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }},
};

const BinaryFunction BINARY_FUNCTIONS[] = {
    {"min", [](double a, double b, bool&) { return a < b ? a : b; }},
    {"max", [](double a, double b, bool&) { return a > b ? a : b; }},
    {"pow", [](double a, double b, bool&) { return portablePow(a, b); }},
    {"mod", modOrFail},
};

// The row of a function table that bears name, or null.
template <typename Row, size_t N> const Row* findFunction(const Row (&table)[N], const char* name) {
    const Row* const end = table + N;
    const Row* const row =
        std::find_if(table, end, [name](const Row& r) { return sameText(name, r.name); });
    return row == end ? nullptr : row;
}

double applyFunction(const char* name, double x, bool& failed) {
    const UnaryFunction* const function = findFunction(UNARY_FUNCTIONS, name);
    return function ? function->apply(x, failed) : failWithZero(failed);
}

double applyFunction2(const char* name, double a, double b, bool& failed) {
    const BinaryFunction* const function = findFunction(BINARY_FUNCTIONS, name);
    return function ? function->apply(a, b, failed) : failWithZero(failed);
}

// The comparison operators. The longest text at the cursor is taken, so "<="
// is never read as "<" whatever the order of the rows.
struct Comparison {
    const char* text;
    bool (*holds)(double a, double b);
};

const Comparison COMPARISONS[] = {
    {"<", [](double a, double b) { return a < b; }},
    {">", [](double a, double b) { return a > b; }},
    {"<=", [](double a, double b) { return a <= b; }},
    {">=", [](double a, double b) { return a >= b; }},
    {"==", [](double a, double b) { return a == b; }},
    {"!=", [](double a, double b) { return a != b; }},
};

// The comparison whose text is longest at text, or null; *length is set to
// that text's length.
const Comparison* findComparison(const char* text, size_t* length) {
    const Comparison* found = nullptr;
    *length = 0;
    for (const Comparison& comparison : COMPARISONS) {
        const size_t matched = matchedLength(text, comparison.text);
        if (matched > *length) {
            found = &comparison;
            *length = matched;
        }
    }
    return found;
}

// The first input bearing the name, else the first output, else failure.
double lookUpName(ExpressionContext& ctx, const char* name) {
    const ToolDefinition& tool = *ctx.tool;
    for (int32_t i = 0; i < tool.inputCount && i < MAX_TOOL_INPUTS; ++i) {
        if (sameText(tool.inputs[i].key, name)) {
            return ctx.inputValues ? ctx.inputValues[i] : 0.0;
        }
    }
    for (int32_t j = 0; j < tool.outputCount && j < MAX_TOOL_OUTPUTS; ++j) {
        if (sameText(tool.outputs[j].key, name)) {
            return ctx.outputValues ? ctx.outputValues[j] : 0.0;
        }
    }
    ctx.failed = true;
    return 0.0;
}

// Expects c at the cursor: steps past it, or fails without moving.
void expect(ExpressionContext& ctx, char c) {
    if (*ctx.cursor == c) {
        ++ctx.cursor;
    } else {
        ctx.failed = true;
    }
}

// Expects a closing c, as expect does, and moves on to the next token.
void expectClosing(ExpressionContext& ctx, char c) {
    expect(ctx, c);
    skipSpaces(ctx);
}

// call := name "(" conditional ("," conditional)? ")"
double parseCall(ExpressionContext& ctx, const char* name) {
    ++ctx.cursor; // "("
    const double a = nested(ctx, parseConditional);
    if (*ctx.cursor == ',') {
        ++ctx.cursor;
        const double b = nested(ctx, parseConditional);
        expectClosing(ctx, ')');
        return applyFunction2(name, a, b, ctx.failed);
    }
    expectClosing(ctx, ')');
    return applyFunction(name, a, ctx.failed);
}

// name := letter (letter | digit)*   followed by a call or standing for a value
double parseName(ExpressionContext& ctx) {
    char name[NAME_CAPACITY];
    int length = 0;
    while (isNameChar(*ctx.cursor) && length < NAME_CAPACITY - 1) {
        name[length++] = *ctx.cursor++;
    }
    name[length] = 0;
    skipSpaces(ctx);
    if (*ctx.cursor == '(') {
        return parseCall(ctx, name);
    }
    return lookUpName(ctx, name);
}

// number := what strtod reads: decimal or hexadecimal, fraction, exponent
// (readNumber gives the same double and end, faster)
double parseNumber(ExpressionContext& ctx) {
    const char* end = nullptr;
    const double value = readNumber(ctx.cursor, ctx.end, &end);
    if (end == ctx.cursor) {
        ctx.failed = true;
        return 0.0;
    }
    ctx.cursor = end;
    skipSpaces(ctx);
    return value;
}

// primary := ("-" | "+" | "!") primary | number | name | call | "(" conditional ")"
double parsePrimary(ExpressionContext& ctx) {
    skipSpaces(ctx);
    // Any number of prefix "+" change nothing; they are skipped in a loop.
    while (*ctx.cursor == '+') {
        ++ctx.cursor;
        skipSpaces(ctx);
    }
    const char c = *ctx.cursor;
    if (c == '(') {
        ++ctx.cursor;
        const double value = nested(ctx, parseConditional);
        expectClosing(ctx, ')');
        return value;
    }
    if (c == '-') {
        ++ctx.cursor;
        return -nested(ctx, parsePrimary);
    }
    if (c == '!') {
        ++ctx.cursor;
        return truth(nested(ctx, parsePrimary) == 0);
    }
    if (isDigit(c) || c == '.') {
        return parseNumber(ctx);
    }
    if (isLetter(c)) {
        return parseName(ctx);
    }
    ctx.failed = true;
    return 0.0;
}

// power := primary ("^" power)?
double parsePower(ExpressionContext& ctx) {
    const double base = parsePrimary(ctx);
    if (*ctx.cursor != '^') {
        return base;
    }
    ++ctx.cursor;
    return portablePow(base, nested(ctx, parsePower));
}

// multiplicative := power (("*" | "/" | "%") power)*
double parseMultiplicative(ExpressionContext& ctx) {
    double value = parsePower(ctx);
    for (;;) {
        const char c = *ctx.cursor;
        if (c == '*' && ctx.cursor[1] == '*') {
            return value; // "**" is no operator; the rest stays unread
        }
        if (c != '*' && c != '/' && c != '%') {
            return value;
        }
        ++ctx.cursor;
        const double b = parsePower(ctx);
        if (c == '*') {
            value *= b;
        } else if (b == 0) {
            // Division by zero drops the whole chain of factors.
            ctx.failed = true;
            return 0.0;
        } else {
            value = c == '/' ? value / b : std::fmod(value, b);
        }
    }
}

// additive := multiplicative (("+" | "-") multiplicative)*
double parseAdditive(ExpressionContext& ctx) {
    double value = parseMultiplicative(ctx);
    for (;;) {
        if (*ctx.cursor == '+') {
            ++ctx.cursor;
            value += parseMultiplicative(ctx);
        } else if (*ctx.cursor == '-') {
            ++ctx.cursor;
            value -= parseMultiplicative(ctx);
        } else {
            return value;
        }
    }
}

// comparison := additive (("<=" | ">=" | "==" | "!=" | "<" | ">") additive)?
double parseComparison(ExpressionContext& ctx) {
    const double v = parseAdditive(ctx);
    // Every operand of a formula passes through here; most have no
    // comparison after them, and every operator starts with one of these.
    const char next = *ctx.cursor;
    if (next != '<' && next != '>' && next != '=' && next != '!') {
        return v;
    }
    size_t length = 0;
    const Comparison* comparison = findComparison(ctx.cursor, &length);
    if (!comparison) {
        return v;
    }
    ctx.cursor += length;
    const double b = parseAdditive(ctx);
    return truth(comparison->holds(v, b));
}

// and := comparison ("&&" comparison)*   both sides always evaluated
double parseAnd(ExpressionContext& ctx) {
    double value = parseComparison(ctx);
    for (;;) {
        if (!startsWith(ctx.cursor, "&&")) {
            return value;
        }
        ctx.cursor += 2;
        const double b = parseComparison(ctx);
        value = truth(value != 0 && b != 0);
    }
}

// or := and ("||" and)*   both sides always evaluated
double parseOr(ExpressionContext& ctx) {
    double value = parseAnd(ctx);
    for (;;) {
        if (!startsWith(ctx.cursor, "||")) {
            return value;
        }
        ctx.cursor += 2;
        const double b = parseAnd(ctx);
        value = truth(value != 0 || b != 0);
    }
}

// conditional := or ("?" conditional ":" conditional)?   both branches evaluated
double parseConditional(ExpressionContext& ctx) {
    const double condition = parseOr(ctx);
    if (*ctx.cursor != '?') {
        return condition;
    }
    ++ctx.cursor;
    const double a = nested(ctx, parseConditional);
    expect(ctx, ':');
    const double b = nested(ctx, parseConditional);
    return condition == 0 ? b : a;
}

} // namespace

double evaluateExpression(const ToolDefinition& tool, const char* expression,
                          const double* inputValues, const double* outputValues, int32_t* failed) {
    if (!expression || *expression == 0) {
        if (failed) {
            *failed = 1;
        }
        return 0.0;
    }
    ExpressionContext ctx = {
        &tool, inputValues, outputValues, expression, expression + std::strlen(expression), false,
        0};
    const double value = parseConditional(ctx);
    skipSpaces(ctx);
    const bool fails = *ctx.cursor != 0 || ctx.failed || !std::isfinite(value);
    if (failed) {
        *failed = fails ? 1 : 0;
    }
    return value;
}
