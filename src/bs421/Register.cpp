/*
 * Reads accounts, statements and transactions from the session's tables into plain rows and turns
 * them into fixed-width register text and balances. The readers set an index order, seek the key
 * and walk on while the key fields still match, so each call leaves its table's order and position
 * changed. Transactions come sorted and with their category lines from transactionsOf; registerOf
 * then runs the balance over them in the order given. The balance on a date is worked out
 * separately, from the opening balance of a suitable statement. Nothing is written to the tables.
 */
#include "bs421/Register.h"

#include "runtime/Session.h"
#include "runtime/access/AccessRights.h"
#include "tablestore/Table.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <map>

namespace cofferly::bs421 {

using tablestore::str;
using tablestore::Table;

namespace {

// Measures in characters, taking each one's byte length from its first byte: "Café" is 5 bytes but
// 4 characters, so width 6 adds two blanks. Longer text is cut to the width.
std::string padRight(std::string s, std::size_t width) {
    // Cut by characters, not bytes, so UTF-8 text is never split.
    std::size_t chars = 0, i = 0;
    while (i < s.size() && chars < width) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        ++chars;
    }
    // The last step may count past the end when the text stops inside a character; the minimum
    // keeps resize from adding zero bytes.
    s.resize(std::min(i, s.size()));
    s.append(width - chars, ' ');
    return s;
}

// A date in the session's format with the century; blank when empty.
std::string dateText(Session& session, const Date& d) {
    return d.isEmpty() ? std::string() : session.dates.format(d, true);
}

// Copies the current record, so the row stays usable after the table moves; `recno` lets a caller
// return to the record.
StatementRow statementHere(const Table& t) {
    StatementRow s;
    s.recno = t.recNo();
    s.statno = t.number("statno").toInt();
    s.statref = t.trimmed("statref");
    s.statdt = t.date("statdt");
    s.openingbal = t.number("openingbal");
    s.complete = t.logical("complete");
    return s;
}

std::vector<CategoryLine> categoryLines(Session& session, std::int64_t transno) {
    std::vector<CategoryLine> out;
    Table& e = session.tables.table("expelts");
    // Tables without this field are accepted too; the lines then keep the default amount.
    const bool amounts = e.hasField("amount");
    e.setOrder("TRxELT");
    const std::string key = str(transno);
    for (e.seek(key); !e.eof() && e.number("transno").toInt() == transno; e.skip()) {
        CategoryLine l;
        l.recno = e.recNo();
        l.catno = e.number("catno").toInt();
        if (amounts)
            l.amount = e.number("amount");
        out.push_back(l);
    }
    return out;
}

// Leaves `lines` empty, for callers to fill where they need them. A blank `xtype` becomes ' ',
// which signedAmount counts as zero.
TransactionRow transactionHere(const Table& t) {
    TransactionRow r;
    r.recno = t.recNo();
    r.transno = t.number("transno").toInt();
    r.bankno = t.number("bankno").toInt();
    r.statno = t.number("statno").toInt();
    r.cheqno = t.trimmed("cheqno");
    r.cheqdt = t.date("cheqdt");
    r.effdt = t.date("effdt");
    r.amount = t.number("amount");
    const std::string x = t.trimmed("xtype");
    r.xtype = x.empty() ? ' ' : x[0];
    return r;
}

// Every transaction of the account, in the order of tag BxSno.
std::vector<TransactionRow> accountTransactions(Session& session, std::int64_t bankno) {
    std::vector<TransactionRow> out;
    Table& t = session.tables.table("trans");
    t.setOrder("BxSno");
    // Seeks with the account part of the key only, so the walk starts at the account's first entry
    // and runs through all its statements.
    for (t.seek(str(bankno)); !t.eof() && t.number("bankno").toInt() == bankno; t.skip())
        out.push_back(transactionHere(t));
    return out;
}

// An unknown category shows as its number behind a question mark, such as "?17", rather than
// vanishing from the register.
std::string categoryCode(Session& session, std::int64_t catno) {
    Table& c = session.tables.table("catcodes");
    c.setOrder("catno");
    if (!c.seek(Decimal::fromInt(catno)) || c.number("catno").toInt() != catno)
        return "?" + std::to_string(catno);
    return c.trimmed("catcd");
}

} // namespace

// Amounts are stored positive and the type carries the direction: 30.00 of type 'D' gives -30.00,
// of type 'C' 30.00. Other types leave a balance unchanged.
Decimal TransactionRow::signedAmount() const {
    if (xtype == 'C')
        return amount;
    if (xtype == 'D')
        return -amount;
    return Decimal();
}

std::string money(const Decimal& d, int width) {
    return d.toFixed(width, 2);
}

std::vector<AccountChoice> readableAccounts(Session& session) {
    std::vector<AccountChoice> out;
    Table& b = session.tables.table("banks");
    b.setOrder("bank_desc");
    // The whole list is gathered before the first CanIread call, so the walk over `banks` does not
    // depend on what that call does to the table's position.
    std::vector<std::pair<std::int64_t, std::pair<std::string, bool>>> all;
    for (b.goTop(); !b.eof(); b.skip())
        all.push_back(
            {b.number("bankno").toInt(), {b.trimmed("bank_desc"), b.logical("mainbank")}});
    for (const auto& [bankno, rest] : all)
        if (runtime::CanIread(session, Decimal::fromInt(bankno)))
            out.push_back({bankno, rest.first, rest.second});
    return out;
}

// Prefers the wanted account if it is in the list, then the first one flagged as main, then the
// first of all; 0 means the list is empty.
std::int64_t firstAccount(const std::vector<AccountChoice>& accounts, std::int64_t wanted) {
    for (const AccountChoice& a : accounts)
        if (a.bankno == wanted)
            return wanted;
    for (const AccountChoice& a : accounts)
        if (a.mainbank)
            return a.bankno;
    return accounts.empty() ? 0 : accounts.front().bankno;
}

// The descending order comes from the tag `laststatno`, not from a sort here. Reconcile depends on
// it: it takes element 0 as the newest statement and the following element as the one before.
std::vector<StatementRow> statementsNewestFirst(Session& session, std::int64_t bankno) {
    std::vector<StatementRow> out;
    Table& s = session.tables.table("bankstat");
    s.setOrder("laststatno");
    for (s.seek(str(bankno)); !s.eof() && s.number("bankno").toInt() == bankno; s.skip())
        out.push_back(statementHere(s));
    return out;
}

// The index only groups by account and statement; the register order is made here, by effective
// date, then transaction date, then number. The number settles equal dates, so running balances
// come out the same on each call.
std::vector<TransactionRow> transactionsOf(Session& session, std::int64_t bankno,
                                           std::int64_t statno) {
    std::vector<TransactionRow> out;
    Table& t = session.tables.table("trans");
    t.setOrder("BxSno");
    for (t.seek(str(bankno) + str(statno));
         !t.eof() && t.number("bankno").toInt() == bankno && t.number("statno").toInt() == statno;
         t.skip())
        out.push_back(transactionHere(t));
    for (TransactionRow& r : out)
        r.lines = categoryLines(session, r.transno);
    std::stable_sort(out.begin(), out.end(), [](const TransactionRow& a, const TransactionRow& b) {
        if (a.effdt != b.effdt)
            return a.effdt < b.effdt;
        if (a.cheqdt != b.cheqdt)
            return a.cheqdt < b.cheqdt;
        return a.transno < b.transno;
    });
    return out;
}

// Moves `trans` to the record, which must exist; the caller's position in that table is lost.
TransactionRow transactionAt(Session& session, std::uint32_t recno) {
    Table& t = session.tables.table("trans");
    t.go(recno);
    TransactionRow r = transactionHere(t);
    r.lines = categoryLines(session, r.transno);
    return r;
}

std::string registerHeader(const std::vector<std::string>& given) {
    std::vector<std::string> w = given;
    if (w.size() != 7)
        w = {"Date", "Effective", "Reference", "Debit", "Credit", "Balance", "Categories"};
    // Sets a heading flush right over its money column. It is cut to one character less than the
    // column, so at least one blank separates neighbours. Continuation bytes are left out of the
    // count, as the padding goes by characters.
    auto right = [](const std::string& t) {
        const std::string cut = padRight(t, kMoneyWidth - 1);
        const std::string trimmed = text::trimRight(cut);
        const auto chars = static_cast<std::size_t>(std::count_if(
            trimmed.begin(), trimmed.end(), [](char c) { return (c & 0xC0) != 0x80; }));
        return std::string(static_cast<std::size_t>(kMoneyWidth) - chars, ' ') + trimmed;
    };
    return padRight(w[0], kDateWidth) + " " + padRight(w[1], kDateWidth) + " " +
           padRight(w[2], kRefWidth) + " " + right(w[3]) + right(w[4]) + right(w[5]) + "  " + w[6];
}

// Keeps the order of `rows`, which decides each line's balance. From an opening of 100.00, a debit
// of 30.00 and a credit of 50.00 show 70.00 and 120.00, and the closing is 120.00. Without rows
// the closing equals the opening. A row of another type is listed and counted, with both amount
// columns blank.
RegisterList registerOf(Session& session, const Decimal& opening,
                        const std::vector<TransactionRow>& rows) {
    RegisterList out;
    out.totals.opening = opening;
    Decimal balance = opening;
    const std::string blank(kMoneyWidth, ' ');
    for (const TransactionRow& r : rows) {
        balance += r.signedAmount();
        if (r.xtype == 'D')
            out.totals.debits += r.amount;
        else if (r.xtype == 'C')
            out.totals.credits += r.amount;
        ++out.totals.count;
        std::string cats;
        for (const CategoryLine& l : r.lines) {
            if (!cats.empty())
                cats += ", ";
            cats += categoryCode(session, l.catno);
        }
        RegisterLine line;
        line.row = r;
        line.balance = balance;
        // The category text is cut to its width here, while `line.row` still holds the full list
        // of lines.
        line.text = padRight(dateText(session, r.cheqdt), kDateWidth) + " " +
                    padRight(dateText(session, r.effdt), kDateWidth) + " " +
                    padRight(r.cheqno, kRefWidth) + " " +
                    (r.xtype == 'D' ? money(r.amount) : blank) +
                    (r.xtype == 'C' ? money(r.amount) : blank) + money(balance) + "  " +
                    text::trimRight(padRight(cats, kCategoryWidth));
        out.lines.push_back(std::move(line));
    }
    out.totals.closing = balance;
    return out;
}

std::string totalsText(const RegisterTotals& t, const std::vector<std::string>& given) {
    // Labels are used only as a complete set of four; otherwise the English ones stand in for all
    // of them.
    std::vector<std::string> w = given;
    if (w.size() != 4)
        w = {"Opening", "Debits", "Credits", "Closing"};
    return w[0] + " " + t.opening.toString(2) + "   " + w[1] + " " + t.debits.toString(2) + "   " +
           w[2] + " " + t.credits.toString(2) + "   " + w[3] + " " + t.closing.toString(2) +
           "   (" + std::to_string(t.count) + ")";
}

std::string statementText(Session& session, const StatementRow& s) {
    std::string no = std::to_string(s.statno);
    // Right-aligns the number in six places; a longer one is kept whole and shifts the rest of the
    // line.
    if (no.size() < 6)
        no.insert(0, 6 - no.size(), ' ');
    return no + " " + padRight(s.statref, 16) + " " +
           padRight(dateText(session, s.statdt), kDateWidth) + money(s.openingbal) + "  " +
           (s.complete ? "R" : " ");
}

// Finds the latest useful opening balance and adds only what follows it. Take 11 dated 28
// February, 12 dated 31 March and 13 open. For 15 March it starts at 12, for 10 April at 13, each
// time counting transactions effective up to that day. For 31 March it takes all of 12 and nothing
// else, whatever the effective dates. Without statements the balance is zero.
Decimal balanceOn(Session& session, std::int64_t bankno, const Date& t) {
    std::map<std::int64_t, StatementRow> statements;
    for (const StatementRow& s : statementsNewestFirst(session, bankno))
        statements.emplace(s.statno, s);
    if (statements.empty())
        return Decimal();

    // `start` and `held` point into the map, which must not change from here on. `held` is the
    // statement just after the one being examined.
    const StatementRow* start = nullptr;
    bool oneStatement = false;
    const StatementRow* held = &statements.rbegin()->second;
    // Walks down by number. A gap, or a statement that is open, undated or dated before 1950, ends
    // the search, and the oldest statement then becomes the start.
    for (std::int64_t n = held->statno - 1;; --n) {
        auto it = statements.find(n);
        if (it == statements.end())
            break;
        const StatementRow& s = it->second;
        if (!s.complete || s.statdt.isEmpty() || s.statdt.year() < 1950)
            break;
        if (s.statdt < t) {
            start = held;
            break;
        }
        if (s.statdt == t) {
            start = &s;
            oneStatement = true;
            break;
        }
        held = &s;
    }
    if (!start)
        start = &statements.begin()->second;

    Decimal balance = start->openingbal;
    for (const TransactionRow& r : accountTransactions(session, bankno)) {
        if (oneStatement) {
            if (r.statno == start->statno)
                balance += r.signedAmount();
            continue;
        }
        // Transactions on no statement carry 999997, which is above ordinary statement numbers, so
        // they count here as soon as their effective date is reached.
        if (r.statno >= start->statno && !(r.effdt > t))
            balance += r.signedAmount();
    }
    return balance;
}

} // namespace cofferly::bs421
