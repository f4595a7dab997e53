// The home screen on 100 accounts with 10,000 transactions each, in this
// process and offscreen: for the start-up and for each change a user makes
// (forecast dates, type, currency, view, horizon), the time it takes and the
// longest stretch in which the event loop did not turn, so that the window
// could neither paint nor show its progress. A 1 ms timer marks every turn.
//
// The reference is the progress bar's delay (QtProgress::kShowAfterMs): a
// ratio below 1 means the window never went longer than that without
// painting. A small laptop is several times slower than a build machine;
// the stretches of a pass stay near the pump interval on any machine, those
// outside passes grow with it.
//
// The installation is bench_startup's (cofferly-setup's empty one with the
// overview benchmark's tables), made on first use.

#include "Installation.h"

#include "launcher/Launcher.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/QtBrowser.h"
#include "platform/QtFolderPicker.h"
#include "platform/QtPrinter.h"
#include "platform/QtProgress.h"
#include "platform/QtWebFetcher.h"
#include "platform/StreamDialogs.h"
#include "platform/SystemClock.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace cofferly;

namespace {

// What a 1 ms timer sees of the event loop while one step runs.
class LoopWatch {
public:
    explicit LoopWatch(platform::QtProgress& progress) : m_progress(progress) {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turn(); });
        m_clock.start();
    }

    struct Result {
        double totalMs = 0;
        double longestMs = 0;
        bool barShown = false;
    };

    Result measure(const std::function<void()>& step) {
        m_longest = 0;
        m_bar = false;
        m_timer.start(1);
        const qint64 start = m_clock.nsecsElapsed();
        m_last = start;
        step();
        const qint64 end = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, end - m_last);
        m_timer.stop();
        return Result{static_cast<double>(end - start) / 1e6, static_cast<double>(m_longest) / 1e6,
                      m_bar};
    }

private:
    void turn() {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        m_bar = m_bar || m_progress.bar() != nullptr;
    }

    platform::QtProgress& m_progress;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    bool m_bar = false;
};

template <typename W> W* find(const char* name) {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* c = qobject_cast<W*>(w); c && w->objectName() == QLatin1String(name))
            return c;
    std::fprintf(stderr, "no control %s on the home screen\n", name);
    std::exit(1);
}

// A click on one of the screen's labels, as its mouse release emits it.
void clickLabel(const char* name) {
    QMetaObject::invokeMethod(find<QWidget>(name), "clicked", Qt::DirectConnection);
}

bool listFilled() {
    for (QWidget* w : QApplication::allWidgets())
        if (auto* list = qobject_cast<QListWidget*>(w);
            list && list->objectName() == QLatin1String("BKSx"))
            return list->count() > 0 && !list->property("figuresPending").toBool();
    return false;
}

// Runs the event loop until the home screen's list holds its figures.
void untilFilled() {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (listFilled())
            loop.quit();
    });
    poll.start(0);
    loop.exec();
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const fs::path root = fs::path(COFFERLY_BENCH_DATA_DIR);
    const fs::path startup = bench::largeInstallation(root, root.parent_path() / "overview");

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    platform::StreamDialogs dialogs(std::cerr); // unattended: boxes answer their default
    platform::SystemClock clock;
    platform::LinuxSystemInfo system;
    platform::QtBrowser browser;
    platform::QtFolderPicker folderPicker;
    platform::QtPrinter printer;
    platform::QtWebFetcher webFetcher;
    platform::QtProgress progress;
    PlatformServices services{&dialogs,      &clock,   &system,     &browser,
                              &folderPicker, &printer, &webFetcher, &progress};
    launcher::LauncherOptions options;
    options.startupFolder = startup.string() + "/";
    options.programsFolder = bench::binFolder().string() + "/";

    launcher::Launcher launcher(services, options);
    progress.setParent(&launcher.window());
    LoopWatch watch(progress);

    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Step> steps = {
        {"startup",
         [&] {
             if (launcher.start() != launcher::StartupResult::Ready) {
                 std::fprintf(stderr, "the start-up did not end ready\n");
                 std::exit(1);
             }
             untilFilled();
         }},
        {"forecast_next", [] { find<QPushButton>("cmdForeNext")->click(); }},
        {"forecast_prev", [] { find<QPushButton>("cmdForePrev")->click(); }},
        {"type_current", [] { clickLabel("lblAccType2"); }},
        {"type_all", [] { clickLabel("lblAccType1"); }},
        {"currency",
         [] {
             auto* c = find<QComboBox>("MCDSx");
             const int row = std::min(1, c->count() - 1);
             c->setCurrentIndex(row);
             emit c->activated(row);
         }},
        {"currency_all",
         [] {
             auto* c = find<QComboBox>("MCDSx");
             c->setCurrentIndex(0);
             emit c->activated(0);
         }},
        {"view_problems", [] { clickLabel("lblAccOption3"); }},
        {"horizon_2_months", [] { find<QComboBox>("REDDAYSx")->setCurrentIndex(3); }},
        {"view_details", [] { clickLabel("lblAccOption1"); }},
        {"view_forecast", [] { clickLabel("lblAccOption2"); }},
    };

    std::printf("%-22s %10s %16s %6s\n", "step", "total ms", "longest stop ms", "bar");
    std::vector<std::pair<std::string, double>> longest;
    for (const Step& s : steps) {
        const LoopWatch::Result r = watch.measure(s.run);
        std::printf("%-22s %10.1f %16.1f %6s\n", s.name, r.totalMs, r.longestMs,
                    r.barShown ? "shown" : "-");
        longest.emplace_back(s.name, r.longestMs);
        QCoreApplication::processEvents(); // what the step left to the event loop
    }
    for (const auto& [name, ms] : longest)
        std::printf("ratio stop_%s %.2f\n", name.c_str(), ms / platform::QtProgress::kShowAfterMs);
    // Ended without a close, which would run the shutdown procedure and
    // record the window in the bench installation.
    return 0;
}
