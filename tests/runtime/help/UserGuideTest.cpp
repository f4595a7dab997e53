/*
 * Checks how showUGpage turns a guide code into an address: it looks the code up in uglinks, joins
 * a base path from the session with the row's page and passes the result to the session's browser.
 * That browser is a substitute that records addresses and returns a preset result. Failures end in
 * a dialog, queued by the test before the call, while staff get a grid in which to fill an empty
 * address.
 */
#include "../forms/FormTestKit.h"

#include "runtime/help/UserGuide.h"

#include <QApplication>
#include <QDialog>
#include <QTableWidget>
#include <QTimer>

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;

namespace {

class UserGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeTable(
            t, "uglinks",
            {{{"callcode", txt("UG403S0201")},
              {"ugremurl", txt("bankaccount.htm#days")},
              {"uglocurl", txt("local/bankaccount.htm")}},
             {{"callcode", txt("UG403S0202")}, {"ugremurl", txt("")}, {"uglocurl", txt("x.htm")}}});
        // This base has no slash at its end and none is added: "ug4" followed by "bankaccount.htm"
        // must give "ug4bankaccount.htm".
        t.session.vars.set("ugrempath", std::string("https://guide.example/ug4"));
        t.session.vars.set("uglocpath", std::string("/opt/cofferly/guide/"));
    }
    TestSession t;
};

TEST(UgCode, FirstTwoLettersReplaced) {
    EXPECT_EQ(ugCode("BS403S0201"), "UG403S0201");
    EXPECT_EQ(ugCode("BS100S0403"), "UG100S0403");
}

TEST_F(UserGuideTest, OpensExactlyBasePlusPageAddress) {
    showUGpage(t.session, "UG403S0201", "R");
    showUGpage(t.session, "UG403S0201", "L");
    // Neither "R" nor "L": such a value takes the local address.
    showUGpage(t.session, "UG403S0201", "x");
    EXPECT_EQ(t.browser.opened,
              (std::vector<std::string>{"https://guide.example/ug4bankaccount.htm#days",
                                        "/opt/cofferly/guide/local/bankaccount.htm",
                                        "/opt/cofferly/guide/local/bankaccount.htm"}));
    EXPECT_EQ(t.session.vars.text("callcode"), "UG403S0201");
    EXPECT_FALSE(t.session.tables.isOpen("uglinks"));
}

TEST_F(UserGuideTest, MissingRowIsReportedAndNothingOpens) {
    t.session.vars.set("supportcontact", std::string("help@wendleworks.example"));
    t.dialogs.expect("Cannot show Web Page\n\n"
                     "ERROR reference: URL record not found in UGLINKS for UG999S0101\n"
                     "Please report this error to help@wendleworks.example quoting the error "
                     "reference",
                     platform::style::kQuestion, "Warning");
    showUGpage(t.session, "UG999S0101", "R");
    EXPECT_TRUE(t.browser.opened.empty());
    // callcode is set even though the lookup failed.
    EXPECT_EQ(t.session.vars.text("callcode"), "UG999S0101");
}

TEST_F(UserGuideTest, PageThatNoProgramOpensIsReportedWithItsPath) {
    t.browser.result = false; // no browser, no desktop launcher
    t.dialogs.expect("Cannot show the User Guide page\n\n"
                     "No program on this computer opened it:\n"
                     "/opt/cofferly/guide/local/bankaccount.htm",
                     platform::style::kQuestion, "Warning");
    showUGpage(t.session, "UG403S0201", "L");
    t.dialogs.expect("Cannot show the User Guide page\n\n"
                     "No program on this computer opened it:\n"
                     "https://guide.example/ug4bankaccount.htm#days",
                     platform::style::kQuestion, "Warning");
    showUGpage(t.session, "UG403S0201", "R");
    // Both attempts are recorded although each one failed.
    EXPECT_EQ(t.browser.opened.size(), 2u);
}

// The same row with an empty ugremurl brings up the grid for staff, in the next test.
TEST_F(UserGuideTest, EmptyOnlineAddressForAUserOpensTheBaseAddress) {
    showUGpage(t.session, "UG403S0202", "R");
    EXPECT_EQ(t.browser.opened, (std::vector<std::string>{"https://guide.example/ug4"}));
}

TEST_F(UserGuideTest, StaffEditEmptyAddressInTheGrid) {
    ensureQApplication();
    t.session.vars.set("wendleguy", true);
    bool seen = false;
    // showUGpage blocks in the dialog's own event loop, so the edit is queued first and runs
    // inside it. A failed ASSERT leaves just the lambda; `seen` shows that it got past them.
    QTimer::singleShot(0, [&seen] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* grid = dialog->findChild<QTableWidget*>(QStringLiteral("grid"));
        ASSERT_EQ(grid->rowCount(), 2);
        // Grid rows count from 0, so row 1 is table record 2; column 0 holds the code and column 1
        // the remote address.
        EXPECT_EQ(grid->item(1, 0)->text(), QStringLiteral("UG403S0202"));
        grid->item(1, 1)->setText(QStringLiteral("fixed.htm"));
        seen = true;
        dialog->accept();
    });
    showUGpage(t.session, "UG403S0202", "R");
    EXPECT_TRUE(seen);
    // Editing takes the place of showing the page in this call.
    EXPECT_TRUE(t.browser.opened.empty());
    EXPECT_FALSE(t.session.tables.isOpen("uglinks"));
    auto u = tablestore::openTable(t.startupFolder() + "uglinks.dbf");
    u->go(2);
    EXPECT_EQ(u->trimmed("ugremurl"), "fixed.htm");
}

} // namespace
