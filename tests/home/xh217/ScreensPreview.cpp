// screens_preview: the launcher on a start-up folder, with the permissions
// screen BS403S04 or a date picker's drop-down calendar put up over it, for
// looking at the screens on a real display (screenshots under a window
// manager). Not a test and not installed.
//
//   screens_preview --startup DIR [--screen permissions|calendar]
//                   [--account NAME] [--other] [--bottom] [--readonly]
//
// --other shows the screen in the other language (the flag's click);
// --bottom puts the calendar's host at the bottom of the screen.

#include "controls/DatePicker.h"
#include "home/xh217/BS403S04.h"
#include "launcher/Launcher.h"
#include "platform/LinuxSystemInfo.h"
#include "platform/QtBrowser.h"
#include "platform/QtDialogs.h"
#include "platform/QtFolderPicker.h"
#include "platform/QtPrinter.h"
#include "platform/QtWebFetcher.h"
#include "platform/SystemClock.h"
#include "runtime/forms/Form.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QScreen>
#include <QTimer>

using namespace cofferly;

namespace {

void positionOn(Session& s, const std::string& account) {
    std::string data = s.vars.text("fipath");
    for (const char* name : {"banks", "wsecfile", "wsecuser"})
        if (!s.tables.isOpen(name))
            s.tables.open(data + name, name);
    tablestore::Table& banks = s.tables.table("banks");
    banks.setOrder("");
    for (banks.goTop(); !banks.eof(); banks.skip())
        if (banks.trimmed("bank_desc") == account)
            break;
    if (banks.eof())
        banks.goTop();
    s.vars.set("bankno", Value(banks.number("bankno")));
    s.tables.select("banks");
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QCommandLineParser parser;
    QCommandLineOption startup("startup", "start-up folder", "DIR");
    QCommandLineOption screen("screen", "permissions or calendar", "NAME", "permissions");
    QCommandLineOption account("account", "account name", "NAME", "Household Bills");
    QCommandLineOption other("other", "other language");
    QCommandLineOption bottom("bottom", "calendar host at the bottom of the screen");
    QCommandLineOption readonly("readonly", "opened without write right");
    parser.addOptions({startup, screen, account, other, bottom, readonly});
    parser.process(app);

    platform::QtDialogs dialogs;
    platform::SystemClock clock;
    platform::LinuxSystemInfo system;
    platform::QtBrowser browser;
    platform::QtFolderPicker folderPicker;
    platform::QtPrinter printer;
    platform::QtWebFetcher webFetcher;
    PlatformServices services{&dialogs,      &clock,   &system,    &browser,
                              &folderPicker, &printer, &webFetcher};
    launcher::LauncherOptions options;
    options.startupFolder = QDir(parser.value(startup)).absolutePath().toStdString() + "/";
    options.programsFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    launcher::Launcher l(services, options);
    if (l.start() == launcher::StartupResult::Cancelled)
        return 1;
    Session& s = l.session();

    QTimer::singleShot(1500, [&] {
        s.vars.set("punagger", Value(false)); // no first-resize note in the pictures
        if (parser.value(screen) == "calendar") {
            auto* host = new QWidget(nullptr, Qt::Window);
            host->setWindowTitle(QStringLiteral("Date picker"));
            auto* form = new QFormLayout(host);
            auto* picker = new controls::caldatepicker(s, host);
            picker->setObjectName("KeepSafeDT");
            picker->setDate(clock.today().addDays(-3));
            picker->setMinimumWidth(260);
            form->addRow(QStringLiteral("Protect to this date"), picker);
            host->resize(380, 60);
            const QRect area = host->screen()->availableGeometry();
            host->move(area.left() + 120, parser.isSet(bottom) ? area.bottom() - 90 : 140);
            host->show();
            QTimer::singleShot(600, picker, [picker] { picker->openCalendar(); });
            return;
        }
        positionOn(s, parser.value(account).toStdString());
        auto* f = runtime::openScreen(new home::BS403S04(s, !parser.isSet(readonly)));
        if (!f)
            return;
        if (parser.isSet(other))
            f->flagClick();
        if (auto* perms = static_cast<home::BS403S04*>(f))
            QTimer::singleShot(400, perms, [perms] { perms->chooseRow(3); });
    });
    return app.exec();
}
