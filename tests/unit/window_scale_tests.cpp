// The layout's scale and the window's place on the monitors of the wards:
// the 96-DPI design multiplied by DPI / 96, shrunk to fit the work area
// (never below 0.8), centred there, or at its top left when even 0.8 is too
// big.
#include "engine/window_scale.h"

#include <gtest/gtest.h>
#include <ostream>

namespace {

// The design's client size at 96 DPI.
constexpr int32_t CLIENT_WIDTH = 1020;
constexpr int32_t CLIENT_HEIGHT = 720;

struct FitCase {
    const char* name;
    ScreenRect monitor;
    ScreenRect workArea;
    int32_t dpi;
    int32_t frameWidth;
    int32_t frameHeight;
    double scale;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
};

const FitCase FIT_CASES[] = {
    // 1920 x 1080 at 100 % with a 40-pixel taskbar at the bottom: as designed.
    {"FullHdAt96", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, 6, 29, 1.0, 447, 145, 1026, 749},
    // The ward's 1366 x 768: 699 of the 728 rows left by the taskbar are client.
    {"WardMonitorAt96",
     {0, 0, 1366, 768},
     {0, 0, 1366, 728},
     96,
     6,
     29,
     699.0 / 720,
     185,
     0,
     996,
     728},
    // 150 %: 1.5 would need 1080 + 41 rows; the work area has 1020.
    {"FullHdAt144",
     {0, 0, 1920, 1080},
     {0, 0, 1920, 1020},
     144,
     8,
     41,
     979.0 / 720,
     262,
     0,
     1395,
     1020},
    // 150 % on a screen big enough for it.
    {"QuadHdAt144", {0, 0, 2560, 1440}, {0, 0, 2560, 1380}, 144, 8, 41, 1.5, 511, 129, 1538, 1121},
    // 125 % fits 1920 x 1080 whole.
    {"FullHdAt120", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 120, 6, 29, 1.25, 319, 55, 1281, 929},
    // 125 % on 1366 x 768: the height decides.
    {"WardMonitorAt120",
     {0, 0, 1366, 768},
     {0, 0, 1366, 728},
     120,
     8,
     35,
     693.0 / 720,
     188,
     0,
     990,
     728},
    // A taskbar at the left: centred in what is left of the monitor.
    {"LeftTaskbar", {0, 0, 1366, 768}, {62, 0, 1366, 768}, 96, 6, 29, 1.0, 201, 9, 1026, 749},
    // A left taskbar on 1024 x 768: the width decides, the window touches the taskbar.
    {"LeftTaskbarNarrow",
     {0, 0, 1024, 768},
     {62, 0, 1024, 768},
     96,
     6,
     29,
     956.0 / 1020,
     62,
     32,
     962,
     704},
    // A second monitor left of the primary one.
    {"MonitorLeftOfPrimary",
     {-1920, 0, 0, 1080},
     {-1920, 0, 0, 1040},
     96,
     6,
     29,
     1.0,
     -1473,
     145,
     1026,
     749},
    // A second 1366 x 768 above and left of the primary one.
    {"MonitorAboveLeft",
     {-1366, -768, 0, 0},
     {-1366, -768, 0, -40},
     96,
     6,
     29,
     699.0 / 720,
     -1181,
     -768,
     996,
     728},
    // A netbook's 1024 x 600: 0.8 is still too big, so the top left, title bar on screen.
    {"NetbookAt96", {0, 0, 1024, 600}, {0, 0, 1024, 560}, 96, 6, 29, 0.8, 0, 0, 822, 605},
    // The same with the taskbar at the top: the work area's top left.
    {"NetbookTopTaskbar", {0, 0, 1024, 600}, {0, 40, 1024, 600}, 96, 6, 29, 0.8, 0, 40, 822, 605},
    // A DPI below 96 * 0.8 still gets 0.8.
    {"LowDpi", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 72, 6, 29, 0.8, 549, 217, 822, 605},
    // No work area reported: the whole monitor.
    {"EmptyWorkArea", {0, 0, 1366, 768}, {0, 0, 0, 0}, 96, 6, 29, 1.0, 170, 9, 1026, 749},
    // No DPI reported: 96.
    {"NoDpi", {0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 0, 6, 29, 1.0, 447, 145, 1026, 749},
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class FitWindowTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitWindowTest, ScaleAndPlace) {
    const FitCase& c = GetParam();
    const WindowFit fit = fitWindow(
        {c.monitor, c.workArea, c.dpi, CLIENT_WIDTH, CLIENT_HEIGHT, c.frameWidth, c.frameHeight});
    EXPECT_DOUBLE_EQ(fit.scale, c.scale);
    EXPECT_EQ(fit.x, c.x);
    EXPECT_EQ(fit.y, c.y);
    EXPECT_EQ(fit.width, c.width);
    EXPECT_EQ(fit.height, c.height);
}

INSTANTIATE_TEST_SUITE_P(Monitors, FitWindowTest, testing::ValuesIn(FIT_CASES),
                         [](const testing::TestParamInfo<FitCase>& info) {
                             return info.param.name;
                         });

struct PixelsCase {
    int32_t pixels;
    double scale;
    int32_t scaled;
};

const PixelsCase PIXELS_CASES[] = {
    {27, 1.0, 27}, {27, 1.5, 41},     {12, 1.5, 18}, {12, 0.8, 10}, {15, 1.25, 19},
    {14, 0.8, 11}, {1020, 1.0, 1020}, {0, 1.5, 0},   {1, 0.8, 1},   {720, 699.0 / 720, 699},
};

void PrintTo(const PixelsCase& c, std::ostream* out) {
    *out << c.pixels << " x " << c.scale;
}

class ScalePixelsTest : public testing::TestWithParam<PixelsCase> {};

TEST_P(ScalePixelsTest, RoundedToNearest) {
    EXPECT_EQ(scalePixels(GetParam().pixels, GetParam().scale), GetParam().scaled);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ScalePixelsTest, testing::ValuesIn(PIXELS_CASES));

struct BoxCase {
    Box box;
    double scale;
    Box scaled;
};

const BoxCase BOX_CASES[] = {
    // At 1 every box is the design's.
    {{492, 142, 492, 46}, 1.0, {492, 142, 492, 46}},
    {{20, 96, 440, 552}, 1.5, {30, 144, 660, 828}},
    // Edges rounded, not sizes: 726 * 1.25 = 907.5 gives 908.
    {{616, 668, 110, 40}, 1.25, {770, 835, 138, 50}},
    // The heading rule stays one pixel high at 0.8.
    {{36, 133, 408, 1}, 0.8, {29, 106, 326, 1}},
    // 1.6 and 2.4 both round to 2: still one pixel.
    {{0, 2, 5, 1}, 0.8, {0, 2, 4, 1}},
    {{2, 0, 1, 5}, 0.8, {2, 0, 1, 4}},
    // Boxes that touch keep touching: 660 + 60 ends where the client does.
    {{0, 660, 1020, 60}, 699.0 / 720, {0, 641, 990, 58}},
    {{0, 0, 0, 0}, 1.5, {0, 0, 0, 0}},
};

void PrintTo(const BoxCase& c, std::ostream* out) {
    *out << "{" << c.box.x << ", " << c.box.y << ", " << c.box.width << ", " << c.box.height
         << "} x " << c.scale;
}

class ScaleBoxTest : public testing::TestWithParam<BoxCase> {};

TEST_P(ScaleBoxTest, EdgesRounded) {
    const Box& expected = GetParam().scaled;
    const Box box = scaleBox(GetParam().box, GetParam().scale);
    EXPECT_EQ(box.x, expected.x);
    EXPECT_EQ(box.y, expected.y);
    EXPECT_EQ(box.width, expected.width);
    EXPECT_EQ(box.height, expected.height);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ScaleBoxTest, testing::ValuesIn(BOX_CASES));

} // namespace
