// The Qt progress bar: nothing for a short pass, the caption and the share
// done for a long one, the event loop alive meanwhile, gone at the end.

#include "platform/QtProgress.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

namespace cofferly::testing {
namespace {

using platform::QtProgress;

void sleepMs(int ms) {
    QThread::msleep(static_cast<unsigned long>(ms));
}

TEST(QtProgress, ShortPassShowsNothing) {
    ensureQApplication();
    QtProgress progress;
    progress.begin("Calculating the forecast", 10);
    for (std::uint64_t i = 1; i <= 10; ++i)
        progress.reached(i);
    EXPECT_EQ(progress.bar(), nullptr);
    progress.end();
    EXPECT_EQ(progress.bar(), nullptr);
}

// What came before a pass did not let the loop turn: the window paints (and
// its timers run) as the pass begins, not only a pump interval later. A pass
// begun inside another does not turn it.
TEST(QtProgress, TheLoopTurnsAsAPassBegins) {
    ensureQApplication();
    QWidget window;
    window.show();
    QtProgress progress(&window);
    int ran = 0;
    QTimer::singleShot(0, &window, [&] { ++ran; });
    progress.begin("Building the list of accounts", 3);
    EXPECT_EQ(ran, 1);
    QTimer::singleShot(0, &window, [&] { ++ran; });
    progress.begin("Calculating the forecast", 3);
    EXPECT_EQ(ran, 1);
    progress.end();
    progress.end();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, 2);
}

TEST(QtProgress, LongPassShowsCaptionAndShareThenGoes) {
    ensureQApplication();
    QWidget window;
    window.show();
    QtProgress progress(&window);
    bool timerRan = false;
    QTimer::singleShot(0, &window, [&] { timerRan = true; });

    progress.begin("Looking for potential problems", 4);
    progress.reached(1);
    sleepMs(QtProgress::kShowAfterMs + 20);
    progress.reached(2);
    ASSERT_NE(progress.bar(), nullptr);
    EXPECT_TRUE(progress.bar()->isVisible());
    EXPECT_EQ(progress.bar()->labelText().toStdString(), "Looking for potential problems");
    EXPECT_EQ(progress.bar()->value(), progress.bar()->maximum() / 2);
    // The window stays alive: its timers run while the pass goes on.
    EXPECT_TRUE(timerRan);
    // It does not take the keyboard from the screen.
    EXPECT_TRUE(progress.bar()->testAttribute(Qt::WA_ShowWithoutActivating));
    // A close from the window system or Escape does not take it away.
    EXPECT_FALSE(progress.bar()->close());
    progress.bar()->reject();
    EXPECT_TRUE(progress.bar()->isVisible());

    // A pass inside takes the bar over until it ends.
    progress.begin("Calculating the forecast", 10);
    sleepMs(QtProgress::kPumpMs + 5);
    progress.reached(10);
    EXPECT_EQ(progress.bar()->labelText().toStdString(), "Calculating the forecast");
    progress.end();
    EXPECT_NE(progress.bar(), nullptr);
    progress.end();
    EXPECT_EQ(progress.bar(), nullptr);
}

// Work put off during a pass runs from the event loop once no pass runs:
// not at the pass's end (its caller is still at work), not while a pass
// begun since runs, and in the order asked for.
TEST(QtProgress, WorkPutOffRunsOnceNoPassRuns) {
    ensureQApplication();
    QtProgress progress;
    std::vector<int> ran;
    progress.afterPasses([&] { ran.push_back(0); });
    EXPECT_EQ(ran, std::vector<int>{0}); // no pass: at once
    progress.begin("Calculating the forecast", 2);
    EXPECT_TRUE(progress.busy());
    progress.afterPasses([&] { ran.push_back(1); });
    progress.afterPasses([&] { ran.push_back(2); });
    progress.end();
    EXPECT_FALSE(progress.busy());
    EXPECT_EQ(ran.size(), 1u);
    progress.begin("Looking for potential problems", 2);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran.size(), 1u);
    progress.end();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));

    // A hold (one change's passes and the boxes between them) keeps it
    // waiting past the end of the passes inside it, and shows nothing.
    {
        platform::ProgressHold hold(progress);
        EXPECT_TRUE(progress.busy());
        progress.afterPasses([&] { ran.push_back(3); });
        progress.begin("Calculating the forecast", 2);
        progress.end();
        QCoreApplication::processEvents();
        EXPECT_EQ(ran.size(), 3u);
        EXPECT_EQ(progress.bar(), nullptr);
    }
    EXPECT_EQ(ran.size(), 3u);
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3}));

    // Work put off that runs passes and then a box of its own (a launch
    // whose screen shows a note) keeps the next in line waiting until it
    // returns: the box's loop does not start it.
    progress.begin("Calculating the forecast", 2);
    progress.afterPasses([&] {
        progress.begin("Building the list of accounts", 2);
        progress.end();
        QCoreApplication::processEvents(); // as a box's own loop does
        ran.push_back(4);
    });
    progress.afterPasses([&] { ran.push_back(5); });
    progress.end();
    QCoreApplication::processEvents();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

} // namespace
} // namespace cofferly::testing
