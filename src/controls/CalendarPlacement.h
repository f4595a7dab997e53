#pragma once
// Where a drop-down calendar opens: under its date box, left edges aligned,
// overlapping the box's bottom edge by one pixel; when it would then reach
// past the bottom of the screen it opens upwards instead, its bottom edge
// overlapping the box's top edge by one pixel. It is kept inside the screen
// sideways, and never above the screen's top (a screen too small for either
// side gets the calendar at its top).
//
// All rectangles are in global (screen) coordinates; `screen` is the
// available area of the screen the date box is on.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace cofferly::controls {

struct CalendarPlace {
    QPoint topLeft;
    bool upwards = false;
};

CalendarPlace placeCalendar(const QRect& dateBox, const QSize& calendar, const QRect& screen);

} // namespace cofferly::controls
