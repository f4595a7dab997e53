// The words of the calendar controls (weekday name beside the date, the
// grid's weekday initials, the caption's month name) in the language the
// hosting screen shows, from the start-up folder's messages, English where
// a text is missing.
#include "controls/CalendarTexts.h"
#include "controls/Calendar.h"
#include "controls/DatePicker.h"
#include "controls/MonthView.h"
#include "foundation/TableDictionary.h"
#include "runtime/forms/Form.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace cofferly::controls {
namespace {

using namespace cofferly::testing;

// Fills a message table in the test session's start-up folder and checks which words the date
// picker and the month view then show. writeMessages turns the rows of kInstalled into that table,
// with chosen codes dropped or left untranslated. A test then sets the language, by the preference
// pa_altlang or by the flag of a HostScreen, and reads the weekday box, row 0 of the month grid or
// the caption. The tables have to be written before the controls or a flag click read them.
struct Message {
    const char* code;
    const char* english;
    const char* german;
};

// As the installation writes them.
const Message kInstalled[] = {
    {"CALDAY1", "Sunday", "Sonntag"},
    {"CALDAY2", "Monday", "Montag"},
    {"CALDAY3", "Tuesday", "Dienstag"},
    {"CALDAY4", "Wednesday", "Mittwoch"},
    {"CALDAY5", "Thursday", "Donnerstag"},
    {"CALDAY6", "Friday", "Freitag"},
    {"CALDAY7", "Saturday", "Samstag"},
    {"CALINITS", "S|M|T|W|T|F|S", "So|Mo|Di|Mi|Do|Fr|Sa"},
    {"BS421S0134", "January", "Januar"},
    {"BS421S0135", "February", "Februar"},
    {"BS421S0136", "March", "März"},
    {"BS421S0137", "April", "April"},
    {"BS421S0138", "May", "Mai"},
    {"BS421S0139", "June", "Juni"},
    {"BS421S0140", "July", "Juli"},
    {"BS421S0141", "August", "August"},
    {"BS421S0142", "September", "September"},
    {"BS421S0143", "October", "Oktober"},
    {"BS421S0144", "November", "November"},
    {"BS421S0145", "December", "Dezember"},
};

struct QtApp {
    QtApp() { ensureQApplication(); }
};

// A screen that can be told which language it shows.
class HostScreen : public runtime::Form {
public:
    explicit HostScreen(Session& s) : Form(s, "BS403S02") {}
    using Form::wireFlag;
};

struct TextsFixture : ::testing::Test {
    TextsFixture() { t.clock.set(Date::fromYmd(2026, 5, 13)); } // a Wednesday

    // The messages table with `rows`, leaving out the codes in `without`
    // and giving those in `untranslated` no German text.
    void writeMessages(const std::set<std::string>& without = {},
                       const std::set<std::string>& untranslated = {},
                       const char* initials = nullptr) {
        // The old table goes first, so that no rows of an earlier case carry over when one test
        // calls this several times.
        removeMessages();
        auto table = TableDictionary::standard().createTable(t.startupFolder(), "messages",
                                                             &t.session.tables.settings);
        for (const Message& m : kInstalled) {
            // A code in `without` gets no row at all, while one in `untranslated` keeps its row
            // with an empty omesage. Both have to end in the English text.
            if (without.count(m.code))
                continue;
            const bool isInitials = std::string(m.code) == "CALINITS";
            // The choice for omesage runs in this order: empty for an untranslated code, then
            // `initials`, but for the CALINITS row alone, then the German text. With
            // "So|Mo|Di|Mi|Do|Fr" passed in, CALDAY4 still gets "Mittwoch".
            table->appendFrom({{"callcode", std::string(m.code)},
                               {"mesage", std::string(m.english)},
                               {"omesage", std::string(untranslated.count(m.code) ? ""
                                                       : isInitials && initials   ? initials
                                                                                  : m.german)}});
        }
        // The controls open the table on their own, so the rows are flushed before this handle
        // goes out of scope.
        table->flush();
    }
    // Compares the name without its extension, so companion files of the table go as well. Without
    // such a file nothing happens.
    void removeMessages() {
        for (const auto& e : std::filesystem::directory_iterator(t.startupFolder()))
            if (e.path().stem() == "messages")
                std::filesystem::remove(e.path());
    }
    // What a flag click reads besides the messages.
    void writeCaptionsAndFlags() {
        // No rows are added here; reset() lets go of the new table at once, so that it is not
        // still held when the flag click opens it.
        for (const char* name : {"captions", "flags"})
            TableDictionary::standard().createTable(t.startupFolder(), name).reset();
    }
    // Joins the weekday row, row 0 of the grid, with single blanks and none in front, as in "S M T
    // W T F S".
    std::string initialsOf(const calmonth& m) {
        std::string all;
        for (int c = 0; c < kWeekdays; ++c)
            all += (c ? " " : "") + m.engine().cell(0, c).daynum;
        return all;
    }

    // Members are built in the order they are declared, so the application exists before the
    // session and before the widgets the tests make.
    QtApp app;
    TestSession t;
};

// Runs through the ways a text can be missing. The cases share one session, so each pass replaces
// both the table and the preference left by the pass before.
TEST_F(TextsFixture, WeekdayInitialsAndMonthInTheLanguageShown) {
    struct Case {
        const char* what;
        bool tableThere;
        bool other;
        std::set<std::string> without;
        std::set<std::string> untranslated;
        // With nullptr the German initials of kInstalled are written.
        const char* initialsText;
        const char* weekday;
        const char* initials;
        const char* caption;
    } cases[] = {
        {"English", true, false, {}, {}, nullptr, "Wednesday", "S M T W T F S", "May 2026"},
        {"German", true, true, {}, {}, nullptr, "Mittwoch", "So Mo Di Mi Do Fr Sa", "Mai 2026"},
        {"German, weekday and month missing",
         true,
         true,
         {"CALDAY4", "BS421S0138"},
         {},
         nullptr,
         "Wednesday",
         "So Mo Di Mi Do Fr Sa",
         "May 2026"},
        {"German, not translated",
         true,
         true,
         {},
         {"CALDAY4", "BS421S0138", "CALINITS"},
         nullptr,
         "Wednesday",
         "S M T W T F S",
         "May 2026"},
        {"German, initials missing",
         true,
         true,
         {"CALINITS"},
         {},
         nullptr,
         "Mittwoch",
         "S M T W T F S",
         "Mai 2026"},
        {"German, six initials",
         true,
         true,
         {},
         {},
         "So|Mo|Di|Mi|Do|Fr",
         "Mittwoch",
         "S M T W T F S",
         "Mai 2026"},
        {"German, an empty initial",
         true,
         true,
         {},
         {},
         "So|Mo||Mi|Do|Fr|Sa",
         "Mittwoch",
         "S M T W T F S",
         "Mai 2026"},
        {"no message table",
         false,
         true,
         {},
         {},
         nullptr,
         "Wednesday",
         "S M T W T F S",
         "May 2026"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.tableThere)
            writeMessages(c.without, c.untranslated, c.initialsText);
        else
            removeMessages();
        t.session.vars.set("pa_altlang", Value(c.other));
        // A plain widget, not a Form, shows no language of its own, so pa_altlang decides. It also
        // owns the picker and deletes it at the end of the pass.
        QWidget host;
        auto* picker = new caldatepicker(t.session, &host);
        // A Wednesday in May reads CALDAY4 and BS421S0138, the very codes that the cases drop or
        // leave untranslated.
        picker->setDate(Date::fromYmd(2026, 5, 13));
        EXPECT_EQ(picker->weekdayBox()->text().toStdString(), c.weekday);
        picker->openCalendar();
        ASSERT_NE(picker->calendar(), nullptr);
        // The initials count as one set: six parts, or an empty one as in "So|Mo||Mi|Do|Fr|Sa",
        // turn all seven back to English, while the weekday and month names stay German.
        EXPECT_EQ(initialsOf(picker->calendar()->month()), c.initials);
        EXPECT_EQ(picker->calendar()->month().mover().caption().toStdString(), c.caption);
        picker->calendar()->close();
    }
}

// The preference asks for the other language throughout, yet the controls follow the screen, which
// starts in English.
TEST_F(TextsFixture, TheScreenShownWinsOverThePreference) {
    writeMessages();
    t.session.vars.set("pa_altlang", Value(true));
    writeCaptionsAndFlags();
    HostScreen screen(t.session);
    auto* picker = new caldatepicker(t.session, &screen);
    picker->setDate(Date::fromYmd(2026, 3, 1)); // a Sunday
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Sunday") << "the screen shows English";
    screen.flagClick();
    ASSERT_TRUE(screen.altlang());
    // flagClick() is called directly here, with no flag label wired, so the test has the picker
    // read its weekday name again itself.
    picker->refresh();
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Sonntag");
    // Built after the flag click with the screen as its parent, so it takes its language from
    // there without a picker in between.
    calmonth month(t.session, Date::fromYmd(2026, 3, 1), false, &screen);
    EXPECT_EQ(month.mover().caption().toStdString(), "März 2026");
    // The month view moves on in the same words.
    month.mover().moveForward();
    EXPECT_EQ(month.mover().caption().toStdString(), "April 2026");
    // "April" is spelt the same in both languages; only the step on to "Mai" proves that moving
    // keeps the German words.
    month.mover().moveForward();
    EXPECT_EQ(month.mover().caption().toStdString(), "Mai 2026");
}

// The same switch by a real mouse click on a wired label. No refresh() follows, so the new
// language has to reach the picker by way of the screen.
TEST_F(TextsFixture, AClickOnTheFlagSwitchesTheWeekdayName) {
    writeMessages();
    writeCaptionsAndFlags();
    HostScreen screen(t.session);
    auto* flag = new QLabel(&screen);
    flag->setObjectName(QStringLiteral("flag"));
    // Gives the label an area of its own, clear of the picker that starts at x = 30, for the click
    // to land on.
    flag->setGeometry(0, 0, 20, 20);
    screen.wireFlag(flag);
    auto* picker = new caldatepicker(t.session, &screen);
    picker->setGeometry(30, 0, 300, 26);
    picker->setDate(Date::fromYmd(2026, 5, 16)); // a Saturday
    screen.show();
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Saturday");
    QTest::mouseClick(flag, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(screen.altlang());
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Samstag");
    // A second click leads back to English, so the flag toggles and does not just switch the other
    // language on.
    QTest::mouseClick(flag, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(picker->weekdayBox()->text().toStdString(), "Saturday");
}

} // namespace
} // namespace cofferly::controls
