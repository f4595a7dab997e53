// The screen helpers: the delayed Enter action, the example panel and the
// blank transaction variables.

#include "FinanceTables.h"

#include "finance/FormHelpers.h"
#include "support/TestSession.h"

#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace cofferly::finance {
namespace {

using testing::TestSession;
using testing::text;

TEST(Entr421S03, StartsTheFormsTimerAfter100Milliseconds) {
    // Qt requires an application object before the first widget is constructed.
    testing::ensureQApplication();
    QWidget form;
    // The form is the timer's parent and deletes it. ENTR421S03 is given the form alone, so it has
    // to reach the timer through it.
    auto* timer = new QTimer(&form);
    timer->setObjectName("timer1");
    timer->setSingleShot(true);
    QString codeWhenFired;
    // Reads the property at the moment of the timeout, not after the call, which shows that the
    // code is already in place when the form's own handler would run.
    QObject::connect(timer, &QTimer::timeout, &form,
                     [&] { codeWhenFired = form.property("timercode").toString(); });
    // The spy is connected after the lambda, and Qt runs direct connections in the order they were
    // made. Once the spy has seen the signal, codeWhenFired is therefore filled.
    QSignalSpy fired(timer, &QTimer::timeout);

    ENTR421S03(&form);

    EXPECT_EQ(timer->interval(), 100);
    EXPECT_TRUE(timer->isActive());
    // Runs the event loop until the signal arrives, for at most 2000 ms. Without an event loop the
    // timer would not fire.
    ASSERT_TRUE(fired.wait(2000));
    EXPECT_EQ(codeWhenFired, "ENTERbutton");
}

TEST(Entr421S03, AFormWithoutItsTimerFails) {
    testing::ensureQApplication();
    QWidget form;
    try {
        ENTR421S03(&form);
        // FAIL returns from the test instead of throwing, so the handler below cannot swallow it.
        // The handler takes a Failure only, and its number must be 1925.
        FAIL() << "no failure";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), 1925);
    }
}

// A form with the three widgets of the example panel. The form is declared first because members
// are built in declaration order and the others take it as their parent; as their parent it also
// deletes them.
struct ExampleForm {
    QWidget form;
    QFrame* shape = new QFrame(&form);
    QLabel* label = new QLabel("Example", &form);
    QPlainTextEdit* box = new QPlainTextEdit(&form);
    ExampleForm() {
        shape->setObjectName("shapemsg");
        label->setObjectName("lblmsg");
        box->setObjectName("mesage");
        // The fixed height of 16 enters the expected position of the box below the label.
        label->resize(80, 16);
        form.resize(400, 300);
        // A child widget counts as visible only while its parent is shown, so shown() could not
        // become true without this.
        form.show();
    }
    // shown() and hidden() are not opposites: if only some of the widgets are visible, both answer
    // false. A half-switched panel therefore fails either check.
    bool shown() const { return shape->isVisible() && label->isVisible() && box->isVisible(); }
    bool hidden() const { return !shape->isVisible() && !label->isVisible() && !box->isVisible(); }
};

TEST(ShowExamps, PlacesThePanelWithTheMessage) {
    testing::ensureQApplication();
    TestSession t;
    // The second code is the first one without its last character, so the lookup has to settle on
    // the full code. The blanks around the first message must be gone when it reaches the box.
    testing::writeTable(t.session, t.startupFolder(), "messages",
                        {{{"callcode", text("BS421EX01")}, {"mesage", text("  12/05/2025  ")}},
                         {{"callcode", text("BS421EX0")}, {"mesage", text("shorter code")}}});
    ExampleForm f;
    t.session.vars.set("objthisform", Value(static_cast<QObject*>(&f.form)));

    EXPECT_TRUE(showExamps(t.session, true, 50, 20, "BS421EX01"));

    EXPECT_TRUE(f.shown());
    EXPECT_EQ(f.box->toPlainText(), "12/05/2025");
    // The call passes the top (50) before the left (20), while QPoint takes x first. The label
    // sits 4 right of and 2 below the frame's corner, at (24, 52), and the box starts 2 below the
    // label, at 52 + 16 + 2 = 70.
    EXPECT_EQ(f.shape->pos(), QPoint(20, 50));
    EXPECT_EQ(f.label->pos(), QPoint(24, 52));
    EXPECT_EQ(f.box->pos(), QPoint(24, 52 + 16 + 2));
    EXPECT_FALSE(t.session.tables.isOpen("messages"));

    EXPECT_FALSE(showExamps(t.session, false, 0, 0, "BS421EX01"));
    EXPECT_TRUE(f.hidden());

    // Shows the panel again, so that the next call has something to hide when its code is not
    // found.
    showExamps(t.session, true, 50, 20, "BS421EX01");
    EXPECT_FALSE(showExamps(t.session, true, 50, 20, "BS421EX99")); // not found: hidden
    EXPECT_TRUE(f.hidden());
}

TEST(SetPubVars, BlankVariablesForEveryTransactionField) {
    TestSession t;
    testing::addTable(t.session, "trans");
    using tablestore::FieldType;
    t.session.tables.add(tablestore::createCursor("expelts",
                                                  {{"TRANSNO", FieldType::Numeric, 10, 0},
                                                   {"CATNO", FieldType::Numeric, 6, 0},
                                                   {"AMOUNT", FieldType::Numeric, 12, 2},
                                                   {"ACCGRPCD", FieldType::Character, 10, 0},
                                                   {"NOTES", FieldType::Memo, 4, 0}},
                                                  {}, &t.session.tables.settings));

    // Taken before catno is planted. Although setpubvars only overwrites catno, it still counts
    // among the 12 variables added since this point.
    const std::size_t before = t.session.vars.size();
    t.session.vars.set("catno", Value("not blank"));

    setpubvars(t.session);

    const Variables& vars = t.session.vars;
    EXPECT_FALSE(vars.has("lodgno"));
    EXPECT_FALSE(vars.logical("chgs"));
    // Character variables are filled with blanks to the width of their field, here 10, whereas a
    // memo field gives an empty text.
    EXPECT_EQ(vars.text("cheqno"), std::string(10, ' '));
    EXPECT_EQ(vars.text("accgrpcd"), std::string(10, ' '));
    EXPECT_EQ(vars.text("notes"), "");
    EXPECT_TRUE(vars.date("cheqdt").isEmpty());
    EXPECT_TRUE(vars.number("amount").isZero());
    EXPECT_TRUE(vars.number("catno").isZero());
    EXPECT_EQ(vars.text("xtype"), " ");
    // chgs, the eight fields of trans but LODGNO, and CATNO, ACCGRPCD, NOTES.
    EXPECT_EQ(vars.size(), before + 12u);
}

} // namespace
} // namespace cofferly::finance
