/*
 * Closes an account's open statement against the balance typed from the bank and opens the next
 * one. The reconcile entry point checks the write right, the date, the typed balance and the
 * choice of statement before it locks anything, then sums the statement under the locks and
 * compares to the cent. Three steps are then stored in a fixed order: next statement, mark on the
 * old one, account pointer. No rollback exists; a stop between the steps is recognised from the
 * stored rows by targetOf, and the same entry carries on from there.
 */
#include "bs421/Reconcile.h"

#include "bs421/Posting.h"
#include "bs421/Register.h"
#include "bs421/Texts.h"
#include "finance/Months.h"
#include "runtime/Session.h"
#include "runtime/access/AccessRights.h"
#include "tablestore/Table.h"

namespace cofferly::bs421 {

using tablestore::FieldValue;
using tablestore::str;
using tablestore::Table;

namespace {

// Same order as finance::kMonthNameCodes, since monthReference uses one index for both.
constexpr const char* kEnglishMonths[12] = {"January",   "February", "March",    "April",
                                            "May",       "June",     "July",     "August",
                                            "September", "October",  "November", "December"};

// Strips outer blanks and one leading sign, then leaves the digits to parseAmount, which takes
// only positive amounts; hence the sign and zero are dealt with here. "-12.50" becomes 12.50 for
// parseAmount and is negated on return. A blank text or a lone sign gives nothing.
std::optional<Decimal> parseBalance(std::string t) {
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    while (!t.empty() && t.front() == ' ')
        t.erase(t.begin());
    bool negative = false;
    if (!t.empty() && (t.front() == '-' || t.front() == '+')) {
        negative = t.front() == '-';
        t.erase(t.begin());
    }
    if (t.empty())
        return std::nullopt;
    if (t.size() == 1 && t[0] == '0')
        return Decimal(0, 2);
    // Zero is a balance, though not an amount.
    bool allZero = t.find_first_not_of("0.") == std::string::npos;
    // The form still has to be checked for zeros: "0.00" passes, while "0.000" (three decimals),
    // "0.0.0" (a second point) and "." are refused. A sign before a zero has no effect.
    if (allZero) {
        const auto p = t.find('.');
        if (t.find('.', p == std::string::npos ? t.size() : p + 1) != std::string::npos ||
            (p != std::string::npos && t.size() - p - 1 > 2) || t == ".")
            return std::nullopt;
        return Decimal(0, 2);
    }
    std::optional<Decimal> d = parseAmount(t);
    if (!d)
        return std::nullopt;
    return negative ? -*d : *d;
}

// Takes one record lock through translock, which is handed the table's name as a field value for
// the lock list; the table is selected first. The lock list must exist before the call.
bool lockHere(Session& session, const char* table, std::uint32_t recno) {
    session.tables.select(table);
    return runtime::translock(session, recno, {{"tablename", FieldValue(std::string(table))}});
}

// Where the statement a reconcile works on stands, newest first: the last
// one while open; but when an earlier reconcile of the statement before it
// stopped after adding the last one (both open) or after marking it (the
// account's `laststatno` still on it), that one, so that the same entry
// finishes the reconcile.
struct Target {
    std::size_t at = 0;
    bool resumed = false;
};

// Expects the rows newest first. With 13 open, 12 behind it and `laststatno` still 12, the
// reconcile of 12 was cut short and row 1 is returned as resumed. Once `laststatno` is 13, row 0
// is the target. If the newest statement is complete there is nothing to work on.
std::optional<Target> targetOf(const std::vector<StatementRow>& st, std::int64_t laststatno) {
    if (st.empty() || st[0].complete)
        return std::nullopt;
    if (st.size() > 1 && st[1].statno == st[0].statno - 1 && laststatno == st[1].statno)
        return Target{1, true};
    return Target{0, false};
}

// Gives 0 when the account is not found.
std::int64_t lastStatnoOf(Session& session, std::int64_t bankno) {
    Table& banks = session.tables.table("banks");
    banks.setOrder("bankno");
    return banks.seek(Decimal::fromInt(bankno)) ? banks.number("laststatno").toInt() : 0;
}

} // namespace

// Takes no locks, so its answer can be outdated by the time the user confirms; reconcile makes the
// same choice again for itself.
std::optional<StatementRow> statementToReconcile(Session& session, std::int64_t bankno) {
    const std::vector<StatementRow> st = statementsNewestFirst(session, bankno);
    const std::optional<Target> t = targetOf(st, lastStatnoOf(session, bankno));
    if (!t)
        return std::nullopt;
    return st[t->at];
}

// Adds the signed amounts to the stored opening balance: 100.00 with a credit of 50.00 and a debit
// of 30.00 gives 120.00. A statement that is not found counts as opening at zero. The call moves
// the position in `bankstat` and `trans`, so callers must go back to their record before writing.
Decimal statementClosing(Session& session, std::int64_t bankno, std::int64_t statno) {
    Table& s = session.tables.table("bankstat");
    s.setOrder("BxSno");
    Decimal opening;
    if (s.seek(str(bankno) + str(statno)) && s.number("bankno").toInt() == bankno &&
        s.number("statno").toInt() == statno)
        opening = s.number("openingbal");
    Decimal total = opening;
    for (const TransactionRow& r : transactionsOf(session, bankno, statno))
        total += r.signedAmount();
    return total.rescaled(2);
}

std::string monthReference(Session& session, const Date& statdt) {
    // The month picks the array index, January being 0, so the date must not be empty; reconcile
    // refuses an empty one beforehand.
    const int m = statdt.month() - 1;
    const std::string name = say(session, Text{finance::kMonthNameCodes[m], kEnglishMonths[m]});
    return name + " " + std::to_string(statdt.year());
}

ReconcileResult reconcile(Session& session, std::int64_t bankno, std::int64_t statno,
                          const Date& statdt, const std::string& closingText, int failAfterWrites,
                          int lockWaitMs) {
    ReconcileResult out;
    if (!runtime::CanIwrite(session, Decimal::fromInt(bankno))) {
        tell(session, kNoWriteRight);
        return out;
    }
    if (statdt.isEmpty()) {
        tell(session, kNoStatDate);
        return out;
    }
    const std::optional<Decimal> closing = parseBalance(closingText);
    if (!closing) {
        tell(session, kBadClosing);
        return out;
    }
    Table& banks = session.tables.table("banks");
    banks.setOrder("bankno");
    if (!banks.seek(Decimal::fromInt(bankno)))
        return out;
    const std::uint32_t bankRecno = banks.recNo();
    const std::int64_t laststatno = banks.number("laststatno").toInt();

    const std::vector<StatementRow> statements = statementsNewestFirst(session, bankno);
    const std::optional<Target> target = targetOf(statements, laststatno);
    if (!target || statements[target->at].statno != statno) {
        tell(session, kNotLast);
        return out;
    }
    const bool resumed = target->resumed;
    const std::size_t at = target->at;
    // The date must be later than that of the next older statement: after one dated 31 March, 31
    // March is refused and 1 April accepted. balanceOn relies on dates rising with the statement
    // numbers.
    if (statements.size() > at + 1 && !statements[at + 1].statdt.isEmpty() &&
        !(statdt > statements[at + 1].statdt)) {
        tell(session, kStatDateOrder, {session.dates.format(statements[at + 1].statdt, true)});
        return out;
    }
    const StatementRow last = statements[at];

    ensureLockList(session);
    // A resumed reconcile may also correct the newest statement's opening balance, so that record
    // is locked too. If one lock fails, those already taken are given back.
    if (!lockHere(session, "bankstat", last.recno) ||
        (resumed && !lockHere(session, "bankstat", statements[0].recno)) ||
        !lockHere(session, "banks", bankRecno)) {
        releaseLocks(session);
        tell(session, kStatementHeld);
        return out;
    }
    // The whole of `trans` while the statement is summed and closed: no
    // session adds to it or changes one of its transactions in between,
    // which would leave the closing balance and the next opening balance
    // apart from the transactions.
    Table& trans = session.tables.table("trans");
    if (!trans.lockTableWait(lockWaitMs)) {
        releaseLocks(session);
        tell(session, kTableBusy);
        return out;
    }
    // Unlocks `trans` on every way out of the function, exceptions included.
    struct TransLock {
        Table& t;
        ~TransLock() { t.unlockAll(); }
    } transLock{trans};
    int writes = 0;
    // Counts storing steps, not single replaces. With a limit of 1 in a fresh reconcile the next
    // statement is added, then the failure comes before the old one is marked.
    const auto writing = [&writes, failAfterWrites] {
        if (failAfterWrites >= 0 && writes >= failAfterWrites)
            throw Failure(err::kWriteError, "Error writing to file (interrupted)");
        ++writes;
    };
    try {
        Table& s = session.tables.table("bankstat");
        s.go(last.recno);
        // Tested again now that the locks are held, as another session may have finished the
        // statement meanwhile. When resuming, an already complete statement is expected.
        if (s.deleted() || (s.logical("complete") && !resumed)) {
            releaseLocks(session);
            tell(session, kNotLast);
            return out;
        }
        out.computed = statementClosing(session, bankno, statno);
        out.difference = (*closing - out.computed).rescaled(2);
        if (!out.difference.isZero()) {
            releaseLocks(session);
            tell(session, kNotBalanced,
                 {out.computed.toString(2), closing->toString(2), out.difference.toString(2)});
            return out;
        }
        // The next statement first: an interruption after it leaves two
        // open statements whose opening balances still chain, which every
        // balance reads correctly; the reverse order would leave a
        // reconciled last statement with nowhere to post.
        out.newStatno = statno + 1;
        if (!resumed) {
            writing();
            s.appendFrom({{"bankno", Decimal::fromInt(bankno)},
                          {"statno", Decimal::fromInt(out.newStatno)},
                          {"openingbal", *closing},
                          {"complete", false},
                          {"statdt", Date()},
                          {"statref", std::to_string(out.newStatno)}});
            s.flush();
        } else {
            s.go(statements[0].recno);
            // The closing balance may be typed differently the second time, for instance after
            // transactions were corrected; the next opening balance must follow it or the chain of
            // balances breaks.
            if (s.number("openingbal") != *closing) {
                writing();
                s.replace("openingbal", FieldValue(*closing));
                s.flush();
            }
            s.go(last.recno);
        }
        // False only when resuming after the mark was already stored. After an append the table
        // may stand on the new, still open statement, so the go below is needed before the
        // replaces.
        if (!s.logical("complete")) {
            writing();
            s.go(last.recno);
            s.replace("complete", FieldValue(true));
            s.replace("statdt", FieldValue(statdt));
            // A reference the user gave is kept; only a blank one, or the bare number set when the
            // statement was added, is replaced.
            if (last.statref.empty() || last.statref == std::to_string(statno))
                s.replace("statref", FieldValue(monthReference(session, statdt)));
            s.flush();
        }
        // Moving `laststatno` comes last, because the old value is what tells targetOf that a
        // reconcile is unfinished.
        writing();
        banks.go(bankRecno);
        banks.replace("laststatno", FieldValue(Decimal::fromInt(out.newStatno)));
        banks.flush();
        out.done = true;
    } catch (...) {
        // Steps already stored stay stored; only the record locks are dropped before the failure
        // goes on to the caller.
        releaseLocks(session);
        throw;
    }
    releaseLocks(session);
    tell(session, kReconciled,
         {std::to_string(statno), std::to_string(out.newStatno), closing->toString(2)}, 64,
         kInformationTitle);
    return out;
}

} // namespace cofferly::bs421
