#pragma once
// Adding, changing and deleting one transaction of an account together with
// its category lines, under the rules every module of the suite keeps:
//
//  - only with the write right (CanIwrite);
//  - never a transaction dated (transaction or effective date) on or before
//    the account's protection date (getSafeDt), unless the user may
//    override protected transactions (CanIoverride); for a change both the
//    stored and the new dates count;
//  - never in a reconciled statement, and only into the account's open
//    statement or onto no statement (999997);
//  - the amount positive, exact to the cent, at most what `trans.amount`
//    holds; the category lines' amounts sum exactly to it;
//  - a change or deletion holds the record locks of the transaction and of
//    its category lines (translock, listed in `wflocklist`) and re-reads
//    them under the lock; a new `transno` is the highest ever used (marked
//    records included) plus one, taken and written under the lock of
//    `trans`, so sessions adding at once never share a number.
//
// A refusal shows its box (Texts.h) and writes nothing. The session's
// tables `banks`, `bankstat`, `trans`, `expelts`, `catcodes` and `wsecuser`
// must be open.

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::bs421 {

// The largest amount `trans.amount` (12 characters, 2 decimals) holds.
inline constexpr Decimal kMaxAmount{99999999999, 2};

struct CategoryPart {
    std::int64_t catno = 0;
    std::string amount; // as typed; empty on the only line = the whole amount
};

struct Draft {
    char xtype = 'D';
    Date cheqdt;
    Date effdt; // empty: the transaction date
    std::string amount;
    std::string cheqno;
    std::int64_t statno = 999997;
    std::vector<CategoryPart> parts;
};

// Parses a money text: positive, at most two decimals, at most kMaxAmount.
std::optional<Decimal> parseAmount(const std::string& text);

class Posting {
public:
    // `lockWaitMs`: how long to wait for the table lock of `trans` before
    // giving up with "in use".
    Posting(Session& session, std::int64_t bankno, int lockWaitMs = 5000);

    // The new transaction's number; nothing when refused.
    std::optional<std::int64_t> add(const Draft& d);
    // Changes the transaction at record `recno` of `trans`.
    bool change(std::uint32_t recno, const Draft& d);
    // Marks the transaction at record `recno` and its category lines deleted.
    bool remove(std::uint32_t recno);

    // Fault seam: the write after the first `n` record writes of this
    // object fails (Failure 1105), as a process killed at that step would
    // stop; -1 (the default) never.
    void failAfterWrites(int n) { m_failAfter = n; }

private:
    struct Checked {
        Decimal amount;
        Date effdt;
        std::vector<std::pair<std::int64_t, Decimal>> parts;
    };
    std::optional<Checked> check(const Draft& d);
    bool mayWrite();
    bool unprotected(const Date& a, const Date& b);
    bool statementOpen(std::int64_t statno, bool forNew);
    void writeLines(std::int64_t transno, const std::vector<std::uint32_t>& old, const Checked& c);
    bool lockLines(const std::vector<std::uint32_t>& lines);
    // Called before each record write.
    void writing();

    Session& m_session;
    std::int64_t m_bankno;
    int m_lockWaitMs;
    int m_failAfter = -1;
    int m_writes = 0;
};

// Releases every lock listed in `wflocklist` and empties it.
void releaseLocks(Session& session);
// Makes sure the lock list `wflocklist` exists (recnum, tablename).
void ensureLockList(Session& session);

} // namespace cofferly::bs421
