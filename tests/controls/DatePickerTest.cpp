// The date picker and its drop-down calendar on a screen, offscreen: the
// date box in the session's format, its keys, the "Invalid Date" box, the
// calendar's highlight, month moves, empty cells and the hand-over of the
// picked date.
#include "controls/DatePicker.h"
#include "controls/Calendar.h"
#include "controls/MonthView.h"
#include "support/TestSession.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace cofferly::controls {
namespace {

using namespace cofferly::testing;
namespace style = platform::style;

// Drives a date picker on a host widget by keys, clicks and focus changes, and checks its date,
// weekday name, signals and the session variables. PickerFixture gives a test its own session,
// with the clock on 13 May 2026, and a new picker. Typed digits count only once the entry is
// committed or the box is left, while shortcut keys act at once. An open calendar passes its pick
// on through the variable dSelectedDate, which the picker takes and removes. A message box has to
// be announced with t.dialogs.expect before the step that raises it.
const char* const kInvalidText = "The date you have entered is either\n"
                                 "a bad date (such as 02/31/2004 or 01/00/2004)\n"
                                 "or the format is incorrect (enter dates as mm/dd/yyyy).";

Date d(int y, int m, int day) {
    return Date::fromYmd(y, m, day);
}

// First member of the fixture: the application exists before the widgets.
struct QtApp {
    QtApp() { ensureQApplication(); }
};

struct PickerFixture : ::testing::Test {
    PickerFixture() {
        // This is "today" for the shortcut keys and for the calendar of an empty picker.
        t.clock.set(d(2026, 5, 13));
        host.resize(400, 120);
        picker = new caldatepicker(t.session, &host);
        picker->setGeometry(10, 10, 300, 26);
    }
    // Types `text` into the empty date box from its first position.
    void type(const QString& text) {
        picker->dateBox()->setFocus();
        picker->dateBox()->selectAll();
        picker->dateBox()->del();
        // The cursor goes to the front so that the digits fill the box from its first place; the
        // tests type digits alone, without separators.
        picker->dateBox()->setCursorPosition(0);
        QTest::keyClicks(picker->dateBox(), text);
    }
    // Finds the week cell showing `day`.
    std::pair<int, int> cellOf(calmonth& m, int day) {
        // Starts at row 1, as row 0 holds the weekday names.
        for (int r = 1; r < kMonthRows; ++r)
            for (int c = 0; c < kWeekdays; ++c)
                if (m.engine().dayAt(r, c) == day)
                    return {r, c};
        // Reached when the month shown has no such day. Callers pass the result straight to
        // cellAt, so they should ask for a day that exists.
        return {-1, -1};
    }
    int highlightedCells(calmonth& m) {
        int n = 0;
        // Counts from row 0, unlike cellOf, so that a highlight on the weekday names would show up
        // too.
        for (int r = 0; r < kMonthRows; ++r)
            for (int c = 0; c < kWeekdays; ++c)
                n += m.highlighted(r, c) ? 1 : 0;
        return n;
    }

    QtApp app;
    TestSession t;
    // Declared after the session, so the host and the picker it owns are destroyed while the
    // session still exists.
    QWidget host;
    caldatepicker* picker = nullptr;
};

// The century setting decides between 26 and 2026 in the year, except for LONG, which shows four
// digits even with it off.
TEST_F(PickerFixture, ShowsTheDateInTheSessionFormatWithItsWeekday) {
    struct Case {
        const char* format;
        bool century;
        const char* text;
    } cases[] = {{"BRITISH", false, "15/03/26"},   {"BRITISH", true, "15/03/2026"},
                 {"AMERICAN", true, "03/15/2026"}, {"GERMAN", true, "15.03.2026"},
                 {"ANSI", false, "26.03.15"},      {"LONG", false, "15/03/2026"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(t.session.dates.apply(c.format));
        t.session.dates.setCentury(c.century);
        // The date is set again after the format change, which brings the box into the new format.
        picker->setDate(d(2026, 3, 15));
        EXPECT_EQ(picker->dateBox()->displayText().toStdString(), c.text) << c.format;
        EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Sunday");
    }
    picker->setDate(Date());
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "");
    EXPECT_TRUE(picker->date().isEmpty());
}

TEST_F(PickerFixture, TypedDatesAreReadInTheSessionFormat) {
    t.session.dates.apply("AMERICAN");
    t.session.dates.setCentury(true);
    // No setDate follows the format change here, so the box has to be told to take up the new
    // layout before anything is typed.
    picker->refresh();
    QSignalSpy changed(picker, &caldatepicker::dateChanged);
    // Month first, this is 29 February 2024. Read day first it would ask for month 29, so the
    // commit succeeds only if the session's format is used.
    type("02292024");
    EXPECT_TRUE(picker->commitEntry());
    EXPECT_EQ(picker->date(), d(2024, 2, 29));
    // One signal for the whole entry, not one for each digit typed.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Thursday");
}

TEST_F(PickerFixture, ImpossibleDatesShowTheInvalidDateBoxAndKeepThePreviousDate) {
    t.session.dates.setCentury(true);
    picker->setDate(d(2026, 1, 10));
    // Day first: 31 February, 29 February of a common year, day 0, month 13 and 31 April. "3104"
    // and "1203" stop before the year and are refused as well.
    struct Case {
        const char* typed;
    } cases[] = {{"31022026"}, {"29022023"}, {"00012026"}, {"12132026"},
                 {"3104"},     {"31042026"}, {"1203"}};
    for (const Case& c : cases) {
        t.dialogs.expect(kInvalidText, style::kStop, "Invalid Date");
        type(c.typed);
        EXPECT_FALSE(picker->commitEntry()) << c.typed;
        EXPECT_EQ(picker->date(), d(2026, 1, 10)) << c.typed;
        // The box shows the old date again, not the refused digits, so the next pass starts from
        // the same state.
        EXPECT_EQ(picker->dateBox()->displayText().toStdString(), "10/01/2026");
    }
    t.dialogs.verifyDone();
    // A leap day in a leap year and a blank box are taken without a box.
    type("29022024");
    EXPECT_TRUE(picker->commitEntry());
    EXPECT_EQ(picker->date(), d(2024, 2, 29));
    // Typing nothing still clears the box, and a blank box is a valid entry that empties the
    // picker's date.
    type("");
    EXPECT_TRUE(picker->commitEntry());
    EXPECT_TRUE(picker->date().isEmpty());
}

TEST_F(PickerFixture, LeavingTheBoxWithABadDateShowsTheBox) {
    host.show();
    // Lives on the stack and is destroyed before the host, which therefore does not try to delete
    // it.
    QLineEdit other(&host);
    other.setGeometry(10, 60, 100, 24);
    other.show();
    t.session.dates.setCentury(true);
    picker->setDate(d(2026, 1, 10));
    // Focus events need an active window; without one, leaving the box might go unnoticed.
    QApplication::setActiveWindow(&host);
    type("31022026");
    // Announced before the focus moves, because leaving the box is itself what checks the entry.
    t.dialogs.expect(kInvalidText, style::kStop, "Invalid Date");
    other.setFocus();
    QApplication::processEvents();
    t.dialogs.verifyDone();
    EXPECT_EQ(picker->date(), d(2026, 1, 10));
}

TEST_F(PickerFixture, KeysInTheDateBoxChangeTheDateAndReportIt) {
    QSignalSpy changed(picker, &caldatepicker::dateChanged);
    picker->setDate(d(2026, 5, 1));
    QTest::keyClick(picker->dateBox(), Qt::Key_M);
    EXPECT_EQ(picker->date(), d(2026, 4, 1));
    QTest::keyClick(picker->dateBox(), 'm');
    EXPECT_EQ(picker->date(), d(2026, 3, 1));
    picker->setDate(d(2026, 5, 31));
    QTest::keyClick(picker->dateBox(), Qt::Key_H);
    EXPECT_EQ(picker->date(), d(2026, 6, 30));
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Tuesday");
    // Three keys, three signals: the setDate calls in between report nothing, so a date set by
    // code does not look like one entered by the user.
    EXPECT_EQ(changed.count(), 3);
    picker->setDate(Date());
    QTest::keyClick(picker->dateBox(), Qt::Key_Minus);
    EXPECT_EQ(picker->date(), d(2026, 5, 12));
    picker->setDate(Date());
    QTest::keyClick(picker->dateBox(), Qt::Key_Plus);
    EXPECT_EQ(picker->date(), d(2026, 5, 14));
    // From 14 May back to today, the sixth key in this test.
    QTest::keyClick(picker->dateBox(), Qt::Key_T);
    EXPECT_EQ(picker->date(), d(2026, 5, 13));
    EXPECT_EQ(changed.count(), 6);
}

TEST_F(PickerFixture, AGoDateBoxPressesTheHostsGoButton) {
    QPushButton go(&host);
    // The name is all that links this button to the picker.
    go.setObjectName("cmdGoDate");
    QSignalSpy pressed(&go, &QPushButton::clicked);
    picker->setDate(d(2026, 5, 1));
    picker->pressKey('+');
    EXPECT_EQ(pressed.count(), 0); // not a go box yet
    picker->isagodatebox = true;
    picker->pressKey('+');
    EXPECT_EQ(pressed.count(), 1);
    picker->setDate(d(2026, 5, 13)); // today
    picker->pressKey('T');           // the same date: every key runs the handler
    EXPECT_EQ(pressed.count(), 2);
}

TEST_F(PickerFixture, RightClicksOnTheBoxAndTheButtonReachTheHostsMenuOnThePicker) {
    // With this policy a context menu event that reaches the picker comes out as a signal, which
    // can be counted.
    picker->setContextMenuPolicy(Qt::CustomContextMenu);
    QSignalSpy asked(picker, &QWidget::customContextMenuRequested);
    // A line edit would by default show a menu of its own, so the picker has to pass on the events
    // of its parts.
    for (QWidget* part : {static_cast<QWidget*>(picker->dateBox()),
                          static_cast<QWidget*>(picker->dropDownButton())}) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(2, 2),
                            part->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(part, &e);
    }
    // One request for each part, so an event is neither lost nor reported twice.
    EXPECT_EQ(asked.count(), 2);
}

TEST_F(PickerFixture, ReadOnlyPickerIgnoresKeysAndOpensNoCalendar) {
    picker->setDate(d(2026, 5, 1));
    picker->setReadOnly(true);
    QTest::keyClick(picker->dateBox(), Qt::Key_M);
    QTest::keyClicks(picker->dateBox(), "0101");
    EXPECT_EQ(picker->date(), d(2026, 5, 1));
    EXPECT_FALSE(picker->dropDownButton()->isEnabled());
    // Called directly, since the disabled button could not be clicked. It has to give up before it
    // creates the calendar or the hand-over variable.
    picker->openCalendar();
    EXPECT_EQ(picker->calendar(), nullptr);
    EXPECT_FALSE(t.session.vars.has("dSelectedDate"));
}

TEST_F(PickerFixture, CalendarOfAnEmptyPickerShowsTheCurrentMonthWithoutHighlight) {
    host.show();
    picker->openCalendar();
    calcalendar* cal = picker->calendar();
    ASSERT_NE(cal, nullptr);
    EXPECT_TRUE(cal->isWindow());
    EXPECT_TRUE(cal->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(cal->month().engine().currentdate().month(), 5);
    EXPECT_EQ(cal->month().mover().caption().toStdString(), "May 2026");
    // Today is not marked either: the highlight belongs to the picker's date, and there is none.
    EXPECT_EQ(highlightedCells(cal->month()), 0);
    ASSERT_TRUE(t.session.vars.has("dSelectedDate"));
    // The variable exists from the moment the calendar opens, empty here because the picker is.
    // Being present and holding a date are two different things.
    EXPECT_TRUE(t.session.vars.date("dSelectedDate").isEmpty());
    EXPECT_EQ(t.session.vars.get("oCalendar").object(), cal);
    cal->close();
}

TEST_F(PickerFixture, CalendarHighlightsThePickersDayOnlyInItsMonth) {
    host.show();
    picker->setDate(d(2026, 3, 15));
    picker->openCalendar();
    calmonth& m = picker->calendar()->month();
    EXPECT_EQ(m.mover().caption().toStdString(), "March 2026");
    // March 2026 starts on a Sunday, so 1, 8 and 15 stand in the first column and the 15th is
    // found at row 3, column 0.
    const auto [r, c] = cellOf(m, 15);
    EXPECT_TRUE(m.highlighted(r, c));
    EXPECT_EQ(highlightedCells(m), 1);
    // The engine's highlightcolor 4227327 with red in the lowest byte: 255 + 128 * 256 + 64 *
    // 65536.
    EXPECT_EQ(m.cellAt(r, c)->fillColour(), QColor(255, 128, 64));
    m.mover().moveForward();
    EXPECT_EQ(m.mover().caption().toStdString(), "April 2026");
    EXPECT_EQ(highlightedCells(m), 0);
    // Two steps back from April lead past March into February; the step forward after that must
    // bring the highlight back.
    m.mover().moveBack();
    m.mover().moveBack();
    EXPECT_EQ(m.mover().caption().toStdString(), "February 2026");
    EXPECT_EQ(highlightedCells(m), 0);
    m.mover().moveForward();
    EXPECT_EQ(highlightedCells(m), 1);
    picker->calendar()->close();
}

TEST_F(PickerFixture, ClickOnAnEmptyCellPicksNothingAndTheCalendarStaysOpen) {
    host.show();
    picker->setDate(d(2026, 2, 10)); // February 2026: four rows from a Sunday
    picker->openCalendar();
    // A QPointer turns null when its calendar is deleted, so the test notices a calendar that
    // closed instead of using a dangling pointer.
    QPointer<calcalendar> cal = picker->calendar();
    calmonth& m = cal->month();
    QSignalSpy changed(picker, &caldatepicker::dateChanged);
    // February 2026 fills rows 1 to 4, so (5, 0) and (7, 6) lie below its last week, and (0, 3) is
    // a weekday name.
    for (auto [r, c] : {std::pair{5, 0}, std::pair{7, 6}, std::pair{0, 3}}) {
        QTest::mouseClick(m.cellAt(r, c), Qt::LeftButton);
        QApplication::processEvents();
        ASSERT_FALSE(cal.isNull());
        EXPECT_TRUE(cal->isVisible());
    }
    // Still the date put there on opening; a click that hits no day must not empty it.
    EXPECT_EQ(t.session.vars.date("dSelectedDate"), d(2026, 2, 10));
    EXPECT_EQ(changed.count(), 0);
    cal->close();
}

TEST_F(PickerFixture, ClickOnADayPicksItClosesTheCalendarAndHandsTheDateOver) {
    host.show();
    picker->setDate(d(2026, 3, 15));
    picker->openCalendar();
    QPointer<calcalendar> cal = picker->calendar();
    calmonth& m = cal->month();
    // The pick is made in another month than the one opened, so the date has to come from the
    // month on view: 30 April, not 30 March.
    m.mover().moveForward(); // April
    QSignalSpy changed(picker, &caldatepicker::dateChanged);
    QSignalSpy closed(picker, &caldatepicker::calendarClosed);
    const auto [r, c] = cellOf(m, 30);
    QTest::mouseClick(m.cellAt(r, c), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(cal.isNull());
    EXPECT_EQ(picker->date(), d(2026, 4, 30));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(closed.count(), 1);
    // The picker clears up both variables after taking the date, so a later reader does not find
    // an old pick.
    EXPECT_FALSE(t.session.vars.has("dSelectedDate"));
    EXPECT_FALSE(t.session.vars.has("oCalendar"));
}

// With no picker to take the date, the variable outlives the calendar and whoever opened it has to
// read and remove it.
TEST_F(PickerFixture, ACalendarOnItsOwnLeavesThePickInDSelectedDate) {
    QPointer<calcalendar> cal = new calcalendar(t.session, d(2024, 2, 10));
    cal->show();
    calmonth& m = cal->month();
    // 1 February 2024 is a Thursday, so the 29th stands four rows below it, at row 5, column 4.
    const auto [r, c] = cellOf(m, 29); // the leap day
    QTest::mouseClick(m.cellAt(r, c), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(cal.isNull());
    EXPECT_EQ(t.session.vars.date("dSelectedDate"), d(2024, 2, 29));
}

TEST_F(PickerFixture, ClosingWithoutAPickGivesThePickerItsOwnDate) {
    host.show();
    picker->setDate(d(2026, 3, 15));
    picker->openCalendar();
    QSignalSpy changed(picker, &caldatepicker::dateChanged);
    // Leafing to another month is not a pick: after Escape the picker keeps 15 March and reports
    // no change.
    picker->calendar()->month().mover().moveForward();
    QTest::keyClick(picker->calendar(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_EQ(picker->calendar(), nullptr);
    EXPECT_EQ(picker->date(), d(2026, 3, 15));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(PickerFixture, TheCalendarWorksFromTheKeyboard) {
    host.show();
    picker->setDate(d(2026, 3, 31));
    // Alt+Down opens the calendar with its cursor on the picker's date, so the first step right
    // leads from 31 March into April.
    QTest::keyClick(picker->dateBox(), Qt::Key_Down, Qt::AltModifier);
    QPointer<calcalendar> cal = picker->calendar();
    ASSERT_FALSE(cal.isNull());
    calmonth& m = cal->month();
    QTest::keyClick(&m, Qt::Key_Right); // 1 April: the view follows
    EXPECT_EQ(m.mover().caption().toStdString(), "April 2026");
    QTest::keyClick(&m, Qt::Key_Down);     // 8 April
    QTest::keyClick(&m, Qt::Key_PageDown); // 8 May
    QTest::keyClick(&m, Qt::Key_Left);     // 7 May
    EXPECT_EQ(m.cursorDay(), d(2026, 5, 7));
    // Return picks the day under the cursor; until then the arrow and page keys have only moved
    // it. `m` dies with the calendar and must not be used after this.
    QTest::keyClick(&m, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(cal.isNull());
    EXPECT_EQ(picker->date(), d(2026, 5, 7));
}

TEST_F(PickerFixture, HostHandOverPutsTheDateIntoThePicker) {
    // Without the variable there is nothing to take: the call returns false.
    EXPECT_FALSE(takeSelectedDate(t.session, picker));
    t.session.vars.set("dSelectedDate", Value(d(2026, 7, 1)));
    QSignalSpy changed(picker, &caldatepicker::dateChanged);
    EXPECT_TRUE(takeSelectedDate(t.session, picker));
    EXPECT_EQ(picker->date(), d(2026, 7, 1));
    EXPECT_EQ(changed.count(), 1);
    // Taking the date uses it up, so the same pick cannot be handed over twice.
    EXPECT_FALSE(t.session.vars.has("dSelectedDate"));
}

TEST_F(PickerFixture, CalendarOpensAboveTheBoxNearTheBottomOfTheScreen) {
    // Positions are worked out from the real screen area, so the test does not rely on one screen
    // size.
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    host.show();
    host.move(area.left() + 50, area.top() + 50);
    picker->openCalendar();
    calcalendar* cal = picker->calendar();
    const QRect box(picker->dateBox()->mapToGlobal(QPoint(0, 0)), picker->dateBox()->size());
    // bottom() is the last pixel row inside the box, so the calendar may start on that row or
    // lower.
    EXPECT_GE(cal->y(), box.bottom());
    cal->close();

    // The picker sits 10 pixels below the host's top, which leaves about 30 pixels of screen, too
    // few for the calendar.
    host.move(area.left() + 50, area.bottom() - 40);
    // Lets the move take effect before the box's position is read for placing the calendar.
    QApplication::processEvents();
    picker->openCalendar();
    cal = picker->calendar();
    const QRect low(picker->dateBox()->mapToGlobal(QPoint(0, 0)), picker->dateBox()->size());
    EXPECT_LE(cal->geometry().bottom(), low.top());
    EXPECT_EQ(cal->geometry().bottom(), low.top()); // overlapping the box's top row
    cal->close();
}

} // namespace
} // namespace cofferly::controls
