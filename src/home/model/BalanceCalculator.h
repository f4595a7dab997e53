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
// Day totals: every summation leaves the work table `wfdailyBal` (statno
// N(6), bankdate D, dayTotal N(16,2), tag STNOxDT) with one row per
// statement and effective date, for the last target date asked for.
//
// Shortfall scan: the running balance starts at the starting statement's
// opening balance and takes the day totals in statement-then-date order; a
// row dated after T ends it; rows before today are added but not tested. The
// balance carried into today is tested too (when the first row on or after
// today is met, or when the scan ends before one is): an account that is
// already below its limit today is reported on today's date, anchored or
// not, with or without older transactions.

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <cstdint>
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

    const ReadCounts& counts() const { return m_counts; }
    void resetCounts() { m_counts = {}; }

private:
    struct Account;
    struct Start;
    struct Target;
    using DayKey = std::pair<std::int64_t, std::int32_t>; // statno, julian day
    using DayTotals = std::map<DayKey, Decimal>;

    Account currentAccount() const;
    Start findStart(const Account& account, const Date& todate);
    // One pass over the account's transactions for every target that sums;
    // the day totals are those of `dayTarget` (may be null).
    void sumTransactions(const Account& account, std::vector<Target*>& targets,
                         const Target* dayTarget, DayTotals& days);
    void writeDayTotals(const DayTotals& days);
    void shortfallScan(const Account& account, const Start& start, const Date& todate,
                       const DayTotals& days, BalanceResult& result) const;
    Decimal initno() const;

    Session& m_session;
    ReadCounts m_counts;
};

} // namespace cofferly::home
