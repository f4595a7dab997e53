// cofferly-overview prints what the overview classes compute for the same
// data folder, and reports message boxes on standard error.

#include "OverviewData.h"

#include "foundation/TableDictionary.h"
#include "home/model/AccountOverview.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QProcess>
#include <QStringList>

#include <sstream>

namespace cofferly::testing {
namespace {

// The same day as the "2026-06-15" passed to the tool with --today. The expected lists are
// computed in this process against this date, so the two must change together.
const Date kToday = ymd(2026, 6, 15);
// Test data is dated relative to kToday: day(20) is 5 July 2026 and day(-30) is 16 May 2026.
Date day(int offset) {
    return kToday.addDays(offset);
}

struct ToolRun {
    // Stays -1 when the tool does not start or does not finish in time, so such a run fails a
    // check for 0, 1 or 2 alike.
    int exitCode = -1;
    std::vector<std::string> lines;
    std::string err;
};

// Runs the built tool as a separate process and waits up to 60 seconds. It shares nothing with the
// test but the files on disk, so whatever it should see must be flushed before this call.
ToolRun runTool(const std::vector<std::string>& args) {
    QProcess p;
    QStringList list;
    for (const auto& a : args)
        list << QString::fromStdString(a);
    p.start(QStringLiteral(COFFERLY_BINARY_DIR "/bin/cofferly-overview"), list);
    ToolRun run;
    if (!p.waitForFinished(60000))
        return run;
    run.exitCode = p.exitCode();
    // getline drops the line ends, and the newline after the last line adds no empty entry. The
    // result can therefore be compared directly with the texts of the view's list.
    std::istringstream out(p.readAllStandardOutput().toStdString());
    for (std::string line; std::getline(out, line);)
        run.lines.push_back(line);
    run.err = p.readAllStandardError().toStdString();
    return run;
}

// One choice of settings stated twice: args as the command line gives it, the other fields as
// expected() sets it on the view. Nothing ties the two together, so a new case must fill in both.
// The defaults describe a run that names no view, type, currency, group, horizon or shift.
struct ToolCase {
    const char* name;
    std::vector<std::string> args;
    std::string view = "FORECAST";
    std::string type = "ALL";
    // A row in a list, not a code: the case for GBP uses row 3, and the case for group 10 uses
    // group row 2.
    int currencyRow = 1;
    int groupRow = 1;
    bool hide = false;
    // Also a row and not a number of days: row 3 is paired with "--horizon 31", row 1 with no
    // --horizon at all.
    int horizonRow = 1;
    int shift = 0;
};

// Four accounts, each there for a different outcome in the lists. The tests below rely on the
// exact amounts and dates, so a change here moves their expected lines.
class ToolData : public ::testing::Test {
protected:
    void SetUp() override {
        t.clock.set(kToday);
        data.currency("EUR", "Euro");
        data.currency("GBP", "Pound sterling");
        auto bank = [&](int no, const char* desc, const char* code, const char* type, bool active,
                        const char* limit) {
            BankSpec s;
            s.bankno = no;
            s.desc = desc;
            s.moneycode = code;
            s.acctype = type;
            s.active = active;
            s.ovrdrftlmt = limit;
            data.bank(s);
        };
        bank(1, "Household", "GBP", "CURR", true, "500");
        bank(2, "Travel card", "EUR", "CREDIT", true, "0");
        // The one inactive account. It gives --hide-inactive something to leave out.
        bank(3, "Old savings", "GBP", "SAVINGS", false, "0");
        bank(4, "Cash tin", "GBP", "CASH", true, "0");
        data.statement(1, 1, "1000", true, day(-60));
        data.statement(1, 2, "1200", true, day(-30));
        // 1200 less the 300 debit on statement 2 gives this opening balance of 900. The open
        // statement then falls to 649.50 on day -2 and to -50.50 on day 2, which is still within
        // the 500 limit.
        data.statement(1, 3, "900", false);
        data.trans(1, 2, day(-40), 'D', "300");
        data.trans(1, 3, day(-2), 'D', "250.50");
        data.trans(1, 3, day(2), 'D', "700");
        // Takes -50.50 to -650.50, past the limit of 500, on 5 July. This is the "-650.50 on Sun
        // 07/05/26" of the protection test. The credit five days later lifts the balance again,
        // but the problem view names the first breach.
        data.trans(1, 999997, day(20), 'D', "600");
        data.trans(1, 999997, day(25), 'C', "2000");
        // Already below zero with a limit of 0, so the first problem of this account falls on
        // today itself, at -20.00.
        data.statement(2, 1, "-20", false);
        data.trans(2, 1, day(1), 'D', "35.10");
        data.statement(3, 1, "5000", false);
        data.statement(4, 1, "60", false);
        // Leaves one penny, 60 - 59.99 = 0.01, so the account comes close to a problem but is
        // listed as OK.
        data.trans(4, 1, day(3), 'D', "59.99");
        data.group(10, "Everyday");
        data.member(10, 1);
        data.member(10, 4);
        // The tool reads these tables from the folder in its own process, so they are written out
        // before a test starts it.
        for (const char* name : {"banks", "bankstat", "trans", "currency", "bankgrps", "mybkgrps"})
            data.table(name).flush();
    }

    // Computes the same list in this process, straight from the overview class. The hide and
    // horizon settings go in before start(); type, currency, group and shift follow it, and the
    // list is filled last, when they are in place.
    std::vector<std::string> expected(const ToolCase& c) {
        home::AccountOverview v(t.session);
        v.hideInactive = c.hide;
        v.horizonRow = c.horizonRow;
        v.start();
        v.AccTypeMode = c.type;
        v.setAccTYPColors();
        v.currencyRow = c.currencyRow;
        v.groupRow = c.groupRow;
        // One call for each press: a shift of -2 becomes two calls with -1.
        for (int i = 0; i < std::abs(c.shift); ++i)
            v.moveForecast(c.shift < 0 ? -1 : 1);
        if (c.view == "FORECAST")
            v.fillBKS();
        else
            v.chooseView(c.view);
        return v.listTexts();
    }

    // Must be declared before data, which is built on it; members are initialised in this order
    // and destroyed in the reverse one.
    TestSession t;
    OverviewData data{t};
};

// ToolData already derives from ::testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class Tool : public ToolData, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(Tool, PrintsTheListLines) {
    const ToolCase& c = GetParam();
    std::vector<std::string> args = {"--data", t.dataFolder(), "--today", "2026-06-15"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolRun run = runTool(args);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Message boxes go to standard error, so an empty text also shows that none was raised.
    EXPECT_EQ(run.err, "");
    const std::vector<std::string> want = expected(c);
    EXPECT_EQ(run.lines, want);
    // Without this, two lists that are both empty would pass as equal.
    EXPECT_GE(want.size(), 2u); // the header and at least one line
}

// The values after args are positional: view, type, currencyRow, groupRow, hide, horizonRow,
// shift. To set a late one, those before it must be repeated, so ShiftedForecast spells out its
// defaults to reach the final 6.
INSTANTIATE_TEST_SUITE_P(
    Views, Tool,
    ::testing::Values(
        ToolCase{"Forecast", {"--view", "forecast"}},
        ToolCase{"DetailsHideInactive",
                 {"--view", "details", "--hide-inactive"},
                 "DETS",
                 "ALL",
                 1,
                 1,
                 true},
        ToolCase{"ProblemsMonth",
                 {"--view", "problems", "--horizon", "31"},
                 "PROBLEMS",
                 "ALL",
                 1,
                 1,
                 false,
                 3},
        ToolCase{"ProblemsWeek", {"--view", "problems"}, "PROBLEMS"},
        ToolCase{"ShiftedForecast", {"--shift", "6"}, "FORECAST", "ALL", 1, 1, false, 1, 6},
        ToolCase{"ShiftedBackDetails",
                 {"--shift", "-2", "--view", "details"},
                 "DETS",
                 "ALL",
                 1,
                 1,
                 false,
                 1,
                 -2},
        ToolCase{"CurrencyGbp", {"--currency", "GBP"}, "FORECAST", "ALL", 3},
        ToolCase{"GroupAndType",
                 {"--group", "10", "--type", "CASH", "--view", "details"},
                 "DETS",
                 "CASH",
                 1,
                 2}),
    [](const auto& tc) { return std::string(tc.param.name); });

// In order: no arguments, an option without its value, an unknown view, a horizon that is not
// offered (31 is, 30 is not), a day missing from the calendar and an unknown option. The first
// element names its type so that the type of the whole list can be deduced.
TEST(ToolErrors, BadCommandLines) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{},
                                                 {"--data"},
                                                 {"--data", "/tmp", "--view", "graph"},
                                                 {"--data", "/tmp", "--horizon", "30"},
                                                 {"--data", "/tmp", "--today", "2026-02-30"},
                                                 {"--data", "/tmp", "--frobnicate"}}) {
        const ToolRun run = runTool(args);
        // The last argument labels a failure. back() must not be called on the empty vector, hence
        // the test.
        EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "" : args.back());
        EXPECT_NE(run.err.find("usage: cofferly-overview"), std::string::npos);
    }
    // Folders that do not exist, protection without a user and presses past
    // the bound are bad command lines too.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--data", "/nonexistent-folder-h6", "--today", "2026-06-15"},
          {"--data", "/tmp", "--startup", "/nonexistent-folder-h6"},
          {"--data", "/tmp", "--pwon"},
          {"--data", "/tmp", "--shift", "100001"},
          {"--data", "/tmp", "--shift", "-100001"}}) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.exitCode, 2) << args.back() << run.err;
        EXPECT_NE(run.err.find("usage: cofferly-overview"), std::string::npos);
    }
    // The exit code and usage text are the same for these mistakes, so the specific message is
    // checked as well.
    EXPECT_NE(runTool({"--data", "/nonexistent-folder-h6"}).err.find("does not exist"),
              std::string::npos);
    EXPECT_NE(runTool({"--data", "/tmp", "--pwon"}).err.find("--pwon needs --dbuser N"),
              std::string::npos);
    // A data folder without the tables is a failure to read, exit 1.
    const testing::TempFolder folder;
    // The folder exists, so the command line itself is accepted and the failure comes later, when
    // the tables are read. That is what separates exit 1 from exit 2 here.
    const ToolRun empty = runTool({"--data", folder.path().string(), "--today", "2026-06-15"});
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_NE(empty.err.find("error 1:"), std::string::npos) << empty.err;
}

class ToolMessages : public ToolData {};

TEST_F(ToolMessages, LimitBoxGoesToStandardError) {
    BankSpec s;
    s.bankno = 9;
    s.desc = "Huge";
    data.bank(s);
    data.statement(9, 1, "0", false);
    // Eleven credits of 999,999,999.99 add up to 10,999,999,999.89, above the 9,999,999,999 named
    // in the box.
    for (int i = 0; i < 11; ++i)
        data.trans(9, 1, day(0), 'C', "999999999.99");
    data.table("banks").flush();
    data.table("bankstat").flush();
    data.table("trans").flush();
    const ToolRun run = runTool({"--data", t.dataFolder(), "--today", "2026-06-15"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The box comes out as a single line: its line breaks are printed as a backslash and an n, and
    // the description is padded to 40 characters, "Huge" plus 36 spaces. The exit code stays 0.
    EXPECT_EQ(run.err, "BOX 32|Warning|Account: Huge" + std::string(36, ' ') +
                           "\\n\\nBalance1 is greater than 9,999,999,999\\n\\n"
                           "Cofferly will omit totals for this account\n");
}

// The start-up folder's parametr gives the date format and the edition;
// protection on lists only what the signed-in user may read.
TEST_F(ToolData, StartupSettingsAndProtection) {
    auto parametr = TableDictionary::standard().createTable(t.startupFolder(), "parametr");
    parametr->appendFrom({{"datefmt", std::string("AMERICAN")}, {"sysissue", std::string("CY")}});
    parametr->flush();
    // Lets go of the test's own handle before the tool opens the table.
    parametr.reset();
    data.right(2, 7, false, true, true, true); // user 7 may not see the travel card
    data.table("wsecuser").flush();

    const ToolRun run =
        runTool({"--data", t.dataFolder(), "--startup", t.startupFolder(), "--today", "2026-06-15",
                 "--view", "problems", "--horizon", "31", "--pwon", "--dbuser", "7"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Lines are ordered by description, not by account number, and the AMERICAN format puts the
    // month first. The travel card is absent because user 7 has no right to see it.
    EXPECT_EQ(run.lines, (std::vector<std::string>{
                             " Account Description    First Potential Problem",
                             " Cash tin               OK",
                             " Household                 -650.50 on Sun 07/05/26",
                             " Old savings            OK",
                         }));
    // Without --pwon the rights record has no effect: the header and four accounts make five
    // lines, with the travel card last. The date format now comes from the command line.
    const ToolRun everyone = runTool({"--data", t.dataFolder(), "--today", "2026-06-15", "--view",
                                      "problems", "--datefmt", "german", "--edition", "CY"});
    ASSERT_EQ(everyone.exitCode, 0) << everyone.err;
    ASSERT_EQ(everyone.lines.size(), 5u);
    EXPECT_EQ(everyone.lines[4], " Travel card                -20.00 on Mon 15.06.26");
}

// A rights record that another program appended without updating the index
// still hides the account from the user it restricts.
TEST_F(ToolData, RightsRecordMissingFromTheIndexStillCounts) {
    // Makes sure the index file is on disk before it is copied.
    data.table("wsecuser").flush();
    const std::string index = t.dataFolder() + "wsecuser.cdx";
    auto bytes = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = bytes(index);
    data.right(2, 7, false, true, true, true); // user 7 may not see the travel card
    data.table("wsecuser").flush();
    // Puts the earlier index back over the one updated by the append. The table now holds a rights
    // record its index does not know, so a lookup through the index alone would miss it.
    std::ofstream(index, std::ios::binary | std::ios::trunc)
        .write(before.data(), static_cast<std::streamsize>(before.size()));

    const ToolRun run = runTool({"--data", t.dataFolder(), "--today", "2026-06-15", "--view",
                                 "problems", "--pwon", "--dbuser", "7"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (const std::string& line : run.lines)
        EXPECT_EQ(line.find("Travel card"), std::string::npos) << line;
    // The header and the three accounts user 7 may see, so hiding one has not dropped another.
    EXPECT_EQ(run.lines.size(), 4u);
}

} // namespace
} // namespace cofferly::testing
