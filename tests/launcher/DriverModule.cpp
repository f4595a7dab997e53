// A test plug-in that drives the real launcher from inside its own process,
// as a user would: started at start-up as the standing-order module BS429
// (the profile has automatic standing orders on), it waits for the
// selection screen, presses Home, waits for the home screen, starts
// "Manage Transactions" from the tree with Enter, waits for that module's
// screen and presses Exit. Message boxes that come up on the way are
// answered with their default button. Every step is written as one line to
// the file named by COFFERLY_DRIVER_LOG; after 30 seconds without reaching
// the end it writes "timeout" and ends the program with status 3.
#include "runtime/Session.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/ModuleAbi.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using cofferly::Session;

class Driver : public QObject {
public:
    explicit Driver(Session& s) : QObject(qApp), m_session(s) {
        const char* log = std::getenv("COFFERLY_DRIVER_LOG");
        m_log = log ? log : "driver.log";
        m_clock.start();
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] { step(); });
        timer->start(50);
    }

private:
    void note(const std::string& line) { std::ofstream(m_log, std::ios::app) << line << "\n"; }
    QWidget* mainForm() const {
        if (!m_session.vars.has("objmainform"))
            return nullptr;
        const cofferly::Value& v = m_session.vars.get("objmainform");
        return v.kind() == cofferly::Value::Kind::Object ? qobject_cast<QWidget*>(v.object())
                                                         : nullptr;
    }
    bool registered(const std::string& name) const {
        for (const auto& row : m_session.forms().rows())
            if (row.name == name && row.form)
                return true;
        return false;
    }
    template <class T> T* control(const char* name) const {
        QWidget* main = mainForm();
        return main ? main->findChild<T*>(name) : nullptr;
    }

    void step() {
        if (m_done)
            return;
        if (m_clock.elapsed() > 30000) {
            note("timeout in step " + std::to_string(m_state));
            for (const auto& row : m_session.forms().rows())
                note("row " + row.name + (row.form ? "" : " (no screen)"));
            m_done = true;
            QCoreApplication::exit(3);
            return;
        }
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            note("box");
            QTimer::singleShot(0, box, &QDialog::accept);
            return;
        }
        switch (m_state) {
        case 0: // the selection screen is up
            if (QWidget* main = mainForm();
                main && main->isVisible() && main->objectName() == "MAINFORM") {
                note("selection MAINFORM");
                m_state = 1;
                if (auto* home = control<QAbstractButton>("cmdHome"))
                    QTimer::singleShot(0, home, &QAbstractButton::click);
            }
            break;
        case 1: // the home screen is up
            if (registered("XH217S01")) {
                note("home XH217S01");
                m_state = 2;
            }
            break;
        case 2: { // a program from the tree, by keyboard
            auto* tree = control<QTreeWidget>("oletree");
            if (!tree)
                break;
            const auto found =
                tree->findItems("Manage Transactions", Qt::MatchStartsWith | Qt::MatchRecursive);
            if (found.isEmpty()) {
                note("no tree node");
                m_state = 9;
                break;
            }
            tree->setFocus();
            tree->setCurrentItem(found.front());
            tree->clearSelection();
            QCoreApplication::postEvent(tree, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, {}));
            m_state = 3;
            break;
        }
        case 3: // the module is up and the home screen was closed for it
            if (registered("BS421S01") && !registered("XH217S01")) {
                note("started BS421S01");
                m_state = 4;
                if (auto* quit = control<QAbstractButton>("cmdQuit")) {
                    note("exit");
                    QTimer::singleShot(0, quit, &QAbstractButton::click);
                }
            }
            break;
        default:
            break;
        }
    }

    Session& m_session;
    std::string m_log;
    QElapsedTimer m_clock;
    int m_state = 0;
    bool m_done = false;
};

} // namespace

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    new Driver(session); // owned by the application
    return 0;
}
