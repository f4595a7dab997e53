// The error handlers: their boxes word for word, the records they leave in
// errfile and errlog, the flags they raise and the outcome they answer.

#include "runtime/traps/ErrorTraps.h"
#include "foundation/TableDictionary.h"
#include "platform/Dialogs.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace cofferly::runtime {
namespace {

using platform::style::kExclamation;
using testing::TestSession;

// The exact text expected from errtrapa for codes 13 and 5, including the five leading blanks.
const std::string kSystemErrorBox =
    "     SYSTEM ERROR\n\nCofferly will now close for data protection\n\n"
    "Start Cofferly again\n"
    "On the menu File tab, click Error File - BS499\n"
    "Details of the Error will be shown";
// Expected for two different numbers, 1 and 202, so a change of wording affects both cases.
const std::string kMissingFileBox =
    "A required Cofferly File is missing\n\n"
    "Cofferly will now close for protection\n"
    "Start Cofferly again and see Error File for details\n\n"
    "Possible reasons:\n"
    "Did you use BS426 to switch to another data source?\n"
    "If yes, have you attached the Data source (e.g. Flash Disk)\n\n"
    "OTHERWISE. To fix the problem:\n"
    "Start the program Open another Database - BS426 - its on the Setup tab on the menu\n"
    "Use that program to select a Cofferly data folder";

// Builds a report by hand for tests that call a handler directly, without guard. The program is
// XH217 whatever was installed, and the default message describes a missing file even when the
// code says otherwise, so those tests depend on the code alone.
FailureReport report(int code, std::string source = "USE parametr SHARED",
                     std::string message = "File 'parametr.dbf' does not exist.") {
    FailureReport r;
    r.program = "XH217";
    r.number = code;
    r.message = std::move(message);
    r.line = 42;
    r.source = std::move(source);
    r.procedure = "xh217s01.load";
    r.fileName = "PARAMETR";
    return r;
}

// The test framework builds a new fixture for each test, so tables, variables, scripted boxes and
// the installed trap do not carry over from one test to the next.
class Traps : public ::testing::Test {
protected:
    void makeTable(const std::string& folder, const char* name) {
        TableDictionary::standard().createTable(folder, name);
    }
    // Opens the file by path and not through t.session.tables, so a check adds no alias to the
    // session and still works after a handler has closed the session's tables.
    std::unique_ptr<tablestore::Table> readTable(const std::string& path) {
        return tablestore::openTable(path);
    }
    // Opens the table afresh on each call, so the count is what the file holds at that moment. The
    // folder and the name are joined as they stand, so the folder must end in a separator.
    std::uint32_t errfileCount() {
        return readTable(t.startupFolder() + "errfile.dbf")->recCount();
    }
    // A table left open in the session, to see whether the handler closes it.
    void openSomeTable() {
        makeTable(t.startupFolder(), "formlist");
        t.session.tables.open("formlist");
    }

    TestSession t;
};

TEST_F(Traps, MenuertrapReportsTheFileAndResumesWithFlagsRaised) {
    installMenuertrap(t.session);
    // Starts as false, so the true found at the end must have been set while the failure was
    // handled.
    t.session.vars.set("errtrapd", Value(false));
    // Guard passes this variable on as the report's fileName, and the box quotes it in its first
    // line.
    t.session.vars.set("filename", Value("PARAMETR"));
    // The parts are the file, the statement, the message, then the explanation and number. The
    // number is right-aligned: 1 here and 9999 in a later test end in the same column.
    t.dialogs.expect("Error executing MENU code. Error using PARAMETR file\n\n"
                     "USE parametr SHARED\n\n"
                     "File 'parametr.dbf' does not exist.\n\n"
                     "\nFile does not exist\nError Number          1",
                     kExclamation, "Warning");
    bool nextRan = false;
    // On Resume guard returns false instead of throwing, so control goes on to the line after it.
    guard(t.session, "USE parametr SHARED", "startup",
          [] { throw Failure(1, "File 'parametr.dbf' does not exist."); });
    nextRan = true;
    EXPECT_TRUE(nextRan);
    EXPECT_TRUE(t.session.vars.logical("errtrapd"));
    EXPECT_TRUE(t.session.vars.logical("errtrapped"));
}

TEST_F(Traps, MenuertrapOnAMissingSettingsTable) {
    // The table store's own failure for a missing table reaches the box.
    installMenuertrap(t.session);
    t.session.vars.set("filename", Value("PARAMETR"));
    // The middle of the box holds the table store's own wording, which is not fixed here. The
    // checks below cover only the first line and the ending.
    t.dialogs.expectAny();
    const bool opened = guard(t.session, "USE parametr SHARED", "startup",
                              [&] { t.session.tables.open("parametr"); });
    EXPECT_FALSE(opened);
    ASSERT_EQ(t.dialogs.boxes().size(), 1u);
    const std::string text = t.dialogs.boxes()[0].text;
    EXPECT_EQ(text.substr(0, text.find('\n')),
              "Error executing MENU code. Error using PARAMETR file");
    // Two line breaks close the message and the third opens the explanation.
    const std::string tail = "\n\n\nFile does not exist\nError Number          1";
    // Must stop the test here if the text is too short: the unsigned subtraction below would wrap
    // round and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_TRUE(t.session.vars.logical("errtrapd"));
}

TEST_F(Traps, MenuertrapUnknownCodeHasNoExplanationAndCutsTo100) {
    const std::string longSource(250, 's');
    // The cut counts characters, not bytes. The two-byte letter is character 100, so 99 + 2 = 101
    // bytes stay and "tail" goes; a cut at 100 bytes would split the letter.
    const std::string longMessage = std::string(99, 'm') + "\xC3\xA9" + "tail";
    // Code 9999 has no explanation, so its line is left out along with its line break, and the
    // number follows the message directly.
    t.dialogs.expect("Error executing MENU code. Error using PARAMETR file\n\n" +
                         std::string(100, 's') + "\n\n" + std::string(99, 'm') + "\xC3\xA9" +
                         "\n\n\nError Number       9999",
                     kExclamation, "Warning");
    // Called without guard, so the file name comes from the report and the outcome is a plain
    // return value.
    EXPECT_EQ(menuertrap(t.session, report(9999, longSource, longMessage)), TrapOutcome::Resume);
}

TEST_F(Traps, ErrtrapaPrinterNotReadyResumesAndLogsNothing) {
    // The table has to exist, or a count of zero would not show that the handler chose to write
    // nothing.
    makeTable(t.startupFolder(), "errfile");
    openSomeTable();
    installErrtrapa(t.session, "XH217");
    t.dialogs.expect("Printer is not ready", kExclamation, "Warning");
    EXPECT_FALSE(guard(t.session, "REPORT FORM x TO PRINTER", "print",
                       [] { throw Failure(125, "Printer is not ready."); }));
    // Resume leaves the session as it was, whereas the quitting codes close its tables.
    EXPECT_TRUE(t.session.tables.isOpen("formlist"));
    EXPECT_EQ(errfileCount(), 0u);
}

TEST_F(Traps, ErrtrapaLogsOneRecordShowsTheBoxAndQuits) {
    makeTable(t.startupFolder(), "errfile");
    openSomeTable();
    int released = 0;
    t.session.releaseForms = [&] { ++released; };
    // Single-digit hour, minute and second show that errtime is padded with zeros: 9, 5, 3 becomes
    // 09:05:03.
    t.clock.set(Date::fromYmd(2025, 3, 7), 9, 5, 3);
    installErrtrapa(t.session, "XH217");
    t.dialogs.expect("Operation cancelled - Files are in use\n\nPossible reasons:\n"
                     "Another Cofferly session is running and is using the files",
                     kExclamation, "Warning");
    // Longer than the 100 characters expected in progcode, so the record shows the cut.
    const std::string source(250, 'x');
    // On Quit guard throws QuitSignal. No eventEntry surrounds the call, so the signal reaches the
    // test itself.
    EXPECT_THROW(guard(t.session, source, "xh217s01.load",
                       [] { throw Failure(1705, "File access is denied."); }),
                 QuitSignal);
    EXPECT_EQ(released, 1);
    // No alias may be left, neither formlist nor the errfile that the handler opened for its
    // record.
    EXPECT_TRUE(t.session.tables.aliases().empty());

    auto f = readTable(t.startupFolder() + "errfile.dbf");
    // Stops the test before go(1) when there is no record to go to.
    ASSERT_EQ(f->recCount(), 1u);
    f->go(1);
    // The name given at installation, which reaches the record by way of the trap and the report.
    EXPECT_EQ(f->trimmed("progname"), "XH217");
    EXPECT_EQ(f->number("errnum"), Decimal::fromInt(1705));
    EXPECT_EQ(f->trimmed("ermesage"), "File access is denied.");
    EXPECT_EQ(f->trimmed("progcode"), std::string(100, 'x'));
    EXPECT_EQ(f->trimmed("progproc"), "xh217s01.load");
    EXPECT_EQ(f->date("errdate"), Date::fromYmd(2025, 3, 7));
    EXPECT_EQ(f->text("errtime"), "09:05:03");
}

TEST_F(Traps, ErrtrapaBoxByCode) {
    struct Case {
        int code;
        std::string text;
    };
    // Each code is paired with its whole box. Codes 1 and 202 share one text, and 13 gets the
    // general one.
    const Case cases[] = {
        {1002, "Device is not ready"},
        {1105, "Error writing record \n\nPossible reasons:\n\n"
               "1. Make sure the files in the Cofferly folder are NOT Read Only\n\n"
               "2. To update files on a CD drive you must use a Rewritable drive"},
        {1943, "Member <name> does not evaluate to an object"},
        {111, "Critical Error:\n\nYou cannot change the files on this media e.g. CD"},
        {1, kMissingFileBox},
        {202, kMissingFileBox},
        {13, kSystemErrorBox},
    };
    makeTable(t.startupFolder(), "errfile");
    // The missing-file box names BS426 in its own text, whatever program the
    // folder-configuration setting names for errtrap's box.
    t.session.vars.set("foldercfgprog", Value("BS999"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        t.dialogs.expect(c.text, kExclamation, "Warning");
        // A direct call returns Quit and throws nothing, so the loop can go on to the next code in
        // the same session.
        EXPECT_EQ(errtrapa(t.session, report(c.code)), TrapOutcome::Quit);
    }
    // Each call adds a record of its own: seven cases, seven records.
    EXPECT_EQ(errfileCount(), std::size(cases));
}

TEST_F(Traps, ErrfileThatCannotBeOpenedStillReportsAndQuits) {
    // No errfile in the start-up folder at all.
    t.dialogs.expect(kSystemErrorBox, kExclamation, "Warning");
    EXPECT_EQ(errtrapa(t.session, report(5)), TrapOutcome::Quit);
    // Failing to log must not create the missing table as a side effect.
    EXPECT_FALSE(std::filesystem::exists(t.startupFolder() + "errfile.dbf"));
    EXPECT_TRUE(t.session.tables.aliases().empty());

    // errtrap goes on to its second box and back to the top.
    t.dialogs.expectAny();
    // Boxes are scripted in the order they appear: the report box, whatever its text, and then
    // this one.
    t.dialogs.expect("SYSTEM ERROR. See Error File for details", kExclamation, "Warning");
    EXPECT_EQ(errtrap(t.session, report(5)), TrapOutcome::BackToTop);
}

TEST_F(Traps, ErrtrapReportsLogsReportsAgainAndGoesBackToTop) {
    makeTable(t.startupFolder(), "errfile");
    openSomeTable();
    t.session.vars.set("filename", Value("CAPTIONS"));
    t.session.vars.set("foldercfgprog", Value("BS999"));
    installErrtrap(t.session, "BS403");
    // Laid out like menuertrap's box, but with another opening.
    t.dialogs.expect("Error occurred. Error using CAPTIONS file\n\n"
                     "USE captions SHARED\n\n"
                     "File 'captions.dbf' does not exist.\n\n"
                     "\nFile does not exist\nError Number          1",
                     kExclamation, "Warning");
    // BS999 comes from the foldercfgprog variable set above.
    t.dialogs.expect("File does not exist on this Drive or in this Directory\n\n"
                     "If attempting to read from CD check if correct CD has been inserted\n"
                     "Otherwise, check your directory configuration using Program BS999",
                     kExclamation, "Warning");
    bool after = false;
    // BackToTop leaves guard as an exception and ends at eventEntry. The rest of the event is
    // skipped, so `after` stays false, and the test itself carries on.
    eventEntry(t.session, "cmdrun.click", [&] {
        guard(t.session, "USE captions SHARED", "bs403s01.init",
              [] { throw Failure(1, "File 'captions.dbf' does not exist."); });
        after = true;
    });
    EXPECT_FALSE(after);
    EXPECT_TRUE(t.session.vars.logical("errtrapped"));
    EXPECT_TRUE(t.session.tables.aliases().empty());
    auto f = readTable(t.startupFolder() + "errfile.dbf");
    // Two boxes, yet only one record.
    ASSERT_EQ(f->recCount(), 1u);
    f->go(1);
    EXPECT_EQ(f->trimmed("progname"), "BS403");
}

TEST_F(Traps, ErrtrapSecondBoxByCode) {
    struct Case {
        int code;
        std::string text;
    };
    // foldercfgprog is not set in this test, and the text for code 1 then names BS426. Code 1705
    // gets the general text here, although errtrapa has a box of its own for it.
    const Case cases[] = {
        {1002, "Device is not ready\n\nCheck if CD has been inserted in the correct drive"},
        {1105,
         "Error writing record \n\nTo update files on a CD drive you must use a Rewritable drive"},
        {111, "Critical Error:\n\nYou cannot change the files on this media e.g. CD"},
        {1, "File does not exist on this Drive or in this Directory\n\n"
            "If attempting to read from CD check if correct CD has been inserted\n"
            "Otherwise, check your directory configuration using Program BS426"},
        {1705, "SYSTEM ERROR. See Error File for details"},
    };
    makeTable(t.startupFolder(), "errfile");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Accepts the report box with any text, as only the second box depends on the table above.
        t.dialogs.expectAny();
        t.dialogs.expect(c.text, kExclamation, "Warning");
        EXPECT_EQ(errtrap(t.session, report(c.code)), TrapOutcome::BackToTop);
    }
}

TEST_F(Traps, RecordsAreWrittenBeforeOrAfterTheBoxesAsEachHandlerDoes) {
    makeTable(t.startupFolder(), "errfile");
    std::vector<std::uint32_t> recordsAtBox;
    // Runs while a box is being shown, so each entry tells how many records were already in the
    // file at that moment.
    t.dialogs.onShow = [&](const auto&) { recordsAtBox.push_back(errfileCount()); };

    // errtrapa: the record first, then its one box.
    t.dialogs.expectAny();
    errtrapa(t.session, report(5));
    EXPECT_EQ(recordsAtBox, (std::vector<std::uint32_t>{1}));

    // errtrap: the report box, the record, then the box by code.
    recordsAtBox.clear();
    t.dialogs.expectAny().expectAny();
    errtrap(t.session, report(5));
    // The 1 is the record left by errtrapa above. The report box still sees only that one, and the
    // second box sees 2, so errtrap writes between its boxes.
    EXPECT_EQ(recordsAtBox, (std::vector<std::uint32_t>{1, 2}));

    // Errorhand: the errlog record, then the notice.
    const std::string common = t.makeFolder("common");
    makeTable(common, "errlog");
    // Errorhand finds errlog through this variable, not in the start-up folder.
    t.session.vars.set("comonpath", Value(common));
    // A value the log cannot reach here, so the test fails if the notice is never shown.
    std::uint32_t logAtNotice = 99;
    // Replaces the earlier hook, which counted errfile records.
    t.dialogs.onShow = [&](const auto&) {
        logAtNotice = readTable(common + "errlog.dbf")->recCount();
    };
    t.dialogs.expectNotice("SYSTEM ERROR");
    ErrorhandReport r;
    r.errorno = 12;
    Errorhand(t.session, r);
    EXPECT_EQ(logAtNotice, 1u);
}

TEST_F(Traps, ErrtrapbIsSilentAndLeavesTheExplanation) {
    installErrtrapb(t.session, "BS403");
    // Cleared after the installation, so only the failure itself can raise it.
    t.session.vars.set("errtrapped", Value(false));
    EXPECT_FALSE(guard(t.session, "SET ORDER TO x", "p",
                       [] { throw Failure(26, "Table has no index order set."); }));
    EXPECT_TRUE(t.session.vars.logical("errtrapped"));
    EXPECT_EQ(t.session.vars.text("ermesag"), "Table is not ordered (cdx is missing)");

    errtrapb(t.session, report(9999));
    // Without an explanation ermesag holds the padded number alone, replacing the text left by
    // code 26.
    EXPECT_EQ(t.session.vars.text("ermesag"), "Error Number       9999");
    EXPECT_TRUE(t.dialogs.shown().empty());
}

TEST_F(Traps, ErrtrapUNCAndEtrapIgnoreEveryFailure) {
    // Both installers must keep the same signature, or the list has no common type and the loop
    // does not compile.
    for (auto install : {installErrtrapUNC, installEtrap}) {
        install(t.session);
        // Other handlers give these codes boxes of their own, so silence here belongs to the two
        // handlers under test.
        for (int code : {1, 1943, 1705})
            EXPECT_FALSE(guard(t.session, "x", "p", [code] { throw Failure(code, "m"); }));
    }
    EXPECT_TRUE(t.dialogs.shown().empty());
}

TEST_F(Traps, ErrcatcherMissingModuleNamesItTwice) {
    // The module name given here, not the failed file in the message, is what the box is expected
    // to repeat.
    installErrcatcher(t.session, "BS421.exe");
    t.dialogs.expect("Program BS421.exe not found\n\n"
                     "Click on the Cofferly on the Web option on the Help menu\n"
                     "Use the link to visit the Cofferly web site. On the web site,\n"
                     "navigate to Program Updates and download program: BS421.exe",
                     kExclamation, "Warning");
    bool after = false;
    guard(t.session, "DO BS421.exe", "doprogramfrommenu",
          [] { throw Failure(1, "File 'BS421.exe' does not exist."); });
    after = true;
    EXPECT_TRUE(after);
}

TEST_F(Traps, ErrcatcherOtherCodeQuotesTheNumberUnpaddedAndTheContact) {
    t.dialogs.expect("Unexpected Error starting BS421.exe\n\n"
                     "Please report problem and following error number to Wendleworks support\n"
                     "Error No: 1705",
                     kExclamation, "Warning");
    // Takes the number and module name directly, not a FailureReport.
    EXPECT_EQ(errcatcher(t.session, 1705, "BS421.exe"), TrapOutcome::Resume);

    t.session.vars.set("supportcontact", Value("help desk"));
    // Checks only the end of the text, where the contact and the number stand.
    t.dialogs.expectContaining("number to help desk\nError No: 7");
    errcatcher(t.session, 7, "XH217.exe");

    // A blank or non-text setting quotes the maker's contact, never nothing.
    for (const Value& v : {Value("   "), Value(3)}) {
        t.session.vars.set("supportcontact", v);
        t.dialogs.expectContaining("number to Wendleworks support\nError No: 8");
        errcatcher(t.session, 8, "XH217.exe");
    }
}

TEST_F(Traps, ErrorhandLogsToErrlogAndStopsTheProgram) {
    const std::string common = t.makeFolder("common");
    makeTable(common, "errlog");
    openSomeTable();
    t.session.vars.set("comonpath", Value(common));
    // Ends up in the usercode column of the log record.
    t.session.vars.set("puusercd", Value(3));
    t.clock.set(Date::fromYmd(2024, 2, 29), 23, 59, 58);
    installErrorhand(t.session, "BS430");
    t.dialogs.expectNotice("SYSTEM ERROR");
    // The long string is the procedure name. It goes to ercode and is cut to 200 characters, while
    // the statement text goes to snippet.
    EXPECT_THROW(guard(t.session, "REPLACE amount WITH 1", std::string(250, 'p'),
                       [] { throw Failure(12, "Variable 'X' is not found."); }),
                 QuitSignal);
    // The notice waits for a key or a click.
    EXPECT_EQ(t.dialogs.last().kind, testing::ScriptedDialogs::Kind::Notice);
    // Errorhand also removes the trap, so both the name and the handler are empty afterwards.
    EXPECT_TRUE(t.session.trap.name.empty());
    EXPECT_FALSE(t.session.trap.handler);
    EXPECT_TRUE(t.session.tables.aliases().empty());

    auto log = readTable(common + "errlog.dbf");
    ASSERT_EQ(log->recCount(), 1u);
    log->go(1);
    EXPECT_EQ(log->trimmed("erprog"), "BS430");
    EXPECT_EQ(log->trimmed("snippet"), "REPLACE amount WITH 1");
    EXPECT_EQ(log->trimmed("ercode"), std::string(200, 'p'));
    EXPECT_EQ(log->trimmed("ermess"), "Variable 'X' is not found.");
    EXPECT_EQ(log->number("errorno"), Decimal::fromInt(12));
    EXPECT_EQ(log->number("usercode"), Decimal::fromInt(3));
    EXPECT_EQ(log->date("xdate"), Date::fromYmd(2024, 2, 29));
    EXPECT_EQ(log->text("xtime"), "23:59:58");
}

TEST_F(Traps, ErrorhandFilesInUseShowsSystemInUseAndLogsNothing) {
    const std::string common = t.makeFolder("common");
    // Created so that the zero count below means no record was written, not that the table was
    // missing.
    makeTable(common, "errlog");
    t.session.vars.set("comonpath", Value(common));
    t.dialogs.expectNotice("System In Use");
    ErrorhandReport r;
    r.errorno = 1705;
    // Code 1705 changes the notice and skips the log, but the program still has to quit.
    EXPECT_EQ(Errorhand(t.session, r), TrapOutcome::Quit);
    EXPECT_EQ(t.dialogs.last().kind, testing::ScriptedDialogs::Kind::Notice);
    EXPECT_EQ(readTable(common + "errlog.dbf")->recCount(), 0u);
}

} // namespace
} // namespace cofferly::runtime
