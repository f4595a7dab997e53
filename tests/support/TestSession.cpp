/*
 * Builds a Session on top of the test doubles and gives it real folders on disk. The constructor
 * passes the doubles' addresses to the session, creates the folders, then publishes their paths
 * through the session's variables, default table folder and fake system. The destructor closes the
 * tables before any member goes.
 */
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

namespace cofferly::testing {

void ensureQApplication() {
    if (QCoreApplication::instance())
        return;
    // QApplication keeps references to argc and argv, so they must live as long as it does.
    static int argc = 1;
    static char name[] = "cofferly-test";
    static char* argv[] = {name, nullptr};
    // One per test process, as Qt requires, and never destroyed: tearing it
    // down among the static destructors at exit would outlive Qt's own
    // thread storage.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
}

PlatformServices TestSession::services() {
    PlatformServices s;
    s.dialogs = &dialogs;
    s.clock = &clock;
    s.system = &system;
    s.browser = &browser;
    s.folderPicker = &folderPicker;
    s.printer = &printer;
    s.webFetcher = &webFetcher;
    s.progress = &progress;
    return s;
}

// services() runs before the body, when the doubles already exist because they are declared ahead
// of `session`; the path strings do not exist yet.
TestSession::TestSession() : session(services()) {
    if (!m_root.isValid())
        ADD_FAILURE() << "cannot create a temporary folder";
    m_rootPath = QDir(m_root.path()).absolutePath().toStdString() + "/";
    m_startup = makeFolder("startup");
    m_data = makeFolder("data");
    m_programs = makeFolder("programs");
    system.current = m_startup;
    session.tables.defaultFolder = m_startup;
    session.vars.set("stpath", Value(m_startup));
    session.vars.set("fipath", Value(m_data));
    session.vars.set("progspath", Value(m_programs));
}

TestSession::~TestSession() {
    session.tables.closeAll();
}

std::string TestSession::makeFolder(const std::string& name) const {
    QDir root(QString::fromStdString(m_rootPath));
    if (!root.mkpath(QString::fromStdString(name)))
        ADD_FAILURE() << "cannot create folder " << name;
    return m_rootPath + name + "/";
}

} // namespace cofferly::testing
