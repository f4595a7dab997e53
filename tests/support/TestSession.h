#pragma once
// TestSession: a Session wired to test doubles, with its own temporary
// start-up, data and programs folders (removed when it goes away).
//
//   #include "support/TestSession.h"
//   using namespace cofferly::testing;
//
//   TEST(MyScreen, WarnsOnEmptyName) {
//       TestSession t;                                  // clock: 15 June 2013 10:30:00
//       t.clock.set(Date::fromYmd(2025, 1, 31));
//       t.dialogs.expect("Name is empty", platform::style::kQuestion, "Warning");
//       doSomething(t.session);                         // Session& with every service set
//       EXPECT_EQ(t.session.vars.text("stpath"), t.startupFolder());
//   }
//
// The folders end in "/"; `stpath` and the tables' default folder are the
// start-up folder, `fipath` the data folder, `progspath` the programs folder.
// An unexpected box fails the test (see ScriptedDialogs.h). Screen tests call
// ensureQApplication() first (QT_QPA_PLATFORM=offscreen is set by ctest).

#include "runtime/Session.h"
#include "support/FakeServices.h"
#include "support/RecordingProgress.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <string>

namespace cofferly::testing {

// Creates the process's QApplication on first use (argv: "cofferly-test").
void ensureQApplication();

class TestSession {
public:
    TestSession();
    ~TestSession();
    TestSession(const TestSession&) = delete;
    TestSession& operator=(const TestSession&) = delete;

    ScriptedDialogs dialogs;
    FixedClock clock;
    FakeSystemInfo system;
    FakeBrowser browser;
    FakeFolderPicker folderPicker;
    FakePrinter printer;
    FakeWebFetcher webFetcher;
    RecordingProgress progress;

private:
    QTemporaryDir m_root; // before `session`, so tables close before the folders go

public:
    Session session;

    const std::string& rootFolder() const { return m_rootPath; }
    const std::string& startupFolder() const { return m_startup; }
    const std::string& dataFolder() const { return m_data; }
    const std::string& programsFolder() const { return m_programs; }
    // A further empty folder below the root, ending in "/".
    std::string makeFolder(const std::string& name) const;

private:
    PlatformServices services();
    std::string m_rootPath, m_startup, m_data, m_programs;
};

} // namespace cofferly::testing
