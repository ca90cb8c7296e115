// Centring the window on the monitor that holds the most of it.
#include "ui/centring.h"

#include <gtest/gtest.h>

using namespace vorbix::ui;

// Runs centre on a table of window and monitor rectangles and compares the corner it gives. The
// monitor with the largest overlap is chosen, the first one on a tie, and the window goes to the
// monitor's origin plus half the difference in size: (1920 - 410) / 2 = 755. Halves are cut
// towards zero, also when the window is the larger: (600 - 603) / 2 gives -1, not -2.
TEST(Centring, PicksTheMonitorWithTheLargestOverlap)
{
    struct Case {
        const char *name;
        Rect window;
        std::vector<std::optional<Rect>> monitors;
        // Empty when the window is to stay where it is.
        std::optional<Point> want;
    } cases[] = {
        {"one monitor", {0, 0, 410, 190}, {Rect{0, 0, 1920, 1080}}, Point{755, 445}},
        {"the second holds more", {1800, 100, 410, 190}, {Rect{0, 0, 1920, 1080}, Rect{1920, 0, 1280, 1024}},
         Point{1920 + 435, 417}},
        {"equal areas keep the first", {1715, 0, 410, 190}, {Rect{0, 0, 1920, 1080}, Rect{1920, 0, 1920, 1080}},
         Point{755, 445}},
        {"a monitor without a video mode is skipped", {0, 0, 410, 190},
         {std::nullopt, Rect{0, 0, 800, 600}}, Point{195, 205}},
        {"no overlap at all: stay", {5000, 5000, 410, 190}, {Rect{0, 0, 1920, 1080}}, std::nullopt},
        {"no monitor: stay", {0, 0, 410, 190}, {}, std::nullopt},
        {"a monitor left of the origin, odd differences", {-500, 0, 411, 191}, {Rect{-1000, 0, 800, 600}},
         Point{-1000 + 194, 204}},
        {"an odd-sized monitor", {0, 0, 410, 190}, {Rect{0, 0, 1279, 1023}}, Point{434, 416}},
        {"window larger than the monitor", {0, 0, 900, 700}, {Rect{0, 0, 800, 600}}, Point{-50, -50}},
        {"negative odd differences truncate towards zero", {0, 0, 801, 603}, {Rect{0, 0, 800, 600}}, Point{0, -1}},
        {"the same left of and above the origin", {-900, -500, 805, 601}, {Rect{-1000, -600, 800, 600}},
         Point{-1000 - 2, -600}},
    };
    for (const auto &c : cases) {
        auto got = centre(c.window, c.monitors);
        // An ASSERT, because it ends the test on a mismatch: below, c.want is known to be filled
        // whenever got is.
        ASSERT_EQ(got.has_value(), c.want.has_value()) << c.name;
        if (got) {
            EXPECT_EQ(got->x, c.want->x) << c.name;
            EXPECT_EQ(got->y, c.want->y) << c.name;
        }
    }
}
