// The real launcher binary on a fresh demo installation: start-up into the
// tree-view screen, the home screen, a program started from the tree with
// the keyboard, and Exit; every table still verifies afterwards.
#include "ModuleFiles.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace cofferly;
namespace fs = std::filesystem;

namespace {

// Returns the exit code of a program that ended normally, -2 if it crashed and -1 if it could not
// be started or ran past timeoutMs. Tests that expect 0 therefore fail in each of these cases.
// `output` is written only once the process has finished, so after -1 it still holds what it held
// before the call.
int run(const QString& program, const QStringList& args, std::string* output = nullptr,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 60000) {
    QProcess p;
    p.setProcessEnvironment(env);
    // Error output joins standard output, so a failed check that prints `out` shows both in the
    // order they came.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        // Waits again after the kill so that the process is gone before its QProcess is destroyed.
        p.waitForFinished();
        return -1;
    }
    if (output)
        *output = p.readAll().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

TEST(TolvaneEndToEnd, StartsTheTreeAndTheHomeScreenRunsAProgramAndExits) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const std::string dir = root.path().toStdString() + "/";
    // Each folder ends in a slash because file names are simply appended below.
    const std::string programs = dir + "programs/", startup = dir + "startup/",
                      data = dir + "data/";
    fs::create_directories(programs);
    fs::copy_file(COFFERLY_TOLVANE, programs + "tolvane");
    // Adds the owner's bits to those copied with the file; without the execute bit the launcher
    // could not be started.
    fs::permissions(programs + "tolvane", fs::perms::owner_all, fs::perm_options::add);
    fs::copy_file(COFFERLY_HOME_MODULE, programs + "XH217.exe");
    fs::copy_file(COFFERLY_DRIVER_MODULE, programs + "BS429.exe");
    ASSERT_TRUE(cofferly::testing::installModule(programs, "BS421.exe"));

    std::string out;
    ASSERT_EQ(
        run(COFFERLY_SETUP,
            {"--startup", QString::fromStdString(startup), "--data", QString::fromStdString(data),
             "--demo", "--programs", QString::fromStdString(programs), "--today", "2026-12-20"},
            &out),
        0)
        << out;
    {
        // Automatic standing orders: the start-up runs the driver as BS429.
        auto pref = tablestore::openTable(startup + "userpref.dbf");
        // The replace acts on the current record, so move to the first one before setting the
        // field.
        pref->goTop();
        pref->replace("usautosodd", tablestore::FieldValue(true));
        pref->flush();
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Keeps per-user data inside the temporary folder, away from that of whoever runs the test.
    env.insert("XDG_DATA_HOME", QString::fromStdString(dir + "xdg"));
    env.insert("COFFERLY_DRIVER_LOG", QString::fromStdString(dir + "driver.log"));
    const int status = run(QString::fromStdString(programs + "tolvane"),
                           {"--startup", QString::fromStdString(startup)}, &out, env, 90000);
    std::ifstream logFile(dir + "driver.log");
    std::stringstream log;
    log << logFile.rdbuf();
    std::string steps;
    for (std::string line; std::getline(log, line);)
        if (line != "box") // the home screen's first-time resize message
            steps += line + "\n";
    // The whole text is compared, so a missing, extra or reordered step fails.
    EXPECT_EQ(steps, "selection MAINFORM\nhome XH217S01\nstarted BS421S01\nexit\n") << out;
    EXPECT_EQ(status, 0) << out;

    int tables = 0;
    for (const std::string& folder : {startup, data})
        for (const auto& e : fs::directory_iterator(folder)) {
            if (e.path().extension() != ".dbf")
                continue;
            ++tables;
            EXPECT_EQ(
                run(COFFERLY_DBFTOOL, {"verify", QString::fromStdString(e.path().string())}, &out),
                0)
                << e.path() << "\n"
                << out;
        }
    // Without a lower bound, an empty folder would let the loop pass with nothing verified.
    EXPECT_GT(tables, 20);
}

} // namespace
