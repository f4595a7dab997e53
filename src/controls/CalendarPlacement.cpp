/*
 * Works out a drop-down calendar's top-left corner, choosing the side first and clamping to the
 * screen afterwards.
 */
#include "controls/CalendarPlacement.h"

#include <algorithm>

namespace cofferly::controls {

CalendarPlace placeCalendar(const QRect& dateBox, const QSize& calendar, const QRect& screen) {
    CalendarPlace place;
    int top = dateBox.bottom(); // the box's last pixel row: one pixel of overlap
    if (top + calendar.height() > screen.bottom() + 1) {
        place.upwards = true;
        top = dateBox.top() - calendar.height() + 1;
    }
    top = std::max(top, screen.top());
    int left = dateBox.left();
    left = std::min(left, screen.right() + 1 - calendar.width());
    // The left limit comes last, so a calendar wider than the screen keeps its left edge visible.
    left = std::max(left, screen.left());
    place.topLeft = QPoint(left, top);
    return place;
}

} // namespace cofferly::controls
