// The schedule reports: shift roster, dose timetable and follow-up plan.
#include "engine/reports/report.h"
#include "engine/reports/report_generators.h"
#include "engine/text.h"
#include "engine/tool.h"
#include "tests/unit/report_test_support.h"

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// Inputs that are not numbers, passed to check that they fall back to the defaults or lower bounds
// rather than reaching the formatting.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Fixed closing line of every dose timetable, compared verbatim after the header and dose lines.
const wchar_t DOSE_NOTE[] = L"说明：按等间隔给药；抗菌药物需结合半衰期与肾肝功能调整。";
// Fixed closing line of every follow-up plan, after the dated lines.
const wchar_t FOLLOW_UP_CONTENT[] =
    L"内容：症状与体征、用药依从性、复查项目、并发症预警、是否需要提前复诊。";

// With three nurses each day has D, N and R exactly once. Nurse 1 on day 2 is (0 + 2·1) mod 3 = 2,
// which is R, as the expected second row shows.
TEST(ShiftRoster, ThreeNursesThreeDays) {
    // runReport builds a tool whose inputs are these pairs, with the values as defaults, and runs
    // it through the report dispatcher.
    const ReportRun run = runReport(ShiftRoster, {{"nurses", 3}, {"days", 3}});
    EXPECT_EQ(run.text, reportLines({ROSTER_RULE, L"人员：3 人；周期：3 天", L"", L"护士01：",
                                     L"  1日D 2日R 3日N ", L"护士02：", L"  1日N 2日D 3日R ",
                                     L"护士03：", L"  1日R 2日N 3日D ", L"", ROSTER_HINT}));
    EXPECT_EQ(run.verdict, L"已生成轮转排班表，可复制到排班本或表格");
    EXPECT_EQ(run.level, 0);
}

// With no inputs at all, both counts fall to their lower bound of 1.
TEST(ShiftRoster, MissingInputsGiveOneNurseForOneDay) {
    EXPECT_EQ(runReport(ShiftRoster, {}).text,
              reportLines({ROSTER_RULE, L"人员：1 人；周期：1 天", L"", L"护士01：", L"  1日D ",
                           L"", ROSTER_HINT}));
}

TEST(ShiftRoster, ClampsNursesAndDays) {
    struct Case {
        double nurses;
        double days;
        int expectedNurses;
        int expectedDays;
    };
    const Case cases[] = {
        {41, 5, 40, 5},           {0, 5, 1, 5},     {-3, 5, 1, 5},    {2.9, 5, 2, 5},
        {10000000000.0, 5, 1, 5}, // beyond 32 bits: the lower bound
        {5, 32, 5, 31},           {5, 0, 5, 1},     {5, 31.9, 5, 31}, {NaN, INF, 1, 1},
        {-INF, NaN, 1, 1},        {40, 31, 40, 31},
    };
    // Streaming the two inputs names the failing case in the message.
    for (const Case& c : cases) {
        EXPECT_EQ(runReport(ShiftRoster, {{"nurses", c.nurses}, {"days", c.days}}).text,
                  expectedRoster(c.expectedNurses, c.expectedDays))
            << c.nurses << " " << c.days;
    }
}

// A 4096-unit buffer holds the first 4095 units of the 40×31 roster plus the terminator. The cut
// falls after nurse 26's header line and before nurse 27, so the closing hint is lost, but the
// verdict still reads as a complete run.
TEST(ShiftRoster, FullRosterIsCutInsideTheTwentySixthNurseIn4096Units) {
    const ReportRun run = runReport(ShiftRoster, {{"nurses", 40}, {"days", 31}}, 4096);
    const std::wstring full = expectedRoster(40, 31);
    // The first bound makes sure a cut really happens. The second makes sure the default 8192-unit
    // buffer holds the whole roster, so the last check compares complete texts.
    ASSERT_GT(full.size(), 4096u);
    EXPECT_LT(full.size(), 8191u);
    EXPECT_EQ(run.text, full.substr(0, 4095));
    EXPECT_NE(run.text.find(L"护士26：\r\n"), std::wstring::npos);
    EXPECT_EQ(run.text.find(L"护士27："), std::wstring::npos);
    EXPECT_EQ(run.text.find(L"提示："), std::wstring::npos);
    EXPECT_EQ(run.verdict, L"已生成轮转排班表，可复制到排班本或表格");
    EXPECT_EQ(runReport(ShiftRoster, {{"nurses", 40}, {"days", 31}}, 8192).text, full);
}

// An interval of 0 or below becomes 8, a count of 0 or below becomes 1, and a negative start
// becomes 0. The header prints start and interval rounded to whole hours with halves going to the
// even hour (8.5 → 8, 2.5 → 2, 3.5 → 4, 1.5 → 2), while the dose times keep their minutes.
TEST(DoseTimetable, HeaderAndDoseLine) {
    struct Case {
        double start;
        double interval;
        double times;
        const wchar_t* header;
        const wchar_t* doses;
    };
    // The first case runs 8:00, 16:00, then 24 hours, which is day 2 at 00:00. For 5e10 the day is
    // 5e10 / 24 = 2083333333 full days plus 8 hours, shown as day 2083333334 at 08:00. 51539607504
    // is exactly 24 × 2147483646, so the first dose is on day 2147483647 and the next would pass
    // the 32-bit day number.
    const Case cases[] = {
        {8, 8, 3, L"首剂时间 8:00，间隔 8 小时，共 3 次：",
         L"第1天 08:00  |  第1天 16:00  |  第2天 00:00"},
        {8, 0, 2, L"首剂时间 8:00，间隔 8 小时，共 2 次：", L"第1天 08:00  |  第1天 16:00"},
        {8, -2, 2, L"首剂时间 8:00，间隔 8 小时，共 2 次：", L"第1天 08:00  |  第1天 16:00"},
        {-5, 6, 2, L"首剂时间 0:00，间隔 6 小时，共 2 次：", L"第1天 00:00  |  第1天 06:00"},
        {6, 12, 0, L"首剂时间 6:00，间隔 12 小时，共 1 次：", L"第1天 06:00"},
        {6, 12, -4, L"首剂时间 6:00，间隔 12 小时，共 1 次：", L"第1天 06:00"},
        {30, 8, 1, L"首剂时间 30:00，间隔 8 小时，共 1 次：", L"第2天 06:00"},
        // Header rounds to whole hours; the doses keep their minutes.
        {7.75, 1.5, 2, L"首剂时间 8:00，间隔 2 小时，共 2 次：", L"第1天 07:45  |  第1天 09:15"},
        // (8.1 - 8) * 60 is just below 6, and minutes are truncated.
        {8.1, 8, 1, L"首剂时间 8:00，间隔 8 小时，共 1 次：", L"第1天 08:05"},
        {23.999, 0.5, 2, L"首剂时间 24:00，间隔 0 小时，共 2 次：", L"第1天 23:59  |  第2天 00:29"},
        {8.5, 2.5, 1, L"首剂时间 8:00，间隔 2 小时，共 1 次：", L"第1天 08:30"},
        {2.5, 3.5, 1, L"首剂时间 2:00，间隔 4 小时，共 1 次：", L"第1天 02:30"},
        // -0 is no start of its own: the header must not read -0:00.
        {-0.0, 24, 2, L"首剂时间 0:00，间隔 24 小时，共 2 次：", L"第1天 00:00  |  第2天 00:00"},
        // Values that are not numbers take the defaults of missing inputs.
        {NaN, NaN, NaN, L"首剂时间 0:00，间隔 8 小时，共 1 次：", L"第1天 00:00"},
        {INF, INF, INF, L"首剂时间 0:00，间隔 8 小时，共 1 次：", L"第1天 00:00"},
        {-INF, -INF, -INF, L"首剂时间 0:00，间隔 8 小时，共 1 次：", L"第1天 00:00"},
        // Day numbers up to 2^31 - 1 are shown; later times are out of range.
        {5e10, 8, 1, L"首剂时间 50000000000:00，间隔 8 小时，共 1 次：", L"第2083333334天 08:00"},
        {51539607504.0, 24, 2, L"首剂时间 51539607504:00，间隔 24 小时，共 2 次：",
         L"第2147483647天 00:00  |  超出可排时间范围"},
        {1e11, 8, 2, L"首剂时间 100000000000:00，间隔 8 小时，共 2 次：",
         L"超出可排时间范围  |  超出可排时间范围"},
        {0, 1e11, 3, L"首剂时间 0:00，间隔 100000000000 小时，共 3 次：",
         L"第1天 00:00  |  超出可排时间范围  |  超出可排时间范围"},
    };
    // Every case also expects the same verdict and level 0, whatever the inputs.
    for (const Case& c : cases) {
        const ReportRun run = runReport(
            DoseTimetable, {{"start", c.start}, {"interval", c.interval}, {"times", c.times}});
        EXPECT_EQ(run.text, reportLines({c.header, c.doses, DOSE_NOTE}))
            << c.start << " " << c.interval << " " << c.times;
        EXPECT_EQ(run.verdict, L"给药时间表已生成，注意首剂与夜间给药时间");
        EXPECT_EQ(run.level, 0);
    }
}

// With no inputs the start is 0, the interval 8 and the count 1.
TEST(DoseTimetable, MissingInputsGiveOneDoseAtMidnight) {
    EXPECT_EQ(runReport(DoseTimetable, {}).text,
              reportLines({L"首剂时间 0:00，间隔 8 小时，共 1 次：", L"第1天 00:00", DOSE_NOTE}));
}

// A count of 31 is cut to 30 doses. The expected line is built hour by hour, so hour 24 becomes
// day 2 at 00:00.
TEST(DoseTimetable, AtMostThirtyDoses) {
    std::wstring doses;
    for (int hour = 0; hour < 30; ++hour) {
        wchar_t entry[32];
        // Day numbers start at 1, so hours 0..23 fall on day 1.
        formatBounded(entry, countOf(entry), L"第%d天 %02d:00", 1 + hour / 24, hour % 24);
        // The separator goes only between entries, never before the first.
        doses += (hour > 0 ? L"  |  " : L"") + std::wstring(entry);
    }
    EXPECT_EQ(runReport(DoseTimetable, {{"start", 0}, {"interval", 1}, {"times", 31}}).text,
              reportLines({L"首剂时间 0:00，间隔 1 小时，共 30 次：", doses, DOSE_NOTE}));
}

// 1e308 + 1.7e308 exceeds the largest double, so the second dose time is infinite. The first is
// also past any day number, so neither dose gets a date.
TEST(DoseTimetable, TimesBeyondEveryRangeStayDefined) {
    // The second dose overflows to infinity; the header is cut at 511 units.
    const ReportRun run =
        runReport(DoseTimetable, {{"start", 1e308}, {"interval", 1.7e308}, {"times", 2}});
    // The first CR LF marks where the header ends, so its position is the header's length in
    // units.
    const size_t headerEnd = run.text.find(L"\r\n");
    ASSERT_NE(headerEnd, std::wstring::npos);
    EXPECT_EQ(headerEnd, 511u);
    // rfind with position 0 tests for a prefix. The header starts with the exact decimal expansion
    // of the double nearest 1e308, not a rounded or exponent form.
    EXPECT_EQ(run.text.rfind(L"首剂时间 100000000000000001097906", 0), 0u);
    // The cut header still ends in CR LF, and every line after it is complete.
    EXPECT_EQ(run.text.substr(headerEnd + 2),
              reportLines({L"超出可排时间范围  |  超出可排时间范围", DOSE_NOTE}));
}

// A fixed day number keeps the follow-up dates independent of the clock.
int64_t february27of2024() {
    return daysFromCivil(2024, 2, 27);
}

// The follow-up plan counted from a fixed day instead of the clock.
ReportRun followUpFrom(int64_t today, std::initializer_list<ReportInput> pairs) {
    // ReportTool owns the input fields and values, so the pointers passed below stay valid for the
    // whole call.
    const ReportTool report(FollowUpPlan, pairs);
    wchar_t result[8192] = L"";
    wchar_t verdict[512] = L"";
    const SeverityLevel level =
        generateFollowUpPlanFrom(today, report.tool, report.values.data(), result, countOf(result),
                                 verdict, countOf(verdict));
    // The wide strings are copied up to their terminators, so the local buffers can go out of
    // scope.
    return ReportRun{result, verdict, level};
}

// The expected dates come from the same day-number conversion the plan uses, which lets tests
// check days far from any calendar the test could write out.
std::wstring dateOf(int64_t dayNumber) {
    wchar_t text[32];
    civilFromDays(dayNumber, text, countOf(text));
    return text;
}

// A gap of 0 falls back to 7, giving 02-27, 03-05 and 03-12.
TEST(FollowUpPlan, DatesCountedFromTheTwentySeventhOfFebruary2024) {
    const ReportRun run =
        followUpFrom(february27of2024(), {{"start", 0}, {"gap", 0}, {"times", 3}});
    EXPECT_EQ(run.text, reportLines({L"随访节点（以今天为基准，起始第 0 天，间隔 7 天，共 3 次）：",
                                     L"第 1 次：2024-02-27", L"第 2 次：2024-03-05",
                                     L"第 3 次：2024-03-12", FOLLOW_UP_CONTENT}));
    EXPECT_EQ(run.verdict, L"随访计划已生成，可按日期短信提醒患者");
    EXPECT_EQ(run.level, 0);
}

// A negative start is kept: −3 gives 02-24, and 7 days later is 03-02 because 2024 has a 29
// February.
TEST(FollowUpPlan, StartBeforeTodayAndTimesClamped) {
    EXPECT_EQ(followUpFrom(february27of2024(), {{"start", -3}, {"gap", 7}, {"times", 2}}).text,
              reportLines({L"随访节点（以今天为基准，起始第 -3 天，间隔 7 天，共 2 次）：",
                           L"第 1 次：2024-02-24", L"第 2 次：2024-03-02", FOLLOW_UP_CONTENT}));
    EXPECT_EQ(followUpFrom(february27of2024(), {}).text,
              reportLines({L"随访节点（以今天为基准，起始第 0 天，间隔 7 天，共 1 次）：",
                           L"第 1 次：2024-02-27", FOLLOW_UP_CONTENT}));
    // Start 1.9 is truncated to 1 and 25 visits are cut to 20. The daily run passes 2024-02-29.
    EXPECT_EQ(followUpFrom(february27of2024(), {{"start", 1.9}, {"gap", 1}, {"times", 25}}).text,
              reportLines({L"随访节点（以今天为基准，起始第 1 天，间隔 1 天，共 20 次）：",
                           L"第 1 次：2024-02-28",
                           L"第 2 次：2024-02-29",
                           L"第 3 次：2024-03-01",
                           L"第 4 次：2024-03-02",
                           L"第 5 次：2024-03-03",
                           L"第 6 次：2024-03-04",
                           L"第 7 次：2024-03-05",
                           L"第 8 次：2024-03-06",
                           L"第 9 次：2024-03-07",
                           L"第 10 次：2024-03-08",
                           L"第 11 次：2024-03-09",
                           L"第 12 次：2024-03-10",
                           L"第 13 次：2024-03-11",
                           L"第 14 次：2024-03-12",
                           L"第 15 次：2024-03-13",
                           L"第 16 次：2024-03-14",
                           L"第 17 次：2024-03-15",
                           L"第 18 次：2024-03-16",
                           L"第 19 次：2024-03-17",
                           L"第 20 次：2024-03-18",
                           FOLLOW_UP_CONTENT}));
    // A negative gap falls back to 7 and a count of 0 to 1.
    EXPECT_EQ(followUpFrom(february27of2024(), {{"start", 0}, {"gap", -5}, {"times", 0}}).text,
              reportLines({L"随访节点（以今天为基准，起始第 0 天，间隔 7 天，共 1 次）：",
                           L"第 1 次：2024-02-27", FOLLOW_UP_CONTENT}));
}

TEST(FollowUpPlan, ValuesBeyondThirtyTwoBitsEndOnTheLowerBound) {
    const int64_t today = february27of2024();
    // Start has no bound of its own, so it stays at -2^31; gap and times
    // take their defaults.
    const ReportRun run = followUpFrom(today, {{"start", NaN}, {"gap", 1e10}, {"times", INF}});
    // The single visit is 2^31 days before the fixed day, far outside any hand-written calendar.
    EXPECT_EQ(run.text,
              reportLines({L"随访节点（以今天为基准，起始第 -2147483648 天，间隔 7 天，共 1 次）：",
                           L"第 1 次：" + dateOf(today - 2147483648LL), FOLLOW_UP_CONTENT}));
}

// The last visit lies 2147483647 + 19 × 2147483647 = 20 × 2147483647 days ahead. That only fits
// when the offsets are summed in 64 bits.
TEST(FollowUpPlan, LargestOffsetsStayExact) {
    const int64_t today = february27of2024();
    const ReportRun run =
        followUpFrom(today, {{"start", 2147483647.0}, {"gap", 2147483647.0}, {"times", 20}});
    const std::wstring last =
        L"第 20 次：" + dateOf(today + 20 * 2147483647LL) + L"\r\n" + FOLLOW_UP_CONTENT + L"\r\n";
    // Only the tail is compared: the last dated line and the closing content line.
    ASSERT_GE(run.text.size(), last.size());
    EXPECT_EQ(run.text.substr(run.text.size() - last.size()), last);
}

// From max − 10 the offsets 5, 8 and 11 give max − 5, max − 2 and max + 1. Only the last passes
// the 64-bit day range, so only it is marked.
TEST(FollowUpPlan, DatesPastTheDayNumberRangeAreMarked) {
    const int64_t lastDay = std::numeric_limits<int64_t>::max();
    EXPECT_EQ(followUpFrom(lastDay - 10, {{"start", 5}, {"gap", 3}, {"times", 3}}).text,
              reportLines({L"随访节点（以今天为基准，起始第 5 天，间隔 3 天，共 3 次）：",
                           L"第 1 次：" + dateOf(lastDay - 5), L"第 2 次：" + dateOf(lastDay - 2),
                           L"第 3 次：日期超出范围", FOLLOW_UP_CONTENT}));
    // From min + 10 the offsets −20, −13 and −6 give min − 10 and min − 3, both below the range,
    // then min + 4.
    const int64_t firstDay = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(followUpFrom(firstDay + 10, {{"start", -20}, {"gap", 7}, {"times", 3}}).text,
              reportLines({L"随访节点（以今天为基准，起始第 -20 天，间隔 7 天，共 3 次）：",
                           L"第 1 次：日期超出范围", L"第 2 次：日期超出范围",
                           L"第 3 次：" + dateOf(firstDay + 4), FOLLOW_UP_CONTENT}));
    // With a single visit the missing gap takes its default and is never added, so the date is min
    // itself.
    EXPECT_EQ(followUpFrom(firstDay, {{"start", 0}, {"times", 1}}).text,
              reportLines({L"随访节点（以今天为基准，起始第 0 天，间隔 7 天，共 1 次）：",
                           L"第 1 次：" + dateOf(firstDay), FOLLOW_UP_CONTENT}));
}

// Through the dispatcher the plan reads today's date itself, so the expected text is built from
// the local date read around the call.
TEST(FollowUpPlan, DispatcherCountsFromTheLocalDate) {
    const ReportTool report(FollowUpPlan, {{"start", 2}, {"gap", 14}, {"times", 4}});
    // Retried when the date changes while the test runs (around midnight).
    for (int attempt = 0; attempt < 3; ++attempt) {
        const CivilDate before = readLocalDate();
        const ReportRun run = runReport(report);
        const CivilDate after = readLocalDate();
        // A change between the two readings means the call may have seen either day, so the
        // attempt is thrown away.
        if (before.year != after.year || before.month != after.month || before.day != after.day) {
            continue;
        }
        const int64_t today = daysFromCivil(before.year, before.month, before.day);
        EXPECT_EQ(run.text, followUpFrom(today, {{"start", 2}, {"gap", 14}, {"times", 4}}).text);
        // The first visit line starts right after the header's CR LF, so it is the second line.
        EXPECT_EQ(run.text.find(L"第 1 次：" + dateOf(today + 2)), run.text.find(L"\r\n") + 2);
        return;
    }
    // Reached only when all three attempts straddled a change of date.
    FAIL() << "the local date kept changing";
}

// Loose bounds: the check catches a year, month or day field that is misread, not a clock that is
// slightly off.
TEST(ReadLocalDate, GivesAPlausibleCalendarDate) {
    const CivilDate today = readLocalDate();
    EXPECT_GE(today.year, 2024);
    EXPECT_LE(today.year, 2200);
    EXPECT_GE(today.month, 1);
    EXPECT_LE(today.month, 12);
    EXPECT_GE(today.day, 1);
    EXPECT_LE(today.day, 31);
}

} // namespace

namespace {

// The follow-up plan starts from today's date on the local wall clock, not
// on UTC. Two zones 26 hours apart (UTC+14 and UTC-12) are never both on
// UTC's date, so a date read in UTC, or in any zone but the local one, fails
// at least one of the rows below at any time of day.
void setTimeZone(const char* zone) {
#ifdef _WIN32
    // On the Windows CRT, _tzset makes the C time functions read the new TZ value.
    _putenv_s("TZ", zone);
    _tzset();
#else
    // The 1 overwrites any existing TZ; tzset makes localtime and related calls read it.
    setenv("TZ", zone, 1);
    tzset();
#endif
}

// Splits a moment into UTC calendar fields. The callers shift the moment by a zone's offset first,
// so the UTC fields show that zone's wall-clock date.
CivilDate utcDateAt(std::time_t when) {
    std::tm utc{};
#ifdef _WIN32
    gmtime_s(&utc, &when);
#else
    gmtime_r(&when, &utc);
#endif
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
    return CivilDate{utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday};
}

struct ZoneCase {
    const char* zone;   // POSIX/CRT form: hours to add to local time for UTC
    long offsetSeconds; // local time minus UTC
};

// In the POSIX form the zone name is free text; only the signed hours count, and their sign is the
// reverse of the local offset.
constexpr ZoneCase ZONES[] = {
    {"XST-14", 14L * 3600},
    {"YST12", -12L * 3600},
};

TEST(LocalDate, IsTheDateInTheLocalTimeZone) {
    const char* saved = std::getenv("TZ");
    // The value is copied because the pointer from getenv may be overwritten by the setenv calls
    // below.
    const std::string kept = saved ? saved : "";
    for (const ZoneCase& row : ZONES) {
        setTimeZone(row.zone);
        bool compared = false;
        // Read the clock around the call until both readings fall on one day.
        for (int attempt = 0; attempt < 3 && !compared; ++attempt) {
            // The expected date uses the fixed offset and UTC, not TZ, so it does not depend on
            // how the code under test reads the zone.
            const CivilDate before = utcDateAt(std::time(nullptr) + row.offsetSeconds);
            const CivilDate date = readLocalDate();
            const CivilDate after = utcDateAt(std::time(nullptr) + row.offsetSeconds);
            if (before.year != after.year || before.month != after.month ||
                before.day != after.day) {
                continue;
            }
            EXPECT_EQ(date.year, before.year) << row.zone;
            EXPECT_EQ(date.month, before.month) << row.zone;
            EXPECT_EQ(date.day, before.day) << row.zone;
            compared = true;
        }
        EXPECT_TRUE(compared) << "the day changed at every reading in " << row.zone;
    }
    // Restores TZ, or removes it if it was unset, so later tests run in the zone they started
    // with.
    if (saved) {
        setTimeZone(kept.c_str());
    } else {
#ifdef _WIN32
        _putenv_s("TZ", ""); // an empty value removes the variable
        _tzset();
#else
        // Without TZ the C library goes back to its default zone once tzset runs.
        unsetenv("TZ");
        tzset();
#endif
    }
}

} // namespace
