// The Qt message boxes and notices, offscreen: time-outs, buttons, icons and
// default buttons by style number.

#include "platform/QtDialogs.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace cofferly::platform {
namespace {

class QtDialogsTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureQApplication(); }

    // Runs `act` on the box once it is up (polling, since exec() blocks).
    static void whenBoxShows(std::function<void(QMessageBox&)> act) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, poll, [poll, act] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                poll->stop();
                poll->deleteLater();
                act(*box);
            }
        });
        poll->start(5);
    }
    QtDialogs dialogs;
};

TEST_F(QtDialogsTest, TimeOutClosesTheBoxAndAnswersMinusOne) {
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(dialogs.messageBox("Closing by itself", style::kInformation, "Information", 100),
              answer::kTimedOut);
    EXPECT_GE(clock.elapsed(), 90);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(QtDialogsTest, YesNoBoxDefaultsToNoAndAnswersTheClickedButton) {
    QMessageBox::Icon icon{};
    QString text, title, defaultText;
    whenBoxShows([&](QMessageBox& box) {
        icon = box.icon();
        text = box.text();
        title = box.windowTitle();
        defaultText = box.defaultButton() ? box.defaultButton()->text() : QString();
        box.button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(
        dialogs.messageBox("Discard changes?", style::kYesNoNoDefault, "Confirmation required"),
        answer::kYes);
    EXPECT_EQ(icon, QMessageBox::Question);
    EXPECT_EQ(text, "Discard changes?");
    EXPECT_EQ(title, "Confirmation required");
    EXPECT_EQ(defaultText, QMessageBox().addButton(QMessageBox::No)->text());

    whenBoxShows([](QMessageBox& box) { box.button(QMessageBox::No)->click(); });
    EXPECT_EQ(dialogs.messageBox("Again?", style::kYesNoNoDefault, "Confirmation required"),
              answer::kNo);
}

// A confirmation that ends without a click keeps the data: Escape, the
// window manager's close, or the application being asked to end while the
// box is up, or before it is asked for, all answer the default No.
TEST_F(QtDialogsTest, YesNoBoxEndedWithoutAClickAnswersItsDefaultNo) {
    whenBoxShows([](QMessageBox& box) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(&box, &esc);
    });
    EXPECT_EQ(
        dialogs.messageBox("Discard changes?", style::kYesNoNoDefault, "Confirmation required"),
        answer::kNo);

    whenBoxShows([](QMessageBox& box) { box.close(); });
    EXPECT_EQ(
        dialogs.messageBox("Discard changes?", style::kYesNoNoDefault, "Confirmation required"),
        answer::kNo);

    whenBoxShows([](QMessageBox&) { QCoreApplication::exit(0); });
    EXPECT_EQ(
        dialogs.messageBox("Discard changes?", style::kYesNoNoDefault, "Confirmation required"),
        answer::kNo);
    // The application is still ending: the next box cannot be shown, and
    // must not answer Yes for the user either.
    EXPECT_EQ(
        dialogs.messageBox("Discard changes?", style::kYesNoNoDefault, "Confirmation required"),
        answer::kNo);

    // Let the ending run its course so later tests get working event loops.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QCoreApplication::exec();
}

TEST_F(QtDialogsTest, IconAndOkByStyle) {
    const std::pair<int, QMessageBox::Icon> cases[] = {
        {style::kStop, QMessageBox::Critical},
        {style::kQuestion, QMessageBox::Question},
        {style::kExclamation, QMessageBox::Warning},
        {style::kInformation, QMessageBox::Information},
    };
    for (const auto& [st, expected] : cases) {
        QMessageBox::Icon icon{};
        int buttons = 0;
        whenBoxShows([&](QMessageBox& box) {
            icon = box.icon();
            buttons = int(box.buttons().size());
            box.button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(dialogs.messageBox("Text", st, "Warning"), answer::kOk) << st;
        EXPECT_EQ(icon, expected) << st;
        EXPECT_EQ(buttons, 1) << st;
    }
}

TEST_F(QtDialogsTest, NoticeWaitsForItsTimeOutOrAKey) {
    QElapsedTimer clock;
    clock.start();
    dialogs.notice("SYSTEM ERROR", 80);
    EXPECT_GE(clock.elapsed(), 70);

    // A key press closes it long before its time-out.
    QTimer::singleShot(30, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "cofferlyNotice" && w->isVisible()) {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
                QApplication::sendEvent(w, &press);
            }
    });
    clock.restart();
    dialogs.notice("System In Use", 5000);
    EXPECT_LT(clock.elapsed(), 4000);
}

TEST_F(QtDialogsTest, NoticeNoWaitReturnsAtOnce) {
    QElapsedTimer clock;
    clock.start();
    dialogs.noticeNoWait("Invalid date. ");
    EXPECT_LT(clock.elapsed(), Dialogs::kNoWaitNoticeMs);
}

} // namespace
} // namespace cofferly::platform
