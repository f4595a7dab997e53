// The screen BS421S01 as a window in a main window of 800 by 560 with the
// selection screen maximized behind it: every control shows whole with the
// register alone, with the entry panel and with the reconcile panel open,
// at the smallest size the screen can be made and enlarged; the lists take
// what the screen gains; the money columns scroll sideways with their
// headers instead of widening the screen.
#include "Screen.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScrollBar>
#include <QStatusBar>

namespace cofferly::testing {
namespace {

using bs421::BS421S01;

// Every control a user sees in one of the screen's states (the flag is
// hidden without flag pictures; each panel only while it is open).
const char* const kControls[] = {
    "lblAccount",    "cboAccount",    "lblBalance",    "lblStatements", "lstStatements",
    "lblRegister",   "txtRegHeader",  "lstRegister",   "lblRegTotals",  "lblPending",
    "txtPendHeader", "lstPending",    "lblPendTotals", "cmdAddDebit",   "cmdAddCredit",
    "cmdChange",     "cmdDelete",     "cmdReconcile",  "cmdUndoAll",    "cmdClose",
    "chkBalloons",   "lblEntryTitle", "lblCheqdt",     "dtpCheqdt",     "lblEffdt",
    "dtpEffdt",      "lblAmount",     "txtAmount",     "lblCheqno",     "txtCheqno",
    "lblStatement",  "cboStatement",  "lblParts",      "grdParts",      "lblRemaining",
    "cmdAddLine",    "cmdRemoveLine", "cmdSave",       "cmdCancel",     "lblStatdt",
    "dtpStatdt",     "lblClosing",    "txtClosing",    "lblComputed",   "cmdDoReconcile",
    "cmdCancelRec"};

void settle() {
    for (int i = 0; i < 3; ++i) {
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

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

class ScreenWindowTest : public ScreenTest {
protected:
    ScreenWindowTest() {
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
        auto* selection = new QWidget;
        selection->setObjectName("MAINFORM");
        QMdiSubWindow* sub = area->addSubWindow(selection);
        sub->showMaximized();
        area->setActiveSubWindow(sub);
        settle();
    }
    ~ScreenWindowTest() override {
        if (form)
            delete form->frame();
        form = nullptr;
        settle();
    }

    QRect inWorkspace(const QWidget* w) const {
        return QRect(w->mapTo(area->viewport(), QPoint(0, 0)), w->size());
    }

    // Every shown control lies inside the workspace and inside the screen,
    // no narrower or lower than it needs to show its text, and no two
    // overlap.
    void expectEveryControlWhole(const char* when) {
        SCOPED_TRACE(when);
        settle();
        const QRect room = area->viewport()->rect();
        const QRect screen = inWorkspace(form);
        std::vector<std::pair<const char*, QRect>> shown;
        for (const char* name : kControls) {
            auto* w = form->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_TRUE(w) << name;
            if (!w->isVisibleTo(form))
                continue;
            const QRect r = inWorkspace(w);
            EXPECT_TRUE(room.contains(r)) << name << " outside the workspace";
            EXPECT_TRUE(screen.contains(r)) << name << " outside the screen";
            const QSize hint = w->minimumSizeHint();
            const int needW = w->minimumWidth() > 0 ? w->minimumWidth() : hint.width();
            const int needH = w->minimumHeight() > 0 ? w->minimumHeight() : hint.height();
            EXPECT_GE(w->width(), needW) << name << " cut";
            EXPECT_GE(w->height(), needH) << name << " cut";
            for (const auto& [other, o] : shown)
                EXPECT_FALSE(o.intersects(r)) << name << " over " << other;
            shown.emplace_back(name, r);
        }
        EXPECT_GE(shown.size(), 20u);
        // The parts of the date pickers: a whole date and weekday name.
        for (const char* name : {"dtpCheqdt", "dtpEffdt", "dtpStatdt"}) {
            auto* picker = form->findChild<QWidget*>(QString::fromLatin1(name));
            if (!picker->isVisibleTo(form))
                continue;
            for (const char* part : {"txtDate", "cdate"}) {
                auto* box = picker->findChild<QLineEdit*>(QString::fromLatin1(part));
                ASSERT_TRUE(box) << name << " " << part;
                const QString whole =
                    QString::fromLatin1(part[0] == 't' ? "00/00/0000" : "Wednesday");
                EXPECT_GE(box->contentsRect().width(), box->fontMetrics().horizontalAdvance(whole))
                    << name << " " << part << " cut";
            }
        }
    }

    // Each state of the screen: the register alone, adding a debit,
    // reconciling.
    void expectEveryStateWhole(const char* when) {
        SCOPED_TRACE(when);
        form->cancelEntry();
        expectEveryControlWhole("register");
        form->addDebit();
        expectEveryControlWhole("entry panel");
        form->startReconcile();
        expectEveryControlWhole("reconcile panel");
        form->cancelEntry();
        settle();
    }

    QMainWindow main;
    QMdiArea* area = nullptr;
};

TEST_F(ScreenWindowTest, EveryControlShowsInAMainWindowOf800By560AndTheScreenReflows) {
    TenPointText text;
    open(false, 0);
    settle();
    auto* sub = qobject_cast<QMdiSubWindow*>(form->frame());
    ASSERT_TRUE(sub) << "a sub-window of its own";
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_TRUE(area->viewport()->rect().contains(sub->geometry()))
        << "title bar and close box inside the workspace";
    expectEveryStateWhole("as opened");
    EXPECT_EQ(main.size(), QSize(800, 560)) << "the screen made the main window larger";

    // Made as small as it goes, then larger: the register takes the
    // difference and every control stays whole.
    auto* reg = child<QListWidget>("lstRegister");
    const QSize opened = reg->size();
    sub->resize(sub->minimumSizeHint());
    settle();
    expectEveryStateWhole("smallest size");
    EXPECT_LE(reg->width(), opened.width());
    main.resize(1200, 900);
    settle();
    sub->setGeometry(QRect(30, 40, 1100, 780));
    settle();
    expectEveryStateWhole("larger");
    EXPECT_GT(reg->width(), opened.width());
    EXPECT_GT(reg->height(), opened.height());
}

// Where the text starts in a header line, in global coordinates.
int headerTextStart(const QLineEdit* header) {
    const QRect cursor = header->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    return header->mapToGlobal(cursor.topLeft()).x();
}

int lineTextStart(const QListWidget* list) {
    const QRect item = list->visualItemRect(list->item(0));
    return list->viewport()->mapToGlobal(item.topLeft()).x();
}

TEST_F(ScreenWindowTest, MoneyColumnsScrollSidewaysWithTheirHeaders) {
    TenPointText text;
    open(false, 0);
    settle();
    for (const auto& [listName, headerName] :
         {std::pair{"lstRegister", "txtRegHeader"}, std::pair{"lstPending", "txtPendHeader"}}) {
        SCOPED_TRACE(listName);
        auto* list = child<QListWidget>(listName);
        auto* header = child<QLineEdit>(headerName);
        ASSERT_GT(list->count(), 0);
        // In 800 pixels the whole line does not fit: the list scrolls
        // rather than the screen growing past the workspace.
        QScrollBar* bar = list->horizontalScrollBar();
        ASSERT_GT(bar->maximum(), 0) << "the line is wider than the list";
        EXPECT_NEAR(headerTextStart(header), lineTextStart(list), 3);
        bar->setValue(bar->maximum());
        settle();
        EXPECT_LT(lineTextStart(list), list->viewport()->mapToGlobal(QPoint(0, 0)).x());
        EXPECT_NEAR(headerTextStart(header), lineTextStart(list), 3)
            << "the header scrolled with its lines";
        bar->setValue(0);
        settle();
        EXPECT_NEAR(headerTextStart(header), lineTextStart(list), 3);
    }
}

} // namespace
} // namespace cofferly::testing
