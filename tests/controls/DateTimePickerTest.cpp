// The date-and-time picker: the time box's corrections, twelve-hour times,
// its date keys, the spinner over midnight and the value rebuilt from the
// two boxes.
#include "controls/DateTimePicker.h"

#include "controls/Calendar.h"
#include "controls/MonthView.h"
#include "controls/TimeText.h"
#include "support/TestSession.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace cofferly::controls {
namespace {

using namespace cofferly::testing;

// Each part is corrected by itself, so one bad part leaves the others alone: in 11:60:75 PM the
// minutes and seconds fall back to 00 and the hour stays. An hour of 00, blank or above 12 becomes
// 12, and a suffix that does not start with A or P becomes AM.
TEST(TimeText, CorrectionsWhenTheBoxIsLeft) {
    struct Case {
        const char* typed;
        bool seconds;
        const char* corrected;
    } cases[] = {
        {"09:30:15 PM", true, "09:30:15 PM"}, {"9:5:1 p", true, "09:05:01 PM"},
        {"13:30:00 AM", true, "12:30:00 AM"}, {"00:30:00 AM", true, "12:30:00 AM"},
        {"11:60:75 PM", true, "11:00:00 PM"}, {"10:15:00 X", true, "10:15:00 AM"},
        {"  :  :   AM", true, "12:00:00 AM"}, {"07:45 pm", false, "07:45 PM"},
        {"07:45 A", false, "07:45 AM"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(correctTimeText(c.typed, c.seconds), c.corrected) << c.typed;
}

// Every row is checked both ways, so the text must carry the whole time: 13:30:00 is written as
// 01:30:00 PM and composed again to 13:30:00. Midnight and noon both read 12 and differ by the
// suffix alone.
TEST(TimeText, TwelveHourTextAndBack) {
    const Date day = Date::fromYmd(2026, 3, 1);
    struct Case {
        int h, m, s;
        const char* text;
    } cases[] = {{0, 0, 0, "12:00:00 AM"},    {0, 5, 9, "12:05:09 AM"},
                 {11, 59, 59, "11:59:59 AM"}, {12, 0, 0, "12:00:00 PM"},
                 {13, 30, 0, "01:30:00 PM"},  {23, 59, 59, "11:59:59 PM"}};
    for (const Case& c : cases) {
        const DateTime dt(day, c.h, c.m, c.s);
        EXPECT_EQ(timeTextOf(dt, true), c.text);
        EXPECT_EQ(composeDateTime(day, c.text), dt) << c.text;
    }
    // An empty value keeps the colon and AM with blanks for the digits, and a time without a date
    // composes to an empty value.
    EXPECT_EQ(timeTextOf(DateTime(), false), "  :   AM");
    EXPECT_TRUE(composeDateTime(Date(), "10:00 AM").isEmpty());
}

TEST(TimeText, DateBoxKeysOfTheDateAndTimePicker) {
    // February of a leap year makes the month's end 29, and a box date in another year shows which
    // of the two dates a key starts from.
    const Date today = Date::fromYmd(2024, 2, 10);
    const Date box = Date::fromYmd(2023, 7, 1);
    EXPECT_EQ(*dateTimeBoxKey('t', box, today), today);
    EXPECT_EQ(*dateTimeBoxKey('-', box, today), Date::fromYmd(2023, 6, 30));
    // With an empty box the step starts from today: 10 February plus one day.
    EXPECT_EQ(*dateTimeBoxKey('+', Date(), today), Date::fromYmd(2024, 2, 11));
    // M and H always give the current month, whatever the box holds.
    EXPECT_EQ(*dateTimeBoxKey('M', box, today), Date::fromYmd(2024, 2, 1));
    EXPECT_EQ(*dateTimeBoxKey('h', box, today), Date::fromYmd(2024, 2, 29));
    // The year keys also go by today, giving 2024 although the box holds 2023.
    EXPECT_EQ(*dateTimeBoxKey('Y', box, today), Date::fromYmd(2024, 1, 1));
    EXPECT_EQ(*dateTimeBoxKey('r', box, today), Date::fromYmd(2024, 12, 31));
    EXPECT_FALSE(dateTimeBoxKey('x', box, today).has_value());
}

struct QtApp {
    QtApp() { ensureQApplication(); }
};

// Members are built in this order and destroyed in reverse. The application must exist before the
// widget `host`, and `t` must outlive the host and the widgets placed on it.
struct DateTimeFixture : ::testing::Test {
    DateTimeFixture() {
        t.clock.set(Date::fromYmd(2026, 5, 13));
        t.session.dates.setCentury(true);
        picker = new caldatetimepicker(t.session, &host);
        weekday = new QLabel(&host);
        // The label is made after the picker, so the picker has to look for this name later than
        // in its constructor.
        weekday->setObjectName("cdate");
    }
    QtApp app;
    TestSession t;
    QWidget host;
    caldatetimepicker* picker = nullptr;
    QLabel* weekday = nullptr;
};

TEST_F(DateTimeFixture, ShowsTheValueInBothBoxesAndRebuildsIt) {
    picker->setValue(DateTime(Date::fromYmd(2026, 3, 15), 18, 5, 30));
    EXPECT_EQ(picker->dateBox()->displayText().toStdString(), "15/03/2026");
    EXPECT_EQ(picker->timeBox()->displayText().toStdString(), "06:05:30 PM");
    // Setting the text from code does not count as leaving the box, hence the explicit rebuild.
    // Hour 13 becomes 12 and minute 61 becomes 00, so with PM the value is noon.
    picker->timeBox()->setText(QStringLiteral("13:61:00 PM"));
    picker->rebuild();
    EXPECT_EQ(picker->value(), DateTime(Date::fromYmd(2026, 3, 15), 12, 0, 0));
    EXPECT_EQ(picker->timeBox()->displayText().toStdString(), "12:00:00 PM");
    picker->setShowSeconds(false);
    EXPECT_EQ(picker->timeBox()->displayText().toStdString(), "12:00 PM");
}

TEST_F(DateTimeFixture, SpinnerStepsOverMidnight) {
    picker->setValue(DateTime(Date::fromYmd(2026, 12, 31), 23, 59, 59));
    // The step is one second while seconds are shown; without them, below, it is one minute, from
    // 00:00 back to 23:59 of the day before.
    picker->spin(1);
    EXPECT_EQ(picker->value(), DateTime(Date::fromYmd(2027, 1, 1), 0, 0, 0));
    picker->setShowSeconds(false);
    picker->spin(-1);
    EXPECT_EQ(picker->value(), DateTime(Date::fromYmd(2026, 12, 31), 23, 59, 0));
}

TEST_F(DateTimeFixture, KeysShowTheWeekdayInTheHostsCdate) {
    // The box has no value yet, so the month comes from the fixture's clock: 13 May 2026 gives 31
    // May.
    QTest::keyClick(picker->dateBox(), Qt::Key_H);
    EXPECT_EQ(picker->dateBox()->displayText().toStdString(), "31/05/2026");
    EXPECT_EQ(weekday->text().toStdString(), "Sunday");
}

TEST_F(DateTimeFixture, TheCalendarsDayGoesIntoTheDateBox) {
    host.show();
    picker->setValue(DateTime(Date::fromYmd(2026, 3, 15), 9, 0, 0));
    picker->openCalendar();
    // The guarded pointer turns null when the calendar is destroyed, which lets the test see that
    // it is gone after the pick.
    QPointer<calcalendar> cal = picker->calendar();
    ASSERT_FALSE(cal.isNull());
    ASSERT_TRUE(cal->month().pickCell(4, 4)); // the fourth week's Thursday: 26 March
    QApplication::processEvents();
    EXPECT_TRUE(cal.isNull());
    // The pick replaces the day only; the time of 9:00 is kept.
    EXPECT_EQ(picker->value(), DateTime(Date::fromYmd(2026, 3, 26), 9, 0, 0));
    EXPECT_FALSE(t.session.vars.has("dSelectedDate"));
}

} // namespace
} // namespace cofferly::controls
