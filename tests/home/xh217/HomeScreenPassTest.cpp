// The home screen and its long passes: the opening forecast over many
// transactions, and what is asked for while a change's passes run (a close,
// a launch, a box between passes, a failure).

#include "HomeScreen.h"

#include "foundation/TableDictionary.h"
#include "runtime/ErrorTrap.h"
#include "runtime/modules/Launching.h"
#include "tablestore/Failure.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>

namespace cofferly::testing {
namespace {

template <typename W> W* child(home::XH217S01& f, const char* name) {
    W* w = f.findChild<W*>(QString::fromLatin1(name));
    EXPECT_TRUE(w) << "no control " << name;
    return w;
}

// The first-resize note of the opening runs an event loop while it is up:
// the forecast over many transactions waits for the screen, not for the
// loop of a box shown before it was up.
TEST_F(HomeScreenTest, TheOpeningForecastWaitsForTheScreenNotForABoxOfItsOpening) {
    t.session.vars.set("punagger", Value(true));
    t.session.vars.set("punagcount", Value(0));
    bool boxShown = false;
    t.dialogs.expectContaining("Windows in Cofferly are resizable");
    t.dialogs.onShow = [&](const ScriptedDialogs::Shown&) {
        boxShown = true;
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(); // as the box's own loop does
        EXPECT_TRUE(t.progress.passes("Calculating the forecast").empty());
    };
    home::XH217S01& f = open(1);
    t.dialogs.onShow = nullptr;
    ASSERT_TRUE(boxShown);
    EXPECT_TRUE(list().property("figuresPending").toBool());
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(list().property("figuresPending").toBool());
    EXPECT_EQ(t.progress.passes("Calculating the forecast").size(), 1u);
    EXPECT_EQ(listed(), modelLines(f.overview()));
}

// Closed by the program in the middle of a pass (its own close, or a
// launch that closes every module screen): the pass runs to its end on the
// open tables and the list shows its figures; the screen closes, and the
// launch follows, once the pass is over.
TEST_F(HomeScreenTest, ClosedDuringAPassTheScreenClosesOnceThePassIsOver) {
    for (bool launch : {false, true}) {
        SCOPED_TRACE(launch ? "a launch of BS421" : "the screen's own close");
        home::XH217S01& f = open();
        t.progress.clear();
        bool asked = false;
        t.progress.onReached = [&](const RecordingProgress::Pass& p) {
            if (asked || p.caption != "Calculating the forecast")
                return;
            asked = true;
            if (launch)
                EXPECT_FALSE(runtime::doProgramfromMenu(t.session, "BS421.exe"));
            else
                EXPECT_FALSE(f.closeForm());
            EXPECT_FALSE(f.formDestroyed());
            EXPECT_TRUE(t.session.tables.isOpen("trans"));
        };
        child<QPushButton>(f, "cmdForeNext")->click();
        t.progress.onReached = nullptr;
        ASSERT_TRUE(asked);
        ASSERT_TRUE(form);
        EXPECT_FALSE(f.formDestroyed());
        EXPECT_EQ(f.overview().dt[0], kToday.addDays(4));
        EXPECT_EQ(listed(), modelLines(f.overview()));
        EXPECT_EQ(host.starts("BS421.exe"), 0);

        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(form.isNull() || form->formDestroyed());
        EXPECT_EQ(host.starts("BS421.exe"), launch ? 1 : 0);
        if (form)
            delete form->frame();
        QCoreApplication::processEvents();
    }
}

// A box between the passes of one change (a limit message of the forecast)
// runs its own event loop, which takes clicks: a launch asked for there
// waits for the whole change, not only for the pass before the box.
TEST_F(HomeScreenTest, ALaunchAskedForInABoxOfAChangeWaitsForTheWholeChange) {
    t.session.tables.open(t.dataFolder() + "trans", "trans");
    for (int i = 0; i < 11; ++i) // more than 9,999,999,999 in four days' time
        data->trans(2, 1, kToday.addDays(6), 'C', "999999999.90");
    t.session.tables.closeAll();
    home::XH217S01& f = open();
    bool asked = false;
    t.dialogs.expectContaining("Balance3 is greater than 9,999,999,999");
    t.dialogs.onShow = [&](const ScriptedDialogs::Shown&) {
        asked = true;
        EXPECT_FALSE(runtime::doProgramfromMenu(t.session, "BS421.exe"));
        QCoreApplication::processEvents(); // as the box's own loop does
        EXPECT_FALSE(f.formDestroyed());
        EXPECT_TRUE(t.session.tables.isOpen("banks"));
    };
    child<QPushButton>(f, "cmdForeNext")->click();
    t.dialogs.onShow = nullptr;
    ASSERT_TRUE(asked);
    ASSERT_TRUE(form);
    EXPECT_FALSE(f.formDestroyed());
    EXPECT_EQ(f.overview().dt[0], kToday.addDays(4));
    EXPECT_EQ(host.starts("BS421.exe"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.starts("BS421.exe"), 1);
}

// The opening over few transactions runs its passes within Init, with the
// same boxes between them: a launch asked for in such a box waits for the
// whole opening too.
TEST_F(HomeScreenTest, ALaunchAskedForInABoxOfTheOpeningWaitsForTheOpening) {
    t.session.tables.open(t.dataFolder() + "trans", "trans");
    for (int i = 0; i < 11; ++i) // more than 9,999,999,999 in two days' time
        data->trans(2, 1, kToday.addDays(2), 'C', "999999999.90");
    t.session.tables.closeAll();
    bool asked = false;
    t.dialogs.expectContaining("Balance3 is greater than 9,999,999,999");
    t.dialogs.onShow = [&](const ScriptedDialogs::Shown&) {
        asked = true;
        EXPECT_FALSE(runtime::doProgramfromMenu(t.session, "BS421.exe"));
        QCoreApplication::processEvents(); // as the box's own loop does
        EXPECT_TRUE(t.session.tables.isOpen("banks"));
        EXPECT_EQ(host.starts("BS421.exe"), 0);
    };
    home::XH217S01& f = open();
    t.dialogs.onShow = nullptr;
    ASSERT_TRUE(asked);
    ASSERT_TRUE(form);
    EXPECT_FALSE(f.formDestroyed());
    EXPECT_EQ(f.overview().dt[0], kToday);
    EXPECT_EQ(host.starts("BS421.exe"), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(host.starts("BS421.exe"), 1);
}

// A failure in the middle of a change's pass goes to the screen's trap once
// the pass has been left: the trap's release of every screen and its end of
// the program happen then, not once the change would have been over.
TEST_F(HomeScreenTest, AFailureInAChangeIsTrappedWithNothingHeldBack) {
    TableDictionary::standard().createTable(t.startupFolder(), "errfile").reset();
    home::XH217S01& f = open();
    ASSERT_EQ(t.session.trap.name, "errtrapa");
    int quits = 0;
    t.session.quitApplication = [&] { ++quits; };
    t.session.releaseForms = [&] {
        if (form)
            form->frame()->close();
    };
    t.dialogs.expectContaining("SYSTEM ERROR");
    t.progress.onReached = [&](const RecordingProgress::Pass& p) {
        if (p.caption == "Calculating the forecast")
            throw Failure(1098, "the forecast failed");
    };
    child<QPushButton>(f, "cmdForeNext")->click();
    t.progress.onReached = nullptr;
    EXPECT_FALSE(t.progress.busy());
    EXPECT_TRUE(form.isNull() || form->formDestroyed());
    EXPECT_EQ(quits, 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(quits, 1);
}

} // namespace
} // namespace cofferly::testing
