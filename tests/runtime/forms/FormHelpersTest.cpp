// The screen helpers: the delayed Enter action and the example panel.

#include "runtime/forms/FormHelpers.h"
#include "foundation/TableDictionary.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace cofferly::runtime {
namespace {

using testing::TestSession;

// Wraps a string as a field value, to keep the table rows below short.
tablestore::FieldValue text(std::string s) {
    return tablestore::FieldValue(std::move(s));
}

TEST(Entr421S03, StartsTheFormsTimerAfter100Milliseconds) {
    testing::ensureQApplication();
    QWidget form;
    auto* timer = new QTimer(&form);
    timer->setObjectName("timer1");
    timer->setSingleShot(true);
    QString codeWhenFired;
    // Reads the property at the moment the timer fires, since the action code has to be in place
    // by then and not just after the call.
    QObject::connect(timer, &QTimer::timeout, &form,
                     [&] { codeWhenFired = form.property("timercode").toString(); });
    // Connected before the call, so that the timeout cannot be missed.
    QSignalSpy fired(timer, &QTimer::timeout);

    ENTR421S03(&form);

    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isActive());
    // Runs the event loop until the timer fires. The 2000 milliseconds are an upper limit for slow
    // machines, not the expected delay.
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(codeWhenFired, "ENTERbutton");
}

// The timer is found by its object name, so a form without "timer1" ends in failure 1925 instead
// of being ignored.
TEST(Entr421S03, AFormWithoutItsTimerFails) {
    testing::ensureQApplication();
    QWidget form;
    try {
        ENTR421S03(&form);
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 1925);
    }
}

// Holds the three controls of the example panel under the names showExamps looks for. The form is
// declared first because the others take it as their parent, and it is shown because a child of a
// hidden window never counts as visible.
struct ExampleForm {
    QWidget form;
    QFrame* shape = new QFrame(&form);
    QLabel* label = new QLabel("Example", &form);
    QPlainTextEdit* box = new QPlainTextEdit(&form);
    ExampleForm() {
        shape->setObjectName("shapemsg");
        label->setObjectName("lblmsg");
        box->setObjectName("mesage");
        label->resize(80, 16);
        form.resize(400, 300);
        form.show();
    }
    bool shown() const { return shape->isVisible() && label->isVisible() && box->isVisible(); }
    // Not the opposite of shown(): a panel with just some of its parts visible fails both checks.
    bool hidden() const { return !shape->isVisible() && !label->isVisible() && !box->isVisible(); }
};

TEST(ShowExamps, PlacesThePanelWithTheMessage) {
    testing::ensureQApplication();
    TestSession t;
    {
        // Closed at the end of the block, before showExamps opens the table itself.
        auto messages = TableDictionary::standard().createTable(t.startupFolder(), "messages",
                                                                &t.session.tables.settings);
        messages->appendFrom({{"callcode", text("BS421EX01")}, {"mesage", text("  12/05/2025  ")}});
        // A code that is the beginning of the one asked for; it must not be taken for a match.
        messages->appendFrom({{"callcode", text("BS421EX0")}, {"mesage", text("shorter code")}});
    }
    ExampleForm f;
    t.session.vars.set("objthisform", Value(static_cast<QObject*>(&f.form)));

    EXPECT_TRUE(showExamps(t.session, true, 50, 20, "BS421EX01"));

    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.box->toPlainText(), "12/05/2025");
    // The arguments are top and then left, so 50 and 20 become the point (20, 50). The label sits
    // 4 to the right and 2 below it, and the box follows under the label at 52 + 16 + 2 = 70.
    EXPECT_EQ(f.shape->pos(), QPoint(20, 50));
    EXPECT_EQ(f.label->pos(), QPoint(24, 52));
    EXPECT_EQ(f.box->pos(), QPoint(24, 52 + 16 + 2));
    EXPECT_FALSE(t.session.tables.isOpen("messages"));

    EXPECT_FALSE(showExamps(t.session, false, 0, 0, "BS421EX01"));
    EXPECT_TRUE(f.hidden());

    // Shows the panel again first, so that the unknown code in the next call is seen to hide it.
    showExamps(t.session, true, 50, 20, "BS421EX01");
    EXPECT_FALSE(showExamps(t.session, true, 50, 20, "BS421EX99")); // not found: hidden
    EXPECT_TRUE(f.hidden());
}

// A missing table is passed on to the caller as a failure that names the full path and the
// statement.
TEST(ShowExamps, WithoutAMessageTableFailsWithNumberOne) {
    testing::ensureQApplication();
    TestSession t;
    ExampleForm f;
    t.session.vars.set("objthisform", Value(static_cast<QObject*>(&f.form)));
    try {
        showExamps(t.session, true, 50, 20, "BS421EX01");
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(e.number(), 1);
        EXPECT_EQ(e.message(), "File '" + t.startupFolder() + "messages.dbf' does not exist.");
        EXPECT_EQ(e.statement(), "USE messages SHARED");
    }
}

} // namespace
} // namespace cofferly::runtime
