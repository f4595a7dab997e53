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

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <cstdint>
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

// Opening balance plus credits minus debits of statement `statno`.
Decimal statementClosing(Session& session, std::int64_t bankno, std::int64_t statno);

// `closing` as typed: any sign, at most two decimals.
ReconcileResult reconcile(Session& session, std::int64_t bankno, std::int64_t statno,
                          const Date& statdt, const std::string& closing);

// The reference a reconciled statement gets when it has none (or only its
// number): the month name of `statdt` in the user's language, a blank and
// the four-digit year.
std::string monthReference(Session& session, const Date& statdt);

} // namespace cofferly::bs421
