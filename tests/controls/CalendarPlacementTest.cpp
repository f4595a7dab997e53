// Where the drop-down calendar opens on the screen.
#include "controls/CalendarPlacement.h"

#include <gtest/gtest.h>

namespace cofferly::controls {
namespace {

struct PlaceCase {
    const char* name;
    QRect box;
    QRect screen;
    QPoint topLeft;
    bool upwards;
};

const QSize kCalendar(180, 230);

class Placement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(Placement, UnderTheBoxOrAboveItNearTheBottom) {
    const PlaceCase c = GetParam();
    const CalendarPlace p = placeCalendar(c.box, kCalendar, c.screen);
    EXPECT_EQ(p.topLeft, c.topLeft);
    EXPECT_EQ(p.upwards, c.upwards);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Placement,
    ::testing::Values(
        // Room below: the calendar's top on the box's last pixel row.
        PlaceCase{"Below", QRect(100, 200, 90, 24), QRect(0, 0, 1024, 768), QPoint(100, 223),
                  false},
        // Exactly enough room below still opens downwards.
        PlaceCase{"BelowToTheLastRow", QRect(100, 515, 90, 24), QRect(0, 0, 1024, 768),
                  QPoint(100, 538), false},
        // One pixel short: upwards, its bottom row on the box's top row.
        PlaceCase{"NearTheBottomOpensUpwards", QRect(100, 516, 90, 24), QRect(0, 0, 1024, 768),
                  QPoint(100, 516 - 230 + 1), true},
        PlaceCase{"AtTheBottomEdge", QRect(40, 740, 90, 24), QRect(0, 0, 1024, 768),
                  QPoint(40, 511), true},
        // A screen whose area does not start at 0 (a panel on top, a second screen).
        PlaceCase{"SecondScreen", QRect(1300, 900, 90, 24), QRect(1024, 30, 1280, 994),
                  QPoint(1300, 671), true},
        // Kept inside the screen at the right edge.
        PlaceCase{"RightEdge", QRect(950, 100, 90, 24), QRect(0, 0, 1024, 768),
                  QPoint(1024 - 180, 123), false},
        // A screen too small for either side: at its top.
        PlaceCase{"TinyScreen", QRect(10, 100, 90, 24), QRect(0, 0, 640, 200), QPoint(10, 0),
                  true}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace cofferly::controls
