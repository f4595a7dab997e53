/*
 * Checks how a screen's place and size are restored, saved, scaled to the display and set against
 * a parent or corner. The fixture gives the tests a main window of known size and an empty
 * formposn table on disk. Tests seed that table or let resizform write it, then compare the form's
 * rectangle, session variables and stored rows with worked numbers. The display size comes from
 * the session variables scrwidth and scrheight, so the scaling and placement tests set these
 * before they call the code and do not depend on the real monitor.
 */
#include "FormTestKit.h"

#include "runtime/forms/Geometry.h"
#include "runtime/forms/TableUse.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;

namespace {

class GeometryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQApplication();
        makeTable(t, "formposn");
        main.setGeometry(0, 0, 800, 600);
        area = new QMdiArea(&main);
        main.setCentralWidget(area);
    }

    // A screen in a sub-window of the main window's MDI area.
    PlainForm* subForm(const char* name) {
        // addSubWindow moves the form under a sub-window of the MDI area, so the form goes when
        // main is destroyed and tests must not delete it.
        auto* f = new PlainForm(t.session, name);
        area->addSubWindow(f);
        return f;
    }

    // Reads the table back from disk through its own handle, so the tests see what was really
    // written. They pick fields by position: 0 formname, 1 t, 2 l, 3 w, 4 h, 5 balloons. Changing
    // the order here breaks those indexes.
    std::vector<Row> formposnRows() {
        std::vector<Row> rows;
        auto table = tablestore::openTable(t.startupFolder() + "formposn.dbf");
        for (table->goTop(); !table->eof(); table->skip()) {
            rows.push_back({{"formname", table->trimmed("formname")},
                            {"t", table->number("t")},
                            {"l", table->number("l")},
                            {"w", table->number("w")},
                            {"h", table->number("h")},
                            {"balloons", table->logical("balloons")}});
        }
        return rows;
    }

    // Member order matters: the application must exist before main is built, and main with its
    // sub-windows must be destroyed before the session in t that the forms were made with.
    QtApp app;
    TestSession t;
    QMainWindow main;
    QMdiArea* area = nullptr;
};

// The saved size of 900 by 2000 is larger than the 800 by 600 main window, so the width is cut to
// 800 and the height to 600 less the title bar. The saved place, left 900 and top 700, stays as it
// is although it lies outside that window.
TEST_F(GeometryTest, RestoreLimitsSizeToMainWindowButKeepsPlace) {
    {
        // The inner block ends the life of this handle before resizform reads the table.
        auto fp = tablestore::openTable(t.startupFolder() + "formposn.dbf");
        fp->appendFrom({{"usercd", num(1)},
                        {"formname", txt("XH217S01")},
                        {"t", num(700)},
                        {"l", num(900)},
                        {"w", num(900)},
                        {"h", num(2000)},
                        {"balloons", false},
                        {"usepredict", false}});
        fp->flush();
    }
    PlainForm* f = subForm("XH217S01");
    resizform(*f, "XH217S01", "I");
    const QRect r = f->formRect();
    EXPECT_EQ(r.left(), 900);
    EXPECT_EQ(r.top(), 700);
    EXPECT_EQ(r.width(), 800);
    EXPECT_EQ(r.height(), 600 - titleBarHeight(*f));
    EXPECT_FALSE(t.session.vars.logical("pshowballoons"));
    EXPECT_FALSE(t.session.vars.logical("usepredict"));
    // resizform must not leave its table open in the session.
    EXPECT_FALSE(t.session.tables.isOpen("formposn"));
}

TEST_F(GeometryTest, SavedRowOfAnotherUserOrLongerNameIsNotTaken) {
    {
        auto fp = tablestore::openTable(t.startupFolder() + "formposn.dbf");
        // Both names begin with BS403S0, the screen asked for below, but neither equals it. A
        // match by prefix would take the second row, which has the right user, and make the form
        // 300 wide.
        fp->appendFrom({{"usercd", num(2)}, {"formname", txt("BS403S02")}, {"w", num(300)}});
        fp->appendFrom({{"usercd", num(1)}, {"formname", txt("BS403S021")}, {"w", num(300)}});
        fp->flush();
    }
    PlainForm* f = subForm("BS403S0");
    f->setFormRect(QRect(5, 5, 400, 200));
    // Set to false first, so that true afterwards shows resizform itself switched balloons on.
    t.session.vars.set("pshowballoons", false);
    resizform(*f, "BS403S0", "I");
    EXPECT_EQ(f->formRect(), QRect(5, 5, 400, 200));
    EXPECT_TRUE(t.session.vars.logical("pshowballoons")) << "no row: balloons on";
}

TEST_F(GeometryTest, CloseStoresNegativePlaceAsZeroAndUpdatesOneRow) {
    PlainForm* f = subForm("XH217S01");
    // Left -30 and top -20 are both stored as 0, while the size 500 by 300 is stored unchanged.
    f->setFormRect(QRect(-30, -20, 500, 300));
    t.session.vars.set("pshowballoons", false);
    resizform(*f, "XH217S01", "C");
    auto rows = formposnRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<Decimal>(rows[0][1].second), Decimal::fromInt(0)); // t
    EXPECT_EQ(std::get<Decimal>(rows[0][2].second), Decimal::fromInt(0)); // l
    EXPECT_EQ(std::get<Decimal>(rows[0][3].second), Decimal::fromInt(500));
    EXPECT_EQ(std::get<bool>(rows[0][5].second), false);

    // QRect takes left before top, so 40 is expected in l and 50 in t. The row count must still be
    // 1, because a second close updates the row of the first.
    f->setFormRect(QRect(40, 50, 610, 320));
    t.session.vars.set("pshowballoons", true);
    resizform(*f, "XH217S01", "C");
    rows = formposnRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<Decimal>(rows[0][1].second), Decimal::fromInt(50));
    EXPECT_EQ(std::get<Decimal>(rows[0][2].second), Decimal::fromInt(40));
    EXPECT_EQ(std::get<Decimal>(rows[0][4].second), Decimal::fromInt(320));
    EXPECT_EQ(std::get<bool>(rows[0][5].second), true);

    // And what was saved comes back.
    PlainForm* again = subForm("XH217S01");
    // 610 by 320 fits in the main window, so no limit applies and the rectangle returns exactly as
    // saved.
    resizform(*again, "XH217S01", "I");
    EXPECT_EQ(again->formRect(), QRect(40, 50, 610, 320));
}

TEST_F(GeometryTest, ResizeMessageOncePerSessionForNeverSavedMainScreens) {
    // One message is expected for three calls: the first screen does not qualify, the second shows
    // it, and the third finds it already counted in punagcount.
    t.dialogs.expect(resizeMessage("XH217S01"), platform::style::kInformation, "Information");
    resizform(*subForm("BS403S02"), "BS403S02", "I"); // not a main screen
    resizform(*subForm("XH217S01"), "XH217S01", "I"); // the message
    resizform(*subForm("BS421S01"), "BS421S01", "I"); // already shown this session
    EXPECT_EQ(t.session.vars.number("punagcount"), Decimal::fromInt(1));
    t.dialogs.verifyDone();

    // A fresh session has not shown the message yet, so silence here comes from punagger being
    // false and not from the count above.
    TestSession quiet;
    makeTable(quiet, "formposn");
    quiet.session.vars.set("punagger", false);
    // This form has no parent to free it, so it is deleted by hand while its session still exists.
    auto* f = new PlainForm(quiet.session, "BS421S01");
    resizform(*f, "BS421S01", "I");
    delete f;
    EXPECT_TRUE(quiet.dialogs.shown().empty());
}

// The head is shared and the tail depends on the screen code. Line breaks count, since the whole
// string is compared.
TEST(ResizeMessage, TailsWordForWord) {
    const std::string head = "Windows in Cofferly are resizable and can be repositioned\n\n"
                             "To reposition: Click the title bar and drag\n\n"
                             "To resize: Click in the bottom right corner and drag\n\n";
    EXPECT_EQ(resizeMessage("BS498S01"),
              head + "Dont show this message again?\n"
                     "UN-CHECK the checkbox on this screen which says: -Show Screen Resize "
                     "messages");
    EXPECT_EQ(resizeMessage("XH217S01"),
              head + "More information:\n"
                     "This dialog box appears when you start a NEW program and is not\n"
                     "shown again for that program\n"
                     "The new window size and position will be saved\n"
                     "YOUR preferences will be restored next time you open a window\n\n"
                     "Dont show this message again?\n"
                     "You can set this message OFF in User Preferences");
}

TEST_F(GeometryTest, ScalingAgainstTheReferenceScreen) {
    // 918 / 765 = 1.2 across and 605 / 484 = 1.25 down, so 600 by 400 becomes 720 by 500. Centring
    // gives left (918 - 720) / 2 = 99 and top (605 - 500) / 2 = 52.5, cut to 52.
    t.session.vars.set("scrwidth", 918);
    t.session.vars.set("scrheight", 605);
    PlainForm* f = subForm("XH217S01");
    f->setFormRect(QRect(0, 0, 600, 400));
    setCentre(*f);
    EXPECT_EQ(f->formRect(), QRect(99, 52, 720, 500)); // ratios 1.2 and 1.25

    // No wider than 765: the design size stays, whatever the height.
    t.session.vars.set("scrwidth", 765);
    t.session.vars.set("scrheight", 900);
    PlainForm* g = subForm("XH217S02");
    g->setFormRect(QRect(3, 4, 600, 400));
    EXPECT_FALSE(scaleForm(*g));
    setAbsTopandleft(*g);
    EXPECT_EQ(g->formRect(), QRect(3, 4, 600, 400)) << "nothing moves at 765";
}

TEST_F(GeometryTest, PlacementOnParentAndInCorners) {
    // A width of 700 is below the 765 limit, so no scaling disturbs the sums that follow.
    t.session.vars.set("scrwidth", 700);
    t.session.vars.set("scrheight", 480);
    PlainForm* parent = subForm("XH217S01");
    parent->setFormRect(QRect(10, 20, 700, 500));

    PlainForm* child = subForm("XH217S02");
    child->setFormRect(QRect(0, 0, 300, 200));
    // Half the spare room in the parent: (700 - 300) / 2 = 200 and (500 - 200) / 2 = 150.
    setCentreofParent(parent, *child);
    EXPECT_EQ(child->formRect(), QRect(200, 150, 300, 200)) << "parent's position not added";

    child->setFormRect(QRect(0, 0, 300, 200));
    // The child goes to the parent's bottom right corner, 5 pixels in, and here the parent's
    // position does count: left 10 + 700 - 300 - 5 = 405, top 20 + 500 - 200 - 5 = 315.
    setTOPandLEFT(parent, *child);
    EXPECT_EQ(child->formRect(), QRect(10 + 400 - 5, 20 + 300 - 5, 300, 200));

    PlainForm* big = subForm("XH217S03");
    big->setFormRect(QRect(0, 0, 700, 300)); // not narrower than the parent
    // Equal width already counts as too wide. The screen of 700 by 480 is used instead: left 0,
    // top (480 - 300) / 2 = 90.
    setCentreofParent(parent, *big);
    EXPECT_EQ(big->formRect(), QRect(0, 90, 700, 300)) << "centred on the screen instead";

    t.session.vars.set("scrwidth", 918);
    t.session.vars.set("scrheight", 605);
    PlainForm* corner = subForm("XH217S04");
    corner->setFormRect(QRect(0, 0, 600, 400));
    // The form is scaled first and placed afterwards, so the corner is worked out from 720 by 500:
    // left 193, top 100.
    setAbsTopandleft(*corner);
    EXPECT_EQ(corner->formRect(), QRect(918 - 720 - 5, 605 - 500 - 5, 720, 500));
}

} // namespace
