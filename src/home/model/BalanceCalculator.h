#pragma once
// BalanceCalculator: one account's balance at a target date T from its
// statements (`bankstat`) and transactions (`trans`), and the first
// shortfall up to T.
//
// The account is the current record of `banks`. The calculation anchors on
// the statement after the most recent reconciled statement dated before T,
// found by walking back from the last statement over consecutive reconciled,
// dated statements (a statement dated on T itself gives its own closing
// position: one-statement mode); without such an anchor it sums from the
// account's first statement. Transactions are read in statement order from
// the starting statement on (999997, "on no statement yet", comes last), so
// only the rows after the anchor are read.
//
// Several target dates are answered in one pass over the transactions
// (balancesAt), each exactly as a calculation of its own would answer.
//
// Day totals: every summation leaves the work table `wfdailyBal` (statno,
// bankdate, dayTotal; tag STNOxDT) with one row per statement and effective
// date, for the last target date asked for.
//
// Shortfall scan: the running balance starts at the starting statement's
// opening balance and takes the day totals in statement-then-date order; a
// row dated after T ends it; rows before today are added but not tested. The
// balance carried into today is tested too when today has no row of its own
// (the first row on or after today is dated later, or the scan ends before
// one is met): an account that is already below its limit today is reported
// on today's date with today's balance, anchored or not, with or without
// older transactions.

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::home {

// What calcbalance leaves in the form's `dateBalance`, `firstnegBal` and
// `firstnegdate`. firstnegBal is the no-record marker `initno` when no
// shortfall was worked out (no statements, or no first statement).
struct BalanceResult {
    Decimal dateBalance;
    Decimal firstnegBal;
    Date firstnegdate;
};

// Records read, for the benchmark's report.
struct ReadCounts {
    std::uint64_t transRead = 0;
    std::uint64_t statementsRead = 0;
};

class BalanceCalculator {
public:
    explicit BalanceCalculator(Session& session);

    // The balance of the current `banks` account at `todate`; with
    // `shortfallScan` the first shortfall up to `todate` as well.
    BalanceResult calcbalance(const Date& todate, bool shortfallScan);

    // The balances of the current account at each of `dates`, in one pass.
    // Each equals calcbalance(date, false).dateBalance, messages included.
    std::vector<Decimal> balancesAt(std::span<const Date> dates);

    // Every account of `banksRecnos` (record numbers in `banks`) at every
    // date of `dates`, as one calculation per account and date would give
    // it; with `shortfallScan` each result also holds the first shortfall up
    // to its date. `visit(i, results)` is called for each account in order,
    // after that account's messages, with `banks` on its record. When enough
    // accounts have no reconciled anchor, one pass over `trans` in record
    // order serves them all instead of one index pass per account.
    using Visit = std::function<void(std::size_t, const std::vector<BalanceResult>&)>;
    void calculateAll(const std::vector<std::uint32_t>& banksRecnos, std::span<const Date> dates,
                      bool shortfallScan, const Visit& visit);

    // How calculateAll reads the transactions: chosen by the share of
    // accounts without an anchor (Auto), or fixed (tests, benchmarks).
    enum class Pass { Auto, ByIndex, ByScan };
    void setPass(Pass p) { m_pass = p; }

    // What calculateAll's progress bar says while it runs.
    void setProgressCaption(std::string caption) { m_progressCaption = std::move(caption); }

    const ReadCounts& counts() const { return m_counts; }
    void resetCounts() { m_counts = {}; }

private:
    struct Account;
    struct Start;
    struct Target;
    struct Job;
    struct Tally;
    using DayKey = std::pair<std::int64_t, std::int32_t>; // statno, julian day
    using DayTotals = std::map<DayKey, Decimal>;

    Account currentAccount() const;
    Start findStart(const Account& account, const Date& todate);
    // The current account's starting statements for `dates`; the day totals
    // are kept for the last target that sums when `collectDays`.
    Job prepare(std::span<const Date> dates, bool collectDays);
    void showMissingFirst(const Job& job);
    void apply(Job& job, std::int64_t statno, const Date& effdt, bool counts,
               const Decimal& amount);
    void sumByIndex(Job& job);
    void sumByScan(std::vector<Job>& jobs);
    void writeDayTotals(const DayTotals& days);
    BalanceResult result(const Job& job, const Target& target, bool scan) const;
    void shortfallScan(const Account& account, const Start& start, const Date& todate,
                       const DayTotals& days, BalanceResult& result) const;
    Decimal initno() const;

    Session& m_session;
    ReadCounts m_counts;
    Pass m_pass = Pass::Auto;
    std::string m_progressCaption;
};

} // namespace cofferly::home
