// tolvane: the launcher. Runs the start-up and then waits for events until
// the program is ended (see README-notes.md for the command line).

#include "launcher/Launcher.h"
#include "launcher/ShutdownSignals.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/QtBrowser.h"
#include "platform/QtDialogs.h"
#include "platform/QtFolderPicker.h"
#include "platform/QtPrinter.h"
#include "platform/QtProgress.h"
#include "platform/QtWebFetcher.h"
#include "platform/StreamDialogs.h"
#include "platform/SystemClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QListWidget>
#include <QTimer>

#include <iostream>

namespace {

// Ready: the home screen's account list holds its lines, or no home screen
// was started (the classic screen). Checked from the event loop, so whatever
// the screens deferred to it has run too; then the program ends.
void quitOnceReady(QApplication& app) {
    auto* poll = new QTimer(&app);
    QObject::connect(poll, &QTimer::timeout, &app, [poll] {
        bool homeUp = false, filled = false;
        for (QWidget* w : QApplication::allWidgets())
            if (auto* list = qobject_cast<QListWidget*>(w);
                list && list->objectName() == QLatin1String("BKSx")) {
                homeUp = true;
                // Filled with its figures, not with the line that says
                // they are being calculated.
                filled =
                    filled || (list->count() > 0 && !list->property("figuresPending").toBool());
            }
        if (filled || !homeUp) {
            poll->stop();
            // exit(), not quit(): quit() closes every window first, and the
            // main window answers a close with the shutdown procedure.
            QCoreApplication::exit(0);
        }
    });
    poll->start(0);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane");
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription("Cofferly 4 launcher");
    parser.addHelpOption();
    QCommandLineOption startup("startup", "Use DIR as the start-up folder.", "DIR");
    parser.addOption(startup);
    QCommandLineOption quitWhenReady(
        "quit-when-ready",
        "End as soon as the first screens are up and the home screen's list is filled, "
        "without the shutdown procedure (for timing the start-up).");
    parser.addOption(quitWhenReady);
    parser.process(app);

    // A timed start-up runs unattended: its boxes go to standard error and
    // answer their default button.
    cofferly::platform::QtDialogs screenDialogs;
    cofferly::platform::StreamDialogs streamDialogs(std::cerr);
    cofferly::platform::Dialogs& dialogs =
        parser.isSet(quitWhenReady) ? static_cast<cofferly::platform::Dialogs&>(streamDialogs)
                                    : screenDialogs;
    cofferly::platform::SystemClock clock;
    cofferly::platform::LinuxSystemInfo system;
    cofferly::platform::QtBrowser browser;
    cofferly::platform::QtFolderPicker folderPicker;
    cofferly::platform::QtPrinter printer;
    cofferly::platform::QtWebFetcher webFetcher;
    cofferly::platform::QtProgress progress;
    cofferly::PlatformServices services{&dialogs,      &clock,   &system,     &browser,
                                        &folderPicker, &printer, &webFetcher, &progress};

    cofferly::launcher::LauncherOptions options;
    if (parser.isSet(startup))
        options.startupFolder = QDir(parser.value(startup)).absolutePath().toStdString() + "/";
    // Module files lie beside the launcher.
    options.programsFolder = QCoreApplication::applicationDirPath().toStdString() + "/";

    cofferly::launcher::Launcher launcher(services, options);
    progress.setParent(&launcher.window());
    cofferly::launcher::ShutdownSignals signalsWatch([&] { launcher.endRequested(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&](QSessionManager&) { launcher.endRequested(); });

    if (launcher.start() == cofferly::launcher::StartupResult::Cancelled)
        return 1;
    // A request to end that came while the start-up still ran (a signal
    // during a message box) ended its loops; the main wait is not entered.
    if (launcher.menus().quitRequested())
        return 0;
    if (parser.isSet(quitWhenReady))
        quitOnceReady(app);
    return app.exec();
}
