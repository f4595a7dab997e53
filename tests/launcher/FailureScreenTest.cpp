/*
 * Checks the screen that reports missing data files: its texts, and that the Exit button is the
 * one way for the user to leave it. Each FailureScreen gets a fresh TestSession and has start()
 * called before it is examined. The Exit test counts calls of the quit handler and the shutdown
 * hook, then reads formposn from disk to see that leaving saved nothing.
 */
#include "launcher/FailureScreen.h"

#include "foundation/TableDictionary.h"
#include "runtime/modules/MenuHost.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::FailureScreen;
using cofferly::launcher::SupportContact;

namespace {

const SupportContact kContact{"Wendleworks", "help@example.invalid"};

TEST(FailureScreen, ShowsTheSameMessageForEverySystemVersion) {
    ensureQApplication();
    for (double version : {5.01, 6.0, 10.0}) {
        TestSession t;
        FailureScreen screen(t.session, version, kContact);
        screen.start();
        EXPECT_EQ(screen.findChild<QLabel*>("Label8")->text(),
                  "ERROR: Data files cannot be located");
        EXPECT_EQ(screen.findChild<QLabel*>("Label1")->text(), "Please read this");
        EXPECT_EQ(screen.findChild<QPushButton*>("cmdQuit")->text(), "Exit");
        const auto* mesage = screen.findChild<QTextBrowser*>("mesage");
        EXPECT_EQ(mesage->toPlainText().toStdString(),
                  "Data files cannot be located. Please do not run any programs\n\n"
                  "Please report this problem to Wendleworks on this email address:\n"
                  "help@example.invalid\n\nWe will reply urgently to your message");
        // toPlainText() drops the link behind the address, so the mail link is looked for in the
        // HTML.
        EXPECT_TRUE(mesage->toHtml().contains("mailto:help@example.invalid"));
    }
}

TEST(FailureScreen, OnlyExitClosesItAndNoShutdownProcedureRuns) {
    ensureQApplication();
    TestSession t;
    runtime::MenuHost& menus = t.session.menus();
    int quits = 0;
    int shutdowns = 0;
    menus.setQuitHandler([&] { ++quits; });
    menus.setShutdownHook([&] { ++shutdowns; });
    TableDictionary::standard().createTable(t.startupFolder(), "formposn");
    // Opened so that start() has a table to close; with none open the check on the aliases would
    // prove nothing.
    t.session.tables.open("formposn");

    FailureScreen screen(t.session, 6.0, kContact);
    screen.start();
    EXPECT_TRUE(t.session.tables.aliases().empty()); // opening closes every table
    screen.show();
    screen.close(); // the user cannot close it
    EXPECT_TRUE(screen.isVisible());

    QTest::mouseClick(screen.findChild<QPushButton*>("cmdQuit"), Qt::LeftButton);
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(menus.hasShutdownHook());
    EXPECT_EQ(shutdowns, 0);
    // Opened by its path and not through the session, whose tables were all closed by start(). An
    // empty table is at its end right after goTop().
    auto pos = tablestore::openTable(t.startupFolder() + "formposn.dbf");
    pos->goTop();
    EXPECT_TRUE(pos->eof()); // no geometry recorded
}

} // namespace
