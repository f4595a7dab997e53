// tolvane: the launcher. Runs the start-up and then waits for events until
// the program is ended (see README-notes.md for the command line).

#include "launcher/Launcher.h"
#include "launcher/ShutdownSignals.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/QtBrowser.h"
#include "platform/QtDialogs.h"
#include "platform/QtFolderPicker.h"
#include "platform/QtPrinter.h"
#include "platform/QtWebFetcher.h"
#include "platform/SystemClock.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("tolvane");
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription("Cofferly 4 launcher");
    parser.addHelpOption();
    QCommandLineOption startup("startup", "Use DIR as the start-up folder.", "DIR");
    parser.addOption(startup);
    parser.process(app);

    cofferly::platform::QtDialogs dialogs;
    cofferly::platform::SystemClock clock;
    cofferly::platform::LinuxSystemInfo system;
    cofferly::platform::QtBrowser browser;
    cofferly::platform::QtFolderPicker folderPicker;
    cofferly::platform::QtPrinter printer;
    cofferly::platform::QtWebFetcher webFetcher;
    cofferly::PlatformServices services{&dialogs,      &clock,   &system,    &browser,
                                        &folderPicker, &printer, &webFetcher};

    cofferly::launcher::LauncherOptions options;
    if (parser.isSet(startup))
        options.startupFolder = QDir(parser.value(startup)).absolutePath().toStdString() + "/";
    // Module files lie beside the launcher.
    options.programsFolder = QCoreApplication::applicationDirPath().toStdString() + "/";

    cofferly::launcher::Launcher launcher(services, options);
    cofferly::launcher::ShutdownSignals signalsWatch([&] { launcher.endRequested(); });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app,
                     [&](QSessionManager&) { launcher.endRequested(); });

    if (launcher.start() == cofferly::launcher::StartupResult::Cancelled)
        return 1;
    // A request to end that came while the start-up still ran (a signal
    // during a message box) ended its loops; the main wait is not entered.
    if (launcher.menus().quitRequested())
        return 0;
    return app.exec();
}
