// The balance calculation: the walk back over statements, one-statement
// mode, 999997, the day totals and the shortfall scan.

#include "OverviewData.h"

#include "foundation/TableDictionary.h"
#include "home/model/BalanceCalculator.h"
#include "platform/Dialogs.h"
#include "tablestore/Table.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <utility>

namespace cofferly::testing {
namespace {

using home::BalanceCalculator;
using home::BalanceResult;

// The shortfall scan reports nothing earlier than today, so the cases need a fixed today. The
// fixture sets the clock to this day, and the other dates are offsets from it.
const Date kToday = ymd(2026, 6, 15); // a Monday
Date day(int offset) {
    return kToday.addDays(offset);
}

// The date is the day of reconciliation and may be empty. It counts for a statement that is
// complete; for an open one it does not make a starting point.
struct Stmt {
    int no;
    std::string opening;
    bool complete;
    Date dt;
};
// Type C adds the amount, D takes it away, and other letters such as X are ignored. Statement
// number 999997 holds transactions not yet filed on a statement; they count by date like the rest.
struct Tx {
    int statno;
    Date effdt;
    char type;
    std::string amount;
};

class CalcTest : public ::testing::Test {
protected:
    void SetUp() override { t.clock.set(kToday); }

    // The account is written first, then its statements and transactions. Selecting the account
    // comes last, because calcbalance works on the selected account. The overdraft limit is a
    // positive number: "500" allows a balance down to -500.
    void build(const std::vector<Stmt>& stmts, const std::vector<Tx>& txs,
               const std::string& limit = "0") {
        BankSpec spec;
        spec.ovrdrftlmt = limit;
        data.bank(spec);
        for (const Stmt& s : stmts)
            data.statement(1, s.no, s.opening, s.complete, s.dt);
        for (const Tx& x : txs)
            data.trans(1, x.statno, x.effdt, x.type, x.amount);
        data.selectBank(1);
    }

    // The session comes first because the other two members are built from it, and C++ constructs
    // members in the order of declaration.
    TestSession t;
    OverviewData data{t};
    BalanceCalculator calc{t.session};
};

// One history of an account, with the balance expected at the end of the target date. Transactions
// dated on the target day itself are included.
struct WalkCase {
    const char* name;
    std::vector<Stmt> stmts;
    std::vector<Tx> txs;
    Date target;
    std::string expected;
};

// The calculation goes back from the last statement to find a reconciled one dated before the
// target, and starts from the opening amount of the statement after it. If the one before the last
// is open, undated or dated before 1950, it adds up from the first statement instead.
class WalkBack : public CalcTest, public ::testing::WithParamInterface<WalkCase> {};

// Without the shortfall scan, the second argument being false, the balance on the target date is
// the result that counts.
TEST_P(WalkBack, Balance) {
    const WalkCase& c = GetParam();
    build(c.stmts, c.txs);
    const BalanceResult r = calc.calcbalance(c.target, false);
    EXPECT_EQ(r.dateBalance, dec(c.expected)) << r.dateBalance.toString(2);
}

// An empty date. It stands for a statement that was not reconciled and, in the shortfall cases,
// for no day found.
const Date kNoDate;

// AnchorBeforeTarget starts from statement 5: 500 - 20 + 7 = 487; the 50 on statement 4 is already
// part of the 500, and the rows of days 1 and 3 come too late. OneStatementMode gives 200 + 10 -
// 30 = 180. ReconciledAfterTargetWalksOn starts from statement 3: 300 + 25 + 3 = 328. For the 1950
// edge, a date in 1949 gives 50 + 1 + 2 + 4 = 57 from the first statement, while 1 January 1950 is
// accepted and gives 80 + 4 = 84.
INSTANTIATE_TEST_SUITE_P(
    Cases, WalkBack,
    ::testing::Values(
        WalkCase{"NewAccountOpeningBalanceToday", {{1, "100", false, kNoDate}}, {}, day(0), "100"},
        WalkCase{
            "NewAccountOpeningBalanceInThePast", {{1, "100", false, kNoDate}}, {}, day(-30), "100"},
        WalkCase{"NoStatementsIsZero", {}, {{1, day(-1), 'C', "5"}}, day(0), "0"},
        // Statement 4 reconciled ten days ago: statement 5 and 999997 up to today.
        WalkCase{"AnchorBeforeTarget",
                 {{1, "0", true, day(-100)},
                  {2, "100", true, day(-70)},
                  {3, "200", true, day(-40)},
                  {4, "400", true, day(-10)},
                  {5, "500", false, kNoDate}},
                 {{4, day(-12), 'C', "50"},
                  {5, day(-5), 'D', "20"},
                  {5, day(3), 'C', "1000"},
                  {999997, day(-1), 'C', "7"},
                  {999997, day(1), 'C', "9"}},
                 day(0),
                 "487"},
        // Reconciled on the target date: its own closing position, later-dated rows included,
        // the next statement's earlier-dated rows not.
        WalkCase{"OneStatementMode",
                 {{1, "0", true, day(-40)}, {2, "200", true, day(0)}, {3, "999", false, kNoDate}},
                 {{2, day(-3), 'C', "10"},
                  {2, day(5), 'D', "30"},
                  {3, day(-1), 'C', "1000"},
                  {999997, day(-2), 'C', "1"}},
                 day(0),
                 "180"},
        // Reconciled after the target: held, and the walk goes on to statement 2.
        WalkCase{"ReconciledAfterTargetWalksOn",
                 {{1, "0", true, day(-60)},
                  {2, "100", true, day(-30)},
                  {3, "300", true, day(5)},
                  {4, "400", false, kNoDate}},
                 {{2, day(-35), 'C', "5"},
                  {3, day(1), 'D', "50"},
                  {3, day(-2), 'C', "25"},
                  {4, day(-1), 'C', "3"}},
                 day(0),
                 "328"},
        WalkCase{"UnreconciledBeforeLastSumsFromFirst",
                 {{1, "1000", true, day(-60)},
                  {2, "5000", false, day(-30)},
                  {3, "9000", false, kNoDate}},
                 {{1, day(-50), 'C', "10"}, {2, day(-20), 'D', "5"}, {3, day(2), 'C', "100"}},
                 day(0),
                 "1005"},
        WalkCase{"ReconciledUndatedSumsFromFirst",
                 {{1, "50", true, day(-60)}, {2, "70", true, kNoDate}, {3, "80", false, kNoDate}},
                 {{1, day(-40), 'C', "1"}, {2, day(-20), 'C', "2"}, {3, day(-1), 'C', "4"}},
                 day(0),
                 "57"},
        WalkCase{"ReconciledIn1949SumsFromFirst",
                 {{1, "50", true, day(-60)},
                  {2, "70", true, ymd(1949, 12, 31)},
                  {3, "80", false, kNoDate}},
                 {{1, day(-40), 'C', "1"}, {2, day(-20), 'C', "2"}, {3, day(-1), 'C', "4"}},
                 day(0),
                 "57"},
        WalkCase{"ReconciledIn1950Anchors",
                 {{1, "50", true, day(-60)},
                  {2, "70", true, ymd(1950, 1, 1)},
                  {3, "80", false, kNoDate}},
                 {{1, day(-40), 'C', "1"}, {2, day(-20), 'C', "2"}, {3, day(-1), 'C', "4"}},
                 day(0),
                 "84"},
        // Every statement reconciled after the target: the walk passes the first statement.
        WalkCase{"WalkPastFirstStatement",
                 {{1, "10", true, day(10)}, {2, "20", true, day(20)}, {3, "30", false, kNoDate}},
                 {{1, day(-1), 'C', "1"}, {2, day(-1), 'C', "2"}, {3, day(1), 'C', "4"}},
                 day(0),
                 "13"},
        WalkCase{"UnfiledTransactionsCount",
                 {{1, "0", false, kNoDate}},
                 {{999997, day(-1), 'C', "5"}, {1, day(-2), 'D', "1"}, {1, day(-2), 'X', "100"}},
                 day(0),
                 "4"},
        WalkCase{"RowsBelowTheFirstStatementIgnored",
                 {{2, "10", false, kNoDate}},
                 {{1, day(-1), 'C', "100"}, {2, day(-1), 'C', "1"}},
                 day(0),
                 "11"},
        WalkCase{"TargetDayIncluded",
                 {{1, "0", false, kNoDate}},
                 {{1, day(0), 'C', "1.01"}, {1, day(1), 'C', "1000"}},
                 day(0),
                 "1.01"}),
    [](const auto& tc) { return std::string(tc.param.name); });

// In this mode the target date is the day the statement was reconciled, and the statement stands
// for itself. The row of statement 3 must therefore be absent from the day totals, although its
// date lies before the target.
TEST_F(CalcTest, OneStatementModeDayTotalsHoldOnlyItsOwnRows) {
    build({{1, "0", true, day(-40)}, {2, "200", true, day(0)}, {3, "0", false, kNoDate}},
          {{2, day(-3), 'C', "10"},
           {2, day(-3), 'D', "4"},
           {2, day(5), 'D', "30"},
           {3, day(-1), 'C', "1000"}});
    // The result is not used here. The call is made for the day totals that it leaves in
    // wfdailyBal.
    calc.calcbalance(day(0), false);
    auto& days = t.session.tables.table("wfdailyBal");
    std::vector<std::tuple<std::int64_t, Date, Decimal>> rows;
    for (days.goTop(); !days.eof(); days.skip())
        rows.emplace_back(days.number("statno").toInt(), days.date("bankdate"),
                          days.number("dayTotal"));
    using Row = std::tuple<std::int64_t, Date, Decimal>;
    // One row stands for a statement and a day, with its transactions netted: 10 - 4 = 6 on day
    // -3. The row of day 5 is kept although it is later than the target.
    EXPECT_EQ(rows, (std::vector<Row>{{2, day(-3), dec("6")}, {2, day(5), dec("-30")}}));
}

// Without statements there is nothing to scan, and firstnegBal holds initno. That differs from
// zero, which means that the scan ran and found no shortfall, so callers can tell the two apart.
TEST_F(CalcTest, NoStatementsLeavesShortfallNotWorkedOut) {
    build({}, {});
    const BalanceResult r = calc.calcbalance(day(7), true);
    EXPECT_EQ(r.dateBalance, Decimal());
    EXPECT_EQ(r.firstnegBal, t.session.vars.number("initno"));
    EXPECT_TRUE(r.firstnegdate.isEmpty());
}

// The expected shortfall is a balance and the day it was found. A balance of "0" goes with an
// empty date.
struct ScanCase {
    const char* name;
    std::vector<Stmt> stmts;
    std::vector<Tx> txs;
    std::string limit;
    Date target;
    std::string negBal; // "0" = no shortfall
    Date negDate;
};

class Shortfall : public CalcTest, public ::testing::WithParamInterface<ScanCase> {};

// The scan adds the day totals in order and reports the first balance below minus the limit, from
// today up to and including the target date. What happened earlier enters through the balance
// carried into today.
TEST_P(Shortfall, FirstDayBelowTheLimit) {
    const ScanCase& c = GetParam();
    build(c.stmts, c.txs, c.limit);
    const BalanceResult r = calc.calcbalance(c.target, true);
    EXPECT_EQ(r.firstnegBal, dec(c.negBal)) << r.firstnegBal.toString(2);
    EXPECT_EQ(r.firstnegdate, c.negDate) << r.firstnegdate.iso();
}

// With a limit of 500, a balance of -500 is still allowed and -500.01 is reported.
// TodaysCreditLiftsCarriedBalance carries -600 into today and adds 200, and -400 is within the
// limit; TodaysDebitOnCarriedShortfall gives -600 - 10 = -610. In StatementOrderBeforeDateOrder
// the row of statement 1 is taken before 999997, so day 5 is reported although a debit of day 2
// exists. DayTotalNotSingleRows nets to zero within its day, so the order of the two rows cannot
// cause a shortfall.
INSTANTIATE_TEST_SUITE_P(
    Cases, Shortfall,
    ::testing::Values(ScanCase{"OpeningBelowLimitNoTransactions",
                               {{1, "-600", false, kNoDate}},
                               {},
                               "500",
                               day(7),
                               "-600",
                               day(0)},
                      ScanCase{"OpeningBelowLimitOnlyLaterTransactions",
                               {{1, "-600", false, kNoDate}},
                               {{1, day(8), 'C', "1000"}},
                               "500",
                               day(7),
                               "-600",
                               day(0)},
                      // The same with a reconciled anchor: an account already below its limit today
                      // is a problem today, anchored or not.
                      ScanCase{"AnchoredOpeningBelowLimit",
                               {{1, "0", true, day(-10)}, {2, "-600", false, kNoDate}},
                               {},
                               "500",
                               day(7),
                               "-600",
                               day(0)},
                      ScanCase{"ExactlyAtLimitIsNoShortfall",
                               {{1, "0", false, kNoDate}},
                               {{1, day(2), 'D', "500"}},
                               "500",
                               day(7),
                               "0",
                               kNoDate},
                      ScanCase{"OneCentBelowLimit",
                               {{1, "0", false, kNoDate}},
                               {{1, day(2), 'D', "500.01"}},
                               "500",
                               day(7),
                               "-500.01",
                               day(2)},
                      ScanCase{"BelowOnlyBeforeToday",
                               {{1, "0", false, kNoDate}},
                               {{1, day(-5), 'D', "100"}, {1, day(-3), 'C', "100"}},
                               "0",
                               day(7),
                               "0",
                               kNoDate},
                      // Below since last week and still below today: reported today.
                      ScanCase{"StillBelowToday",
                               {{1, "0", false, kNoDate}},
                               {{1, day(-5), 'D', "100"}, {1, day(3), 'C', "500"}},
                               "0",
                               day(7),
                               "-100",
                               day(0)},
                      // Below since last week, but today's own rows decide today's balance.
                      ScanCase{"TodaysCreditLiftsCarriedBalance",
                               {{1, "0", false, kNoDate}},
                               {{1, day(-5), 'D', "600"}, {1, day(0), 'C', "200"}},
                               "500",
                               day(7),
                               "0",
                               kNoDate},
                      ScanCase{"TodaysDebitOnCarriedShortfall",
                               {{1, "0", false, kNoDate}},
                               {{1, day(-5), 'D', "600"}, {1, day(0), 'D', "10"}},
                               "500",
                               day(7),
                               "-610",
                               day(0)},
                      ScanCase{"TodayIsTested",
                               {{1, "0", false, kNoDate}},
                               {{1, day(-5), 'C', "100"}, {1, day(0), 'D', "150"}},
                               "0",
                               day(7),
                               "-50",
                               day(0)},
                      // A row after the target in the starting statement ends the scan, though an
                      // earlier debit of 999997 follows in statement order.
                      ScanCase{"LaterDatedRowEndsScan",
                               {{1, "0", false, kNoDate}},
                               {{1, day(8), 'C', "10"}, {999997, day(2), 'D', "50"}},
                               "0",
                               day(7),
                               "0",
                               kNoDate},
                      ScanCase{"StatementOrderBeforeDateOrder",
                               {{1, "0", false, kNoDate}},
                               {{1, day(5), 'D', "10"}, {999997, day(2), 'D', "10"}},
                               "0",
                               day(7),
                               "-10",
                               day(5)},
                      ScanCase{"DayTotalNotSingleRows",
                               {{1, "0", false, kNoDate}},
                               {{1, day(3), 'D', "100"}, {1, day(3), 'C', "100"}},
                               "0",
                               day(7),
                               "0",
                               kNoDate},
                      ScanCase{"OnTheHorizonDay",
                               {{1, "0", false, kNoDate}},
                               {{1, day(62), 'D', "1"}},
                               "0",
                               day(62),
                               "-1",
                               day(62)},
                      ScanCase{"DayAfterHorizon",
                               {{1, "0", false, kNoDate}},
                               {{1, day(63), 'D', "1"}},
                               "0",
                               day(62),
                               "0",
                               kNoDate}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(CalcTest, FirstStatementNotFoundIsReported) {
    // A statement index that lists only statements above 100 cannot find the
    // account's first statement though the last one is found.
    build({}, {});
    // The table must be closed before another file can be opened under the same name further down.
    t.session.tables.close("bankstat");
    const std::string folder = t.makeFolder("odd");
    const auto& def = TableDictionary::standard().require("bankstat");
    // The tags are copied from the standard definition and one filter is changed, so the rest of
    // the table is as the calculation expects it.
    std::vector<tablestore::TagDef> tags = def.tags;
    for (auto& tag : tags)
        if (tag.name == "BxSno")
            tag.forExpr = "statno > 100";
    // The returned handle is dropped at once, which releases the new file so that it can be opened
    // through the session.
    tablestore::createTable(folder + "bankstat.dbf", def.fields, tags).reset();
    t.session.tables.open(folder + "bankstat", "bankstat");
    // Both statement numbers are below 100, so the filtered index holds neither. The rows are
    // added after the new table is open, or they would not go into it.
    data.statement(1, 1, "50", true, day(-30));
    data.statement(1, 2, "60", false);
    data.selectBank(1);

    // The message shows both fields at their full width, so the expected text is filled up with
    // blanks to 40 and 20 characters.
    const std::string desc = std::string("Current") + std::string(40 - 7, ' ');
    const std::string accountno = std::string("12345678") + std::string(20 - 8, ' ');
    t.dialogs.expect("Problem processing :" + desc + " Account No: " + accountno +
                         "\n\nCannot find First Statement Number\n\n"
                         "Suggestion:\nEXCLUDE this Bank Account and try again",
                     platform::style::kQuestion, "Warning");
    const BalanceResult r = calc.calcbalance(day(0), true);
    // After the warning the result is the same as for an account without statements: a zero
    // balance, and initno for a shortfall that was not worked out.
    EXPECT_EQ(r.dateBalance, Decimal());
    EXPECT_EQ(r.firstnegBal, t.session.vars.number("initno"));
}

// Random statement histories: reconciled or not, undated, before 1950,
// dated around today; transactions on statements, below the first, above
// the last and on 999997, of every type, a few undated.
class RandomHistories : public CalcTest {
protected:
    // The accounts are numbered from 1 in the order they are added, so account number and record
    // number are the same. The tests rely on this when they pass record numbers and then select by
    // account number.
    static constexpr int kAccounts = 12;
    void SetUp() override {
        CalcTest::SetUp();
        // The fixed seed makes a failure repeatable with the same build. The histories can differ
        // between compilers and standard libraries, which is harmless because the tests compare
        // two ways of calculating and not fixed amounts.
        std::mt19937 rng(20261222);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        for (int b = 1; b <= kAccounts; ++b) {
            BankSpec spec;
            spec.bankno = b;
            spec.desc = "Acc " + std::to_string(b);
            spec.ovrdrftlmt = std::to_string(pick(0, 3) * 100);
            data.bank(spec);
            // Zero statements is possible, so accounts without any are among those compared.
            const int stmts = pick(0, 6);
            for (int s = 1; s <= stmts; ++s) {
                // Six equally likely kinds: 0 is undated, 1 is dated before 1950, 2 to 4 are
                // reconciled around today, and 5 has a date but is left open. The last statement
                // is open whatever its kind, because of s < stmts.
                const int kind = pick(0, 5);
                Date dt = kind == 0 ? Date() : kind == 1 ? ymd(1949, 1, 1) : day(pick(-40, 10));
                data.statement(b, s, std::to_string(pick(-500, 500)), s < stmts && kind != 5, dt);
            }
            // About one row in five goes to 999997. The others take a number from 0 to stmts + 1,
            // so some fall below the first statement and some above the last. The dates reach to
            // day 70, past the longest horizon of 62 days.
            for (int x = pick(0, 30); x > 0; --x)
                data.trans(b, pick(0, 4) == 0 ? 999997 : pick(0, stmts + 1), day(pick(-45, 70)),
                           "CDX"[pick(0, 2)], std::to_string(pick(1, 9999)) + ".25");
        }
        // Undated transactions, here and there, after the others.
        for (int b = 1; b <= kAccounts; b += 3)
            data.trans(b, 1 + b % 3, Date(), "CD"[b % 2], std::to_string(b * 101) + ".50");
    }
    // Lists the record numbers in ascending order, so the result for account b is found at index b
    // - 1.
    std::vector<std::uint32_t> recnos() const {
        std::vector<std::uint32_t> r;
        for (std::uint32_t i = 1; i <= kAccounts; ++i)
            r.push_back(i);
        return r;
    }
};

// Answering several dates in one pass gives what one calculation per date gives.
TEST_F(RandomHistories, OneAccountSeveralDates) {
    for (int b = 1; b <= kAccounts; ++b) {
        // The windows begin on days -12, -8 and so on up to 8. They lie before today, across it
        // and after it, and also around the dates of reconciliation, which end at day 10.
        for (int start = -12; start <= 8; start += 4) {
            const std::vector<Date> dates{day(start), day(start + 1), day(start + 2),
                                          day(start + 3)};
            // The account is selected again before each calculation, here and in the loop below,
            // so neither way depends on the table positions that the other left behind.
            data.selectBank(b);
            const std::vector<Decimal> batch = calc.balancesAt(dates);
            for (std::size_t i = 0; i < dates.size(); ++i) {
                data.selectBank(b);
                EXPECT_EQ(batch[i], calc.calcbalance(dates[i], false).dateBalance)
                    << "account " << b << " date " << dates[i].iso();
            }
        }
    }
}

// Every account at once, by index or by one pass in record order, with and
// without the shortfall scan, gives what one calculation per account gives.
TEST_F(RandomHistories, AllAccountsEitherPass) {
    for (auto pass : {BalanceCalculator::Pass::ByIndex, BalanceCalculator::Pass::ByScan}) {
        // Four dates, and five: more than the pass's buckets of an account hold.
        for (auto [start, count] : {std::pair{-6, 4}, std::pair{0, 4}, std::pair{5, 4},
                                    std::pair{-3, 5}, std::pair{2, 5}}) {
            std::vector<Date> dates;
            for (int k = 0; k < count; ++k)
                dates.push_back(day(start + k));
            std::vector<std::vector<BalanceResult>> all;
            calc.setPass(pass);
            // The callback is called once for an account, in the order asked for, with one result
            // for a date. The results are copied, because the vector arrives by reference and is
            // not kept by the test.
            calc.calculateAll(
                recnos(), dates, false,
                [&](std::size_t, const std::vector<BalanceResult>& r) { all.push_back(r); });
            ASSERT_EQ(all.size(), std::size_t(kAccounts));
            // The single calculations serve as the yardstick, so the forced pass is lifted before
            // they run.
            calc.setPass(BalanceCalculator::Pass::Auto);
            for (int b = 1; b <= kAccounts; ++b)
                for (std::size_t i = 0; i < dates.size(); ++i) {
                    data.selectBank(b);
                    EXPECT_EQ(all[b - 1][i].dateBalance,
                              calc.calcbalance(dates[i], false).dateBalance)
                        << "account " << b << " date " << dates[i].iso();
                }
        }
        // With the shortfall scan one target date is given, the horizon, so the first result of an
        // account is its only one. Balance, shortfall and day are compared separately, as a wrong
        // day can go with a right amount.
        for (int horizon : {7, 31, 62}) {
            const Date dates[] = {day(horizon)};
            std::vector<BalanceResult> all;
            calc.setPass(pass);
            calc.calculateAll(
                recnos(), dates, true,
                [&](std::size_t, const std::vector<BalanceResult>& r) { all.push_back(r[0]); });
            calc.setPass(BalanceCalculator::Pass::Auto);
            for (int b = 1; b <= kAccounts; ++b) {
                data.selectBank(b);
                const BalanceResult one = calc.calcbalance(dates[0], true);
                EXPECT_EQ(all[b - 1].dateBalance, one.dateBalance) << b;
                EXPECT_EQ(all[b - 1].firstnegBal, one.firstnegBal) << b;
                EXPECT_EQ(all[b - 1].firstnegdate, one.firstnegdate) << b;
            }
        }
    }
}

// The pass in record order keeps the shortfall scan's day totals reduced
// around today and the target date; a target before today or on it, or
// just after, must still give what one calculation per account gives.
TEST_F(RandomHistories, OnePassShortfallAroundToday) {
    // These targets lie on both sides of today. At -20 and -1 the range from today to the target
    // is empty, at 0 it is a single day, and at 1 and 3 it is a few days, where reducing the
    // totals at today and at the target comes close together.
    for (int horizon : {-20, -1, 0, 1, 3}) {
        const Date dates[] = {day(horizon)};
        std::vector<BalanceResult> all;
        calc.setPass(BalanceCalculator::Pass::ByScan);
        calc.calculateAll(
            recnos(), dates, true,
            [&](std::size_t, const std::vector<BalanceResult>& r) { all.push_back(r[0]); });
        calc.setPass(BalanceCalculator::Pass::Auto);
        ASSERT_EQ(all.size(), std::size_t(kAccounts));
        for (int b = 1; b <= kAccounts; ++b) {
            data.selectBank(b);
            const BalanceResult one = calc.calcbalance(dates[0], true);
            EXPECT_EQ(all[b - 1].dateBalance, one.dateBalance) << b << " at " << horizon;
            EXPECT_EQ(all[b - 1].firstnegBal, one.firstnegBal) << b << " at " << horizon;
            EXPECT_EQ(all[b - 1].firstnegdate, one.firstnegdate) << b << " at " << horizon;
        }
    }
}

// Only some accounts asked for (the others hidden as inactive, say), in an
// order of their own: the pass in record order leaves the others' rows out
// and gives each account asked for what one calculation for it gives; the
// day totals left behind are the last account's, whole.
TEST_F(RandomHistories, OnePassForSomeAccountsOnly) {
    using Row = std::tuple<std::int64_t, Date, Decimal>;
    // Reads the whole table of day totals as it stands, in table order, so two states can be
    // compared row by row.
    auto dayTotals = [&] {
        auto& days = t.session.tables.table("wfdailyBal");
        std::vector<Row> rows;
        for (days.goTop(); !days.eof(); days.skip())
            rows.emplace_back(days.number("statno").toInt(), days.date("bankdate"),
                              days.number("dayTotal"));
        return rows;
    };
    // The order is neither ascending nor descending and ends with 9, which is not the highest
    // number. A pass that left the totals of the account read last, and not of the one asked for
    // last, would be noticed.
    const std::vector<std::uint32_t> some{11, 2, 7, 4, 9};
    for (bool scan : {false, true}) {
        // The scan takes one target date, and the balances alone take four around today. Both go
        // through the pass in record order.
        const std::vector<Date> dates =
            scan ? std::vector<Date>{day(31)} : std::vector<Date>{day(-2), day(-1), day(0), day(1)};
        std::vector<std::vector<BalanceResult>> all;
        calc.setPass(BalanceCalculator::Pass::ByScan);
        calc.calculateAll(some, dates, scan, [&](std::size_t, const std::vector<BalanceResult>& r) {
            all.push_back(r);
        });
        calc.setPass(BalanceCalculator::Pass::Auto);
        ASSERT_EQ(all.size(), some.size());
        // The totals must be read here, because the single calculation that follows writes the
        // same table anew.
        const std::vector<Row> left = dayTotals();
        data.selectBank(static_cast<int>(some.back()));
        // Repeats the last account with the last date. The day totals from this call are what the
        // pass over several accounts must have left behind.
        calc.calcbalance(dates.back(), scan);
        EXPECT_EQ(left, dayTotals());
        // Results are matched by position in the list asked for: all[0] belongs to account 11 and
        // all[1] to account 2, though the pass meets their rows in record order.
        for (std::size_t a = 0; a < some.size(); ++a)
            for (std::size_t i = 0; i < dates.size(); ++i) {
                data.selectBank(static_cast<int>(some[a]));
                const BalanceResult one = calc.calcbalance(dates[i], scan);
                EXPECT_EQ(all[a][i].dateBalance, one.dateBalance) << some[a];
                EXPECT_EQ(all[a][i].firstnegBal, one.firstnegBal) << some[a];
                EXPECT_EQ(all[a][i].firstnegdate, one.firstnegdate) << some[a];
            }
    }
}

} // namespace
} // namespace cofferly::testing
