#pragma once
// The register of one account: its statements newest first, the
// transactions of a statement in date order with debit, credit and the
// running balance from the statement's opening balance, the transactions on
// no statement yet (999997), totals, and the account's balance on a day as
// the home screen works it out. Reads the session's open tables `banks`,
// `bankstat`, `trans`, `expelts`, `catcodes`; writes nothing.
//
// Money columns are fixed-width texts (the screen shows them in a
// fixed-pitch font), so the lines a test compares are the lines shown.

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::bs421 {

inline constexpr std::int64_t kNoStatement = 999997;
// Widths of the register's columns, characters.
inline constexpr int kDateWidth = 10;
inline constexpr int kRefWidth = 10;
inline constexpr int kMoneyWidth = 13;
inline constexpr int kCategoryWidth = 30;

struct StatementRow {
    std::uint32_t recno = 0;
    std::int64_t statno = 0;
    std::string statref;
    Date statdt;
    Decimal openingbal;
    bool complete = false;
};

struct CategoryLine {
    std::uint32_t recno = 0; // in expelts
    std::int64_t catno = 0;
    Decimal amount; // zero where the table keeps no amounts
};

struct TransactionRow {
    std::uint32_t recno = 0; // in trans
    std::int64_t transno = 0;
    std::int64_t bankno = 0;
    std::int64_t statno = 0;
    std::string cheqno;
    Date cheqdt;
    Date effdt;
    Decimal amount;
    char xtype = 'D';
    std::vector<CategoryLine> lines;
    // +amount for a credit, -amount for a debit, 0 for any other type.
    Decimal signedAmount() const;
};

struct RegisterLine {
    TransactionRow row;
    Decimal balance; // after this transaction
    std::string text;
};

struct RegisterTotals {
    Decimal opening;
    Decimal debits;
    Decimal credits;
    Decimal closing; // opening + credits - debits
    int count = 0;
};

struct RegisterList {
    std::vector<RegisterLine> lines;
    RegisterTotals totals;
};

struct AccountChoice {
    std::int64_t bankno = 0;
    std::string text; // the account's name
    bool mainbank = false;
};

// The accounts the user may read (CanIread), in name order.
std::vector<AccountChoice> readableAccounts(Session& session);
// The account to open first: `wanted` when it is among `accounts`, else the
// main account, else the first; 0 when the list is empty.
std::int64_t firstAccount(const std::vector<AccountChoice>& accounts, std::int64_t wanted);

// The account's statements, highest number first.
std::vector<StatementRow> statementsNewestFirst(Session& session, std::int64_t bankno);
// The account's transactions of statement `statno` (kNoStatement: on no
// statement), with their category lines, ordered by effective date, then
// transaction date, then transaction number.
std::vector<TransactionRow> transactionsOf(Session& session, std::int64_t bankno,
                                           std::int64_t statno);
// One transaction by its record number in `trans`.
TransactionRow transactionAt(Session& session, std::uint32_t recno);

// The lines of `rows` with the running balance from `opening`.
RegisterList registerOf(Session& session, const Decimal& opening,
                        const std::vector<TransactionRow>& rows);
// The column header that stands above registerOf's lines; `words` are the
// seven column names (date, effective date, reference, debit, credit,
// balance, categories), English when not given.
std::string registerHeader(const std::vector<std::string>& words = {});
// The totals line; `words` are "Opening", "Debits", "Credits", "Closing",
// English when not given.
std::string totalsText(const RegisterTotals& totals, const std::vector<std::string>& words = {});
// A statement's line in the statement list: number, reference, date,
// opening balance, reconciled mark.
std::string statementText(Session& session, const StatementRow& s);

// The account's balance on day `t` as the home screen calculates it: the
// opening balance of the statement after the newest reconciled statement
// dated before `t` (or of the first statement when there is none), plus
// every transaction of it and of later statements (999997 included)
// effective on or before `t`; a reconciled statement dated on `t` gives its
// own closing position. 0 for an account without statements.
Decimal balanceOn(Session& session, std::int64_t bankno, const Date& t);

// Money as the register shows it: two decimals, right-aligned in `width`.
std::string money(const Decimal& d, int width = kMoneyWidth);

} // namespace cofferly::bs421
