// The home screen as a window among others: in a main window of 800 by 560
// with the selection screen maximized behind it, every control shows whole;
// it is a sub-window of its own that can be resized and is reopened where
// it was; Escape in an open drop-down list closes only the list; the
// screen comes back to the front when User Guide Options closes; its
// balloon stays inside it; and the selected account stays selected when a
// filter change keeps it listed.

#include "HomeScreen.h"

#include "runtime/forms/Form.h"
#include "runtime/forms/HelpBalloon.h"
#include "runtime/help/Balloons.h"
#include "tablestore/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <memory>

namespace cofferly::testing {
namespace {

// Every control of the screen that a user sees (the flag is hidden without
// flag pictures, the hint panel and the window shade until they are needed).
const char* const kControls[] = {
    "Label3",      "lblcolHeader",  "BKSx",          "Label4",        "lblAccType1", "lblAccType2",
    "lblAccType3", "lblAccType4",   "lblAccType5",   "lblAccType6",   "lblAccType7", "lblAccType8",
    "lblAccType9", "lblAccOption1", "lblAccOption2", "lblAccOption3", "lblMCDSx",    "MCDSx",
    "lblBGPSx",    "BGPSx",         "lblRedDaysx",   "REDDAYSx",      "cmdForePrev", "cmdForeNext",
    "chkHideDead", "lblAllActive",  "AddaBank",      "cmdEdit",       "AddTrans",    "cmdMore",
    "cmdClose",    "chkBalloons",   "UGlink"};

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class HomeScreenWindowTest : public HomeScreenTest {
protected:
    HomeScreenWindowTest() {
        main.setObjectName("mainWindow");
        // A menu bar as wide as the suite's, and the status bar.
        for (const char* pad :
             {"File", "Edit", "Setup", "Transactions", "Reports", "Tools", "Translate", "Help"})
            main.menuBar()->addMenu(QString::fromLatin1(pad));
        main.statusBar()->showMessage("Ready");
        area = new QMdiArea(&main);
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        main.setCentralWidget(area);
        main.resize(800, 560);
        main.show();
        // The selection screen stand-in fills the workspace behind.
        selection = new QWidget;
        selection->setObjectName("MAINFORM");
        QMdiSubWindow* sub = area->addSubWindow(selection);
        sub->showMaximized();
        area->setActiveSubWindow(sub);
        settle();
    }
    ~HomeScreenWindowTest() override {
        if (form)
            delete form->frame();
        form = nullptr;
        settle();
    }

    QRect inWorkspace(const QWidget* w) const {
        return QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
    }

    // Every shown control lies inside the workspace and inside the screen,
    // no narrower or lower than it needs to show its text.
    void expectEveryControlWhole(home::XH217S01& f, const char* when) {
        SCOPED_TRACE(when);
        const QRect room = area->viewport()->rect();
        const QRect screen = inWorkspace(&f);
        int shown = 0;
        for (const char* name : kControls) {
            auto* w = f.findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(w) << name;
            if (w->isHidden())
                continue;
            ++shown;
            const QRect r = inWorkspace(w);
            EXPECT_TRUE(room.contains(r)) << name << " outside the workspace";
            EXPECT_TRUE(screen.contains(r)) << name << " outside the screen";
            // A size the screen set itself counts as what the control needs.
            const QSize hint = w->minimumSizeHint();
            const int needW = w->minimumWidth() > 0 ? w->minimumWidth() : hint.width();
            const int needH = w->minimumHeight() > 0 ? w->minimumHeight() : hint.height();
            EXPECT_GE(w->width(), needW) << name << " cut";
            EXPECT_GE(w->height(), needH) << name << " cut";
        }
        EXPECT_GE(shown, 28);
    }

    QMainWindow main;
    QMdiArea* area = nullptr;
    QWidget* selection = nullptr;
};

// Desktops commonly give 10-point text, a point more than the toolkit's
// own default; the screen must fit with it.
struct TenPointText {
    TenPointText() : saved(QApplication::font()) {
        QFont f = saved;
        f.setPointSize(10);
        QApplication::setFont(f);
    }
    ~TenPointText() { QApplication::setFont(saved); }
    QFont saved;
};

TEST_F(HomeScreenWindowTest, EveryControlShowsInAMainWindowOf800By560AndTheScreenReflows) {
    TenPointText text;
    home::XH217S01& f = open();
    settle();
    auto* sub = qobject_cast<QMdiSubWindow*>(f.frame());
    ASSERT_TRUE(sub) << "a sub-window of its own";
    EXPECT_FALSE(sub->isMaximized()) << "the maximized selection screen does not maximize it";
    EXPECT_TRUE(sub->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(sub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
        << "title bar and close box inside the workspace";
    expectEveryControlWhole(f, "forecast view");
    // The potential-problems view shows the horizon choice instead of the
    // date buttons.
    QTest::mouseClick(f.findChild<QWidget*>("lblAccOption3"), Qt::LeftButton);
    settle();
    expectEveryControlWhole(f, "problems view");

    // Made smaller and larger inside the main window, the list takes the
    // difference and the controls stay whole.
    auto* list = f.findChild<QListWidget*>("BKSx");
    const int listHeight = list->height();
    sub->resize(sub->minimumSizeHint());
    settle();
    expectEveryControlWhole(f, "smallest size");
    EXPECT_LT(list->height(), listHeight);
    main.resize(1200, 900);
    settle();
    sub->setGeometry(QRect(30, 40, 1000, 760));
    settle();
    expectEveryControlWhole(f, "larger");
    EXPECT_GT(list->height(), listHeight);
}

TEST_F(HomeScreenWindowTest, ReopensAtTheSizeAndPlaceItClosedAt) {
    main.resize(1200, 900);
    settle();
    home::XH217S01& f = open();
    settle();
    const QRect moved(40, 30, 900, 640);
    f.frame()->setGeometry(moved);
    f.closeForm();
    settle();
    ASSERT_FALSE(form);
    home::XH217S01& again = open();
    settle();
    EXPECT_EQ(again.frame()->geometry(), moved);
    // The main window made smaller: the open screen is kept inside.
    main.resize(800, 560);
    settle();
    EXPECT_TRUE(area->viewport()->rect().contains(again.frame()->geometry()));
    main.resize(1200, 900);
    settle();
    again.frame()->setGeometry(moved);

    // A place saved on a larger main window is brought into a smaller one:
    // the title bar stays where it can be taken.
    again.closeForm();
    settle();
    main.resize(800, 560);
    settle();
    home::XH217S01& small = open();
    settle();
    EXPECT_TRUE(area->viewport()->rect().contains(small.frame()->geometry()));
}

TEST_F(HomeScreenWindowTest, EscapeInAnOpenDropDownClosesOnlyTheList) {
    home::XH217S01& f = open();
    settle();
    for (const char* name : {"MCDSx", "BGPSx"}) {
        SCOPED_TRACE(name);
        auto* combo = f.findChild<QComboBox*>(QString::fromLatin1(name));
        combo->setFocus();
        combo->showPopup();
        settle();
        QWidget* popup = QApplication::activePopupWidget();
        ASSERT_TRUE(popup) << "the list is open";
        QWidget* target = popup->focusWidget() ? popup->focusWidget() : popup;
        QTest::keyClick(target, Qt::Key_Escape);
        settle();
        EXPECT_FALSE(QApplication::activePopupWidget()) << "the list closed";
        ASSERT_TRUE(form) << "the home screen stays open";
        EXPECT_TRUE(f.frame()->isVisible());
    }
    // Without a list open, Escape presses the close button.
    auto* list = f.findChild<QListWidget*>("BKSx");
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(form) << "Escape closed the screen";
}

TEST_F(HomeScreenWindowTest, ComesBackToTheFrontWhenUserGuideOptionsIsCancelled) {
    t.session.vars.set("windowshade", true);
    home::XH217S01& f = open();
    settle();
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(f.frame()));
    settle();
    // Right-click menu of the user-guide link, fifth entry.
    f.setMenuChooser([](QMenu& menu, const QPoint&) {
        for (QAction* a : menu.actions())
            if (a->data().toInt() == 5)
                return a;
        return static_cast<QAction*>(nullptr);
    });
    f.ugMenu(QPoint(10, 10));
    settle();
    auto* options = area->findChild<runtime::Form*>("BS100S04");
    ASSERT_TRUE(options);
    auto* optionsSub = qobject_cast<QMdiSubWindow*>(options->frame());
    ASSERT_TRUE(optionsSub);
    EXPECT_FALSE(optionsSub->isMaximized()) << "not filling the whole window";
    EXPECT_FALSE(optionsSub->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(optionsSub->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(options->opener(), &f);
    EXPECT_EQ(f.offdoing(), "UGOPTS");
    EXPECT_TRUE(f.shadePicture()->isVisible()) << "shaded while the options are open";
    EXPECT_TRUE(f.formlogged()) << "registered on its first activation";

    // The selection screen takes the front, as the window system may choose.
    area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(selection->parentWidget()));
    area->setActiveSubWindow(optionsSub);
    options->findChild<QAbstractButton*>("cmdCancel")->click();
    settle();
    ASSERT_TRUE(form);
    EXPECT_EQ(area->activeSubWindow(), f.frame());
    EXPECT_EQ(area->subWindowList(QMdiArea::StackingOrder).last(), f.frame())
        << "the home screen is in front, not the selection screen";
    EXPECT_EQ(f.offdoing(), "") << "its GotFocus ran";
    EXPECT_FALSE(f.shadePicture()->isVisible()) << "and took the shade away";
}

TEST_F(HomeScreenWindowTest, UserGuideBalloonStaysInsideTheScreen) {
    home::XH217S01& f = open();
    settle();
    QWidget* link = f.findChild<QWidget*>("UGlink");
    runtime::showHelpballoon(f, link, "BLOPTIONS", true, "BL");
    ASSERT_TRUE(f.balloon());
    EXPECT_TRUE(f.rect().contains(f.balloon()->geometry()))
        << "the link is at the right edge; the balloon is mirrored to its left";
    EXPECT_EQ(f.balloon()->corner(), runtime::PointerCorner::BottomRight);
    EXPECT_EQ(f.balloon()->geometry().right() + 1, link->geometry().left());
}

TEST_F(HomeScreenTest, SelectedAccountStaysSelectedAfterAFilterChange) {
    home::XH217S01& f = open();
    QTest::mouseClick(f.findChild<QWidget*>("lblAccOption1"), Qt::LeftButton);
    const int before = rowOf(2); // the credit card
    ASSERT_GT(before, 1);
    f.selectRow(before);
    // Credit cards only: the account is listed on another row.
    QTest::mouseClick(f.findChild<QWidget*>("lblAccType3"), Qt::LeftButton);
    ASSERT_GT(rowOf(2), 0);
    ASSERT_NE(rowOf(2), before);
    EXPECT_EQ(f.selectedRow(), rowOf(2)) << "the same account, on its new row";
    // Every type again: still the same account, back on its row.
    QTest::mouseClick(f.findChild<QWidget*>("lblAccType1"), Qt::LeftButton);
    EXPECT_EQ(f.selectedRow(), before);
}

} // namespace
} // namespace cofferly::testing
