#pragma once
// Reconciling the open statement of an account against the bank's
// statement: the statement date and closing balance are entered; when the
// opening balance plus the statement's credits minus its debits equals the
// closing balance to the cent, the statement is marked reconciled
// (`complete`, `statdt`), the next statement (number plus one, opening
// balance the closing balance) is added and `banks.laststatno` moves to it.
// Otherwise the difference is shown and nothing is stored.
//
// Only the account's last statement can be reconciled, with the write
// right, under the record locks of the statement and of the account.
// Transactions on no statement (999997) stay where they are.

#include "bs421/Register.h"
#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <cstdint>
#include <optional>
#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::bs421 {

struct ReconcileResult {
    bool done = false;
    Decimal computed;   // opening + credits - debits
    Decimal difference; // closing entered - computed
    std::int64_t newStatno = 0;
};

// The statement a reconcile works on: the account's last one while it is
// open, or the one whose reconcile stopped half way (see reconcile());
// nothing when the last statement is reconciled or there is none.
std::optional<StatementRow> statementToReconcile(Session& session, std::int64_t bankno);

// Opening balance plus credits minus debits of statement `statno`.
Decimal statementClosing(Session& session, std::int64_t bankno, std::int64_t statno);

// `closing` as typed: any sign, at most two decimals. The writes go: the
// next statement, the statement marked reconciled, the account's
// `laststatno`. Stopped between them, the same entry again finishes the
// reconcile. `failAfterWrites` is a fault seam: the write after the first n
// fails (Failure 1105) as a process killed at that step would stop; -1 never.
ReconcileResult reconcile(Session& session, std::int64_t bankno, std::int64_t statno,
                          const Date& statdt, const std::string& closing, int failAfterWrites = -1);

// The reference a reconciled statement gets when it has none (or only its
// number): the month name of `statdt` in the user's language, a blank and
// the four-digit year.
std::string monthReference(Session& session, const Date& statdt);

} // namespace cofferly::bs421
