/*
 * Runs the whole start-up sequence against throw-away folders and checks what it leaves behind:
 * session variables, message boxes, the screens asked for and the module started. The fixture
 * supplies a session, a faked system and hooks that record calls instead of opening screens. A
 * case adjusts spec or the system, writes a folder, announces the boxes it expects, and then calls
 * run. Cases kept in a table repeat this in one test, calling TearDown and SetUp themselves before
 * each entry, so whatever an entry needs must be set after that SetUp.
 */
#include "launcher/StartupSequence.h"

#include "ModuleFiles.h"
#include "StartupFixture.h"
#include "foundation/TableDictionary.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::StartupResult;
using cofferly::launcher::StartupSequence;
namespace style = cofferly::platform::style;

namespace {

// Where the per-user files lie below the local application folder.
// FirstSearchMessagesOnACurrentSystem spells the same path out in its expected texts, so the two
// change together.
constexpr const char* kUserSub = "Wendleworks/cofferly 4/";

// One object may serve many runs, because the case loops call SetUp again on it. A new recording
// member therefore needs its reset in SetUp, or a value from one entry would leak into the next.
class StartupTest : public ::testing::Test {
public: // the case tables' lambdas reach in
    void SetUp() override {
        ensureQApplication();
        // Saved before the directory is changed below. TearDown puts it back, so a repeated SetUp
        // saves the true directory again and not the folder of the previous entry.
        m_cwd = QDir::currentPath();
        // Windows already open belong to others; TearDown closes those that are not on this list.
        m_windowsBefore.clear();
        for (QWidget* w : QApplication::topLevelWidgets())
            m_windowsBefore.push_back(w);
        t = std::make_unique<TestSession>();
        // A session as the launcher's first step makes it.
        t->session.vars = Variables::forSession(t->programsFolder());
        // Borrowed from the session just made. They have to be fetched again on each SetUp, since
        // the earlier session is gone by then.
        registry = &t->session.forms();
        host = &t->session.modules();
        menus = &t->session.menus();
        local = t->makeFolder("local");
        local.pop_back(); // the system answers folders without the slash
        t->system.folders[platform::folder::kLocalAppData] = local;
        // The slash removed above is put back here, because folder names in the session end in
        // one.
        userFolder = local + "/" + kUserSub;
        cwd = t->makeFolder("cwd");
        // A new, empty current folder, so that a search of "./" finds nothing but what the case
        // itself put there.
        QDir::setCurrent(QString::fromStdString(cwd));
        buildDataFolder(t->dataFolder());
        spec = StartupSpec{};
        // Points syspaths at the data folder built above; without a wsecfile there the start-up
        // would turn to the Core database.
        spec.fipath = t->dataFolder();
        // Both modules that can come first are installed; usautosodd decides between them, as
        // ScreenModesAndTheFirstModule shows.
        installModule(t->programsFolder(), "XH217.exe");
        installModule(t->programsFolder(), "BS429.exe");

        screens.clear();
        profileScreens = 0;
        // -1 stands for a failure screen that was not opened, as 0 is a version number the parser
        // can return.
        failureVersion = -1;
        shutdownHook = false;
        menuBar = false;
        runsBeforeBar = -1;
        // Counts the request and chooses nobody, so the profile variables keep the values they had
        // before the choice.
        hooks.chooseProfile = [this] { ++profileScreens; };
        hooks.openSelectionScreen = [this](bool classic) {
            screens.push_back(classic ? "MUSCREN4" : "MAINFORM");
        };
        hooks.openFailureScreen = [this](double v) {
            screens.push_back("MUSCREEN");
            failureVersion = v;
        };
        hooks.installShutdownHook = [this] { shutdownHook = true; };
        // Takes the number of module runs at this moment. A value of 1 shows that the first module
        // ran before the bar went up, which a later look at runs could not tell.
        hooks.putUpMenuBar = [this] {
            menuBar = true;
            runsBeforeBar = runs();
        };
    }
    void TearDown() override {
        // Tables are closed while their folder still exists; the session and its folders go later,
        // with the next SetUp or with the fixture.
        t->session.tables.closeAll();
        QDir::setCurrent(m_cwd);
        // The first module's screen has no main window to live in here: it
        // is a window of its own, and it goes with the run that opened it,
        // or it stays up over every later test of the process.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (std::find(m_windowsBefore.begin(), m_windowsBefore.end(), w) ==
                m_windowsBefore.end())
                w->close();
        // No event loop runs here, so windows that delete themselves on closing would otherwise
        // remain as pending deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Set hooks and spec before calling this. The sequence is kept in a member so that a test can
    // still ask it for osVersion or startupFolderFound afterwards.
    StartupResult run(launcher::StartupOptions options = {}) {
        sequence = std::make_unique<StartupSequence>(t->session, hooks, options);
        return sequence->run();
    }
    // The variable may not exist when no module has run; that reads as 0.
    int runs() const {
        return t->session.vars.has("tm_runs")
                   ? static_cast<int>(t->session.vars.number("tm_runs").toInt())
                   : 0;
    }
    std::string text(const char* name) const { return t->session.vars.text(name); }
    bool logical(const char* name) const { return t->session.vars.logical(name); }
    long number(const char* name) const {
        return static_cast<long>(t->session.vars.number(name).toInt());
    }
    // Asks for tm_lastfile only after a run, and gives an empty string otherwise, which the case
    // tables use for "no module".
    std::string lastModule() const { return runs() ? text("tm_lastfile") : std::string(); }

    // Reads a start-up table's records field by field.
    template <typename F> void eachRecord(const std::string& folder, const char* table, F f) {
        // Opens the file separately from the session's own tables, so it shows what was written to
        // disk and needs no alias.
        auto tb = tablestore::openTable(folder + table + ".dbf");
        for (tb->goTop(); !tb->eof(); tb->skip())
            f(*tb);
    }

    std::unique_ptr<TestSession> t;
    runtime::FormRegistry* registry = nullptr; // the session's own
    runtime::ModuleHost* host = nullptr;       // the session's own
    runtime::MenuHost* menus = nullptr;        // the session's own
    std::unique_ptr<StartupSequence> sequence;
    launcher::StartupHooks hooks;
    StartupSpec spec;
    std::string local, userFolder, cwd;
    // Screens in the order they were asked for, so one comparison covers both which screen came
    // and that it came once.
    std::vector<std::string> screens;
    int profileScreens = 0;
    double failureVersion = -1;
    bool shutdownHook = false;
    bool menuBar = false;
    int runsBeforeBar = -1;

private:
    QString m_cwd;
    // A QPointer becomes null when its widget is deleted, so TearDown does not compare with a
    // stale address.
    std::vector<QPointer<QWidget>> m_windowsBefore;
};

TEST_F(StartupTest, VersionNumberKeepsWhatIsNotALetter) {
    struct Case {
        const char* text;
        double number;
    };
    // The second dot ends the number, so "Win 5.1.2600" gives 5.1. Text without digits gives 0,
    // and letters after the number do no harm.
    const Case cases[] = {{"Windows 5.01", 5.01},   {"Windows 6.02", 6.02}, {"Windows 10.0", 10.0},
                          {"Linux 6.00", 6.0},      {"Windows", 0},         {"Win 5.1.2600", 5.1},
                          {"Windows NT 4.0 x", 4.0}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StartupSequence::versionNumber(c.text), c.number) << c.text;
    // A host that is not the other platform reads as a current system.
    t->system.name = "Debian GNU/Linux 12 (bookworm)";
    // Read plainly this would give 5.1 and count as an older system; the platform text has to hide
    // it, hence the check for at least 6.
    t->system.version = "5.10.0-28-amd64";
    EXPECT_GE(StartupSequence::versionNumber(StartupSequence::platformVersionText(t->session)), 6);
    t->system.name = "Windows";
    t->system.version = "5.01";
    EXPECT_DOUBLE_EQ(
        StartupSequence::versionNumber(StartupSequence::platformVersionText(t->session)), 5.01);
}

TEST_F(StartupTest, PerUserFolderWithEveryFileStartsWithoutAWarning) {
    spec.profiles = {makeProfile(4, "Anna")};
    buildStartupFolder(userFolder, spec);
    // The selection screen names itself while it loads; by the time the
    // shutdown hook goes in (step 21) the name is "MENU" again and the
    // start-up trap is gone, before the first module installs its own.
    hooks.openSelectionScreen = [this](bool classic) {
        screens.push_back(classic ? "MUSCREN4" : "MAINFORM");
        t->session.vars.set("progname", Value("MAINFORM"));
    };
    // The question marks differ from any expected value, so a hook that was not called cannot pass
    // for an empty trap name.
    std::string prognameAtHook = "?", trapAtHook = "?";
    // Looks from inside the hook, because the first module runs later and changes both values.
    hooks.installShutdownHook = [&] {
        shutdownHook = true;
        prognameAtHook = text("progname");
        trapAtHook = t->session.trap.name;
    };
    EXPECT_EQ(run(), StartupResult::Ready);
    EXPECT_EQ(prognameAtHook, "MENU");
    EXPECT_EQ(trapAtHook, "");
    EXPECT_TRUE(sequence->startupFolderFound());
    EXPECT_EQ(text("stpath"), userFolder);
    EXPECT_EQ(t->session.tables.defaultFolder, userFolder);
    EXPECT_TRUE(t->dialogs.shown().empty());
    // Settings, language and the one profile are read.
    EXPECT_EQ(text("fipath"), t->dataFolder());
    EXPECT_EQ(text("sysissue"), "UK");
    EXPECT_EQ(text("olangname"), "Cymraeg");
    EXPECT_EQ(number("oflag"), 7);
    EXPECT_EQ(number("eflag"), 3);
    // The spec's text has a blank at each end, and both are trimmed away.
    EXPECT_EQ(text("puverstext"), "- Fersiwn:-");
    // The spec says "../guide/"; the leading "../" has given way to the start-up folder.
    EXPECT_EQ(text("uglocpath"), userFolder + "guide/");
    // With a single profile its number is taken directly, and the profile screen is not asked for.
    EXPECT_EQ(number("puusercd"), 4);
    EXPECT_EQ(text("puusername").substr(0, 5), "Anna "); // as stored
    EXPECT_EQ(profileScreens, 0);
    EXPECT_EQ(number("dbusercd"), 1);
    EXPECT_EQ(text("dbusername"), "Any User: Password Protection DISABLED");
    EXPECT_TRUE(logical("oksyspaths"));
    // Tree view, the home screen, the menu bar after the module's screen.
    EXPECT_EQ(screens, std::vector<std::string>{"MAINFORM"});
    EXPECT_EQ(lastModule(), "XH217.exe");
    EXPECT_EQ(runsBeforeBar, 1);
    EXPECT_TRUE(shutdownHook);
    EXPECT_TRUE(menuBar);
    // The start-up trap is gone; the module's own is current.
    EXPECT_EQ(t->session.trap.name, "errtrapa");
    // Each table the sequence opened has been closed again by the time it returns.
    EXPECT_TRUE(t->session.tables.aliases().empty());
}

TEST_F(StartupTest, FirstSearchMessagesOnACurrentSystem) {
    // arrange breaks one stage of the search and message is the text that stage gives. folderShown
    // is a function because the folder names are new after each SetUp.
    struct Case {
        const char* name;
        std::function<void(StartupTest&)> arrange;
        const char* message;
        // The folder last tried, which ends the warning.
        std::function<std::string(const StartupTest&)> folderShown;
    };
    const Case cases[] = {
        {"no local folder answer",
         [](StartupTest& s) { s.t->system.folders.erase(platform::folder::kLocalAppData); },
         "Unable to locate LocalAppDATA folder", [](const StartupTest&) { return std::string(); }},
        {"local folder missing",
         [](StartupTest& s) {
             // A path below the real folder that nobody creates, so the system's answer is there
             // but the folder is not.
             s.t->system.folders[platform::folder::kLocalAppData] = s.local + "/gone";
         },
         "Expected LOCALAPPDATA folder does not exist",
         [](const StartupTest& s) { return s.local + "/gone"; }},
        {"no maker sub-folder", [](StartupTest&) {}, "There are no Cofferly files for this User",
         [](const StartupTest& s) { return s.local + "/Wendleworks/cofferly 4/"; }},
        {"a start-up file missing",
         [](StartupTest& s) {
             // A copy, so the spec used below for the current folder stays complete.
             StartupSpec partial = s.spec;
             partial.omit = {"formposn"};
             buildStartupFolder(s.userFolder, partial);
         },
         "Folder exists, but Cofferly files are missing for this User",
         [](const StartupTest& s) { return s.local + "/Wendleworks/cofferly 4/"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first pass undoes the SetUp made by the test framework, and the framework's own
        // TearDown matches the last SetUp here, so the calls stay in pairs.
        TearDown();
        SetUp();
        c.arrange(*this);
        // The settings are found in the current folder ...
        StartupSpec here = spec;
        // Number 5 is there to be ignored: the checks below want puusercd to remain 1 and the name
        // empty.
        here.profiles = {makeProfile(5, "Here")};
        buildStartupFolder(cwd, here);
        t->dialogs.expectContaining(std::string("Error Message: ") + c.message);
        EXPECT_EQ(run(), StartupResult::Ready);
        const std::string box = t->dialogs.boxes().at(0).text;
        EXPECT_EQ(t->dialogs.boxes().at(0).style, style::kQuestion);
        EXPECT_EQ(t->dialogs.boxes().at(0).title, "WARNING");
        // rfind with position 0 tests for a beginning, so the warning must start with exactly this
        // text.
        EXPECT_EQ(box.rfind("DO NOT START ANY COFFERLY PROGRAMS\nError Message: ", 0), 0u);
        const std::string tail =
            "\n\nMore info\nStart up data files must be copied to this folder (below) for Cofferly "
            "to work for this user profile\n" +
            c.folderShown(*this);
        // Compares the end of the box, where the folder last tried stands; in the first case there
        // was none and the text ends after the line break.
        EXPECT_EQ(box.substr(box.size() - tail.size()), tail);
        EXPECT_EQ(text("stpath"), "./");
        // ... but neither the language record nor the profile is read.
        EXPECT_TRUE(logical("oksyspaths"));
        EXPECT_EQ(text("sysissue"), "UK");
        EXPECT_EQ(text("olangname"), "");
        EXPECT_EQ(number("oflag"), 0);
        EXPECT_EQ(number("puusercd"), 1);
        EXPECT_EQ(text("puusername"), "");
        EXPECT_EQ(screens, std::vector<std::string>{"MAINFORM"});
    }
}

// Versions below 6 look in the current folder and do not use the per-user one. The first half
// finds the files there; the second finds them nowhere and ends on the failure screen.
TEST_F(StartupTest, OlderSystems) {
    t->system.name = "Windows";
    t->system.version = "5.01";
    // Files in the current folder: no warning, stpath stays "./".
    buildStartupFolder(cwd, spec);
    EXPECT_EQ(run(), StartupResult::Ready);
    EXPECT_LT(sequence->osVersion(), 6);
    EXPECT_TRUE(sequence->startupFolderFound());
    EXPECT_EQ(text("stpath"), "./");
    EXPECT_TRUE(t->dialogs.shown().empty());
    EXPECT_EQ(text("olangname"), "Cymraeg");

    // Nowhere: the XP2000 message, and the start-up goes on from "./".
    TearDown();
    SetUp();
    t->system.name = "Windows";
    t->system.version = "5.01";
    // Three boxes are expected: the failed search, then one for each of the two tables that cannot
    // be opened from "./".
    t->dialogs.expectContaining(
        "Error Message: Error Code: XP2000 - Unable to locate Cofferly startup files");
    t->dialogs.expectContaining("Error using DBLIST file");
    t->dialogs.expectContaining("Error using SYSPATHS file");
    EXPECT_EQ(run(), StartupResult::FailureScreen);
    // The failure screen is handed the parsed version number; the menu bar is still put up
    // although no module ran.
    EXPECT_DOUBLE_EQ(failureVersion, 5.01);
    EXPECT_EQ(screens, std::vector<std::string>{"MUSCREEN"});
    EXPECT_EQ(runs(), 0);
    EXPECT_TRUE(menuBar);
}

// The current folder is left empty, so the search has to go on to the fallback, which the option
// points at a folder of the test.
TEST_F(StartupTest, TheFixedFallbackOfOlderSystems) {
    t->system.name = "Windows";
    t->system.version = "5.01";
    const std::string fallback = t->makeFolder("fallback");
    buildStartupFolder(fallback, spec);
    launcher::StartupOptions options;
    options.legacyFolder = fallback;
    EXPECT_EQ(run(options), StartupResult::Ready);
    EXPECT_EQ(text("stpath"), fallback);
    EXPECT_TRUE(t->dialogs.shown().empty());
}

// Neither the per-user folder nor the current one has files, so a start without a box shows that
// the given folder was used without a search warning.
TEST_F(StartupTest, AStartupFolderGivenOnTheCommandLine) {
    const std::string demo = t->makeFolder("demo");
    buildStartupFolder(demo, spec);
    launcher::StartupOptions options;
    options.startupFolder = demo;
    EXPECT_EQ(run(options), StartupResult::Ready);
    EXPECT_EQ(text("stpath"), demo);
    EXPECT_TRUE(t->dialogs.shown().empty());
}

// A language table whose index lacks the altlangno tag: the open succeeds and
// the order fails. The step counts as failed and leaves nothing open.
TEST_F(StartupTest, LanguageTableWithoutItsTagIsClosedAgain) {
    StartupSpec s = spec;
    // The fixture would write the table with its usual tags, so it is left out here and made by
    // hand below, with the dictionary's fields and a single other tag.
    s.omit = {"language"};
    buildStartupFolder(userFolder, s);
    const TableDefinition& def = TableDictionary::standard().require("language");
    tablestore::createTable(userFolder + "language.dbf", def.fields,
                            {tablestore::TagDef{"olangname", "olangname"}});
    // Starts as true so that the test also fails when the hook is not called.
    bool openAtSelectionScreen = true;
    hooks.openSelectionScreen = [&](bool) {
        openAtSelectionScreen = t->session.tables.isOpen("language");
    };
    t->dialogs.expectContaining("Error using LANGUAGE file");
    EXPECT_EQ(run(), StartupResult::Ready);
    EXPECT_EQ(text("olangname"), "ERROR");
    EXPECT_FALSE(openAtSelectionScreen);
}

TEST_F(StartupTest, EachTableThatWillNotOpen) {
    // table names the file to spoil, trapFile the name shown in the error box, whose case can
    // differ as with userpref. extraBoxes follow the error box, and check looks at what was
    // skipped or kept.
    struct Case {
        const char* table;
        const char* trapFile;
        StartupResult result;
        std::vector<std::string> extraBoxes;
        std::function<void(StartupTest&)> check;
    };
    const Case cases[] = {
        {"dblist",
         "DBLIST",
         StartupResult::Ready,
         {},
         [](StartupTest& s) { EXPECT_EQ(s.lastModule(), "XH217.exe"); }},
        {"syspaths",
         "SYSPATHS",
         StartupResult::FailureScreen,
         {},
         [](StartupTest& s) {
             // Without syspaths no data folder is known, so the run ends on the failure screen
             // before a module starts.
             EXPECT_FALSE(s.logical("oksyspaths"));
             EXPECT_FALSE(s.logical("okfipath"));
             EXPECT_EQ(s.runs(), 0);
             EXPECT_EQ(s.screens, std::vector<std::string>{"MUSCREEN"});
         }},
        {"parametr",
         "PARAMETR",
         StartupResult::Ready,
         {},
         [](StartupTest& s) {
             EXPECT_EQ(s.text("sysissue"), "xxxxx"); // start value
             EXPECT_EQ(s.text("olangname"), "");     // language skipped
             EXPECT_EQ(s.number("puusercd"), 1);     // profile skipped
             EXPECT_EQ(s.text("dbusername"), "Any User: Password Protection DISABLED");
             EXPECT_EQ(s.text("fipath"), s.t->dataFolder());
         }},
        {"captions",
         "CAPTIONS",
         StartupResult::Ready,
         {},
         [](StartupTest& s) {
             EXPECT_EQ(s.text("olangname"), "");
             EXPECT_EQ(s.number("oflag"), 0);
             EXPECT_EQ(s.number("eflag"), 0);
         }},
        {"language",
         "LANGUAGE",
         StartupResult::Ready,
         {},
         [](StartupTest& s) {
             EXPECT_EQ(s.text("olangname"), "ERROR");
             EXPECT_EQ(s.number("oflag"), 0);
         }},
        {"userpref",
         "userpref",
         StartupResult::Ready,
         {"Failed to open the User Preferences file USERPREF\nIn: "},
         [](StartupTest& s) {
             // Box 0 is the trap's own report, so the warning is the second one.
             const auto warning = s.t->dialogs.boxes().at(1); // boxes() is a copy
             EXPECT_EQ(warning.text, "Failed to open the User Preferences file USERPREF\nIn: " +
                                         s.t->dataFolder());
             EXPECT_EQ(warning.style, style::kQuestion);
             EXPECT_EQ(warning.title, "WARNING");
             EXPECT_EQ(s.number("puusercd"), 1);
             EXPECT_EQ(s.text("puusername"), "");
             EXPECT_EQ(s.text("datefmt"), "BRITISH"); // the parametr value
         }},
        {"mydisks",
         "MYDISKS",
         StartupResult::FailureScreen,
         {},
         [](StartupTest& s) {
             EXPECT_EQ(s.runs(), 0);
             // A failing mydisks is as serious as a failing syspaths, whereas the other tables in
             // this list still let the start-up reach Ready.
             EXPECT_EQ(s.screens, std::vector<std::string>{"MUSCREEN"});
             EXPECT_TRUE(s.menuBar);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        TearDown();
        SetUp();
        StartupSpec s = spec;
        // Number 4 differs from the start value 1, so a check for 1 proves that the profile was
        // not read.
        s.profiles = {makeProfile(4, "Anna")};
        // The five start-up files must exist for the folder to count: those
        // are damaged rather than left out.
        const std::string table = c.table;
        if (table == "syspaths" || table == "parametr" || table == "userpref")
            s.damaged = {table};
        else
            s.omit = {table};
        // Without captions there is no language number: a language record
        // numbered 0 would be found if the language table were tried anyway.
        if (table == "captions")
            s.altlangno = 0;
        buildStartupFolder(userFolder, s);
        // Expected boxes are announced in the order they appear: the trap's report first, then the
        // extra ones.
        t->dialogs.expectContaining(std::string("Error using ") + c.trapFile + " file");
        for (const std::string& extra : c.extraBoxes)
            t->dialogs.expectContaining(extra);
        EXPECT_EQ(run(), c.result);
        // Holds in every case, because a damaged file still counts as present when the folder is
        // searched.
        EXPECT_TRUE(sequence->startupFolderFound());
        c.check(*this);
    }
}

TEST_F(StartupTest, ProfilesOneAndSeveral) {
    // The first record has both switches on and the second has them off, so the values checked
    // after the run tell which record was read.
    spec.profiles = {makeProfile(2, "Bob"), makeProfile(3, "Cat")};
    spec.profiles[0].showflag = true;
    spec.profiles[0].altlang = true;
    buildStartupFolder(userFolder, spec);
    EXPECT_EQ(run(), StartupResult::Ready);
    EXPECT_EQ(profileScreens, 1);
    EXPECT_FALSE(logical("oklogin"));
    // The first record's language switches are read before the choice.
    EXPECT_TRUE(logical("pa_altlang"));
    EXPECT_TRUE(logical("pushowflag"));
    EXPECT_EQ(number("puusercd"), 1); // the recorder chose nothing

    TearDown();
    SetUp();
    // With no profile at all there is nothing to choose: no screen is asked for, the number stays
    // 1 and the font comes from parametr.
    spec.profiles = {};
    buildStartupFolder(userFolder, spec);
    EXPECT_EQ(run(), StartupResult::Ready);
    EXPECT_EQ(profileScreens, 0);
    EXPECT_EQ(number("puusercd"), 1);
    EXPECT_EQ(text("puuserfont"), "DejaVu Sans"); // parametr's
}

TEST_F(StartupTest, StartDatabaseRecordIsMarkedOnlyForTheOpenFolder) {
    struct Case {
        const char* name;
        int startdbno;
        // folderpath may begin with a marker in angle brackets, which the loop replaces with the
        // data folder of that entry.
        DbListSpec record;
        bool marked;
    };
    // Folders relative to each case's own data folder.
    const std::string data = "<data>";
    // The same folder in capitals, which must still match: the comparison takes no account of
    // case.
    const std::string upperData = "<DATA>";
    const Case cases[] = {
        {"startdbno 0", 0, {1, "", data, "yes"}, false},
        {"same folder, full path", 1, {1, "", upperData, "yes"}, true},
        {"same folder, no drive letter", 1, {1, "", data, ""}, true},
        {"tabs around the drive and folder", 1, {1, "\t", data + "\t", ""}, true},
        {"another folder", 1, {1, "", data + "other/", "yes"}, false},
        {"drive letter joined", 1, {1, "C", data, ""}, false},
        {"no such entry", 9, {1, "", data, "yes"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        StartupSpec s = spec;
        s.startdbno = c.startdbno;
        DbListSpec record = c.record;
        // Worked out after SetUp, since the data folder is new for each entry.
        std::string upper = spec.fipath;
        for (char& ch : upper)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // Both markers are six characters long, so "<data>other/" becomes the data folder followed
        // by "other/". Other text passes through unchanged.
        const auto expand = [&](std::string p) {
            if (p.rfind("<data>", 0) == 0)
                p = spec.fipath + p.substr(6);
            else if (p.rfind("<DATA>", 0) == 0)
                p = upper + p.substr(6);
            return p;
        };
        record.folderpath = expand(record.folderpath);
        // The second record points elsewhere and must end up unmarked in every case; it also shows
        // that number 9 is missing from a list that is not empty.
        s.dblist = {record, DbListSpec{2, "", "/elsewhere/", "yes"}};
        buildStartupFolder(userFolder, s);
        EXPECT_EQ(run(), StartupResult::Ready);
        EXPECT_EQ(text("fipath"), spec.fipath);
        // The fixture writes both records with nowopen set, so a count of 0 means the run cleared
        // them, and a count of 1 means it cleared the other one.
        int marked = 0;
        eachRecord(userFolder, "dblist", [&](tablestore::Table& db) {
            if (db.logical("nowopen")) {
                ++marked;
                EXPECT_EQ(db.number("dbno").toInt(), 1);
                // Date and time come from the session's test clock, so they can be compared
                // exactly.
                EXPECT_EQ(db.date("lastuseddt"), t->clock.today());
                EXPECT_EQ(db.trimmed("lastusedti"), "10:30");
            }
        });
        EXPECT_EQ(marked, c.marked ? 1 : 0);
    }
}

TEST_F(StartupTest, ADataFolderWithoutWsecfileFallsBackToTheCoreDatabase) {
    // Removed after SetUp built it, while syspaths still names it, so opening wsecfile there
    // fails.
    std::filesystem::remove_all(t->dataFolder());
    buildStartupFolder(userFolder, spec);
    t->dialogs.expectContaining("Error using WSECFILE file");
    t->dialogs.expect("The Core database has been opened\n\nCore Database located here: " +
                          userFolder,
                      style::kQuestion, "WARNING");
    EXPECT_EQ(run(), StartupResult::Ready);
    // The start-up folder takes the place of the data folder, and the user is set as in a normal
    // start.
    EXPECT_EQ(text("fipath"), userFolder);
    EXPECT_EQ(number("dbusercd"), 1);
    EXPECT_EQ(text("dbusername"), "Any User: Password Protection DISABLED");
}

TEST_F(StartupTest, NoCoreDatabaseEitherCancelsTheProgram) {
    std::filesystem::remove_all(t->dataFolder());
    // This affects the start-up folder's copy; the data folder's copy has gone with its folder.
    spec.damaged = {"wsecfile"};
    buildStartupFolder(userFolder, spec);
    // The same report is expected twice, once for the data folder and once for the Core database.
    t->dialogs.expectContaining("Error using WSECFILE file");
    t->dialogs.expectContaining("Error using WSECFILE file");
    t->dialogs.expect(
        "Failed to open the WSECFILE in the Core database\n\nCore Database located here: " +
            userFolder + "\n\nProgram will Cancel",
        style::kQuestion, "WARNING");
    // Cancelling stops before any screen, and unlike the failure screen it puts up no menu bar.
    EXPECT_EQ(run(), StartupResult::Cancelled);
    EXPECT_EQ(number("dbusercd"), 0);
    EXPECT_EQ(text("dbusername"), "ERROR");
    EXPECT_TRUE(screens.empty());
    EXPECT_FALSE(menuBar);
}

TEST_F(StartupTest, MydisksGetsItsFirstRecordOnlyWhenEmpty) {
    // Keyed by the folder without its closing slash, in the form the system itself answers.
    t->system.driveTypes[local] = platform::drive::kFixed;
    t->system.serials[local] = 0x1A2B3C;
    buildStartupFolder(userFolder, spec);
    EXPECT_EQ(run(), StartupResult::Ready);
    std::vector<std::string> rows;
    eachRecord(userFolder, "mydisks", [&](tablestore::Table& d) {
        rows.push_back(d.trimmed("drvletter") + "|" + d.trimmed("mydiskname") + "|" +
                       std::to_string(d.number("devicetype").toInt()) + "|" +
                       d.trimmed("vserialno") + "|" + d.trimmed("trypath"));
    });
    // The serial 0x1A2B3C appears as eight capital hexadecimal digits with leading zeros, a fixed
    // drive is stored as 3, and trypath is empty after the last bar.
    EXPECT_EQ(rows, std::vector<std::string>{"/|My Hard Disc|3|001A2B3C|"});

    TearDown();
    SetUp();
    spec.mydisksFilled = true;
    buildStartupFolder(userFolder, spec);
    EXPECT_EQ(run(), StartupResult::Ready);
    rows.clear();
    eachRecord(userFolder, "mydisks",
               [&](tablestore::Table& d) { rows.push_back(d.trimmed("mydiskname")); });
    // The record already there is untouched, and no second one is added for the hard disc.
    EXPECT_EQ(rows, std::vector<std::string>{"USB stick"});
}

TEST_F(StartupTest, ScreenModesAndTheFirstModule) {
    struct Case {
        bool classic;
        bool autosodd;
        const char* screen;
        const char* module; // "" = none
    };
    // useclassic picks the screen and usautosodd picks BS429 on either screen. Without it the tree
    // view starts XH217, and the classic screen starts nothing.
    const Case cases[] = {
        {false, false, "MAINFORM", "XH217.exe"},
        {false, true, "MAINFORM", "BS429.exe"},
        {true, false, "MUSCREN4", ""},
        {true, true, "MUSCREN4", "BS429.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + " " + (c.autosodd ? "auto" : "manual"));
        TearDown();
        SetUp();
        spec.profiles = {makeProfile(1, "Main")};
        // The switches are set in the profile while parametr keeps false for both, so the
        // profile's values must win.
        spec.profiles[0].useclassic = c.classic;
        spec.profiles[0].usautosodd = c.autosodd;
        buildStartupFolder(userFolder, spec);
        EXPECT_EQ(run(), StartupResult::Ready);
        EXPECT_EQ(screens, std::vector<std::string>{c.screen});
        // Where the table has an empty name, this also confirms that no module ran.
        EXPECT_EQ(lastModule(), c.module);
        // "MENU" once the screen is open, until a module names itself.
        EXPECT_EQ(text("progname"), *c.module ? std::string(c.module).substr(0, 5) : "MENU");
        if (*c.module) {
            // The launching procedure clears the home-return request first.
            EXPECT_FALSE(logical("tm_gohome"));
            EXPECT_EQ(runsBeforeBar, 1);
        }
    }
}

TEST_F(StartupTest, AMissingFirstModuleIsReportedByErrcatcher) {
    // SetUp installed the module, so it is taken away again here; the missing file is reported and
    // the start-up still completes with its menu bar.
    std::filesystem::remove(t->programsFolder() + "XH217.exe");
    buildStartupFolder(userFolder, spec);
    t->dialogs.expectContaining("Program XH217.exe not found");
    EXPECT_EQ(run(), StartupResult::Ready);
    EXPECT_TRUE(menuBar);
}

TEST_F(StartupTest, AFirstModuleWhoseScreenEndsTheProgramEndsItOnce) {
    // The home module's first screen fails under its own trap, which records
    // the failure and ends the program: one report, and the start-up ends
    // its steps without a failure escaping.
    ASSERT_TRUE(installModule(t->programsFolder(), "BS434.exe", "XH217.exe"));
    // Two steps are joined here: the session's request to quit goes to the menu host, and the
    // host's handler counts it.
    int quits = 0;
    menus->setQuitHandler([&] { ++quits; });
    t->session.quitApplication = [&] { menus->quit(); };
    buildStartupFolder(userFolder, spec);
    t->dialogs.expectAny();
    EXPECT_EQ(run(), StartupResult::Ready);
    // The failure is reported by one trap alone; a second box would mean it had reached the
    // start-up as well.
    EXPECT_EQ(t->dialogs.shown().size(), 1u);
    EXPECT_TRUE(menus->quitRequested());
    EXPECT_GE(quits, 1);
    EXPECT_TRUE(menuBar);
    // TearDown still closes the module's windows after quits has gone out of scope, so the
    // session's way to the counter is cut first.
    t->session.quitApplication = nullptr;
}

} // namespace
