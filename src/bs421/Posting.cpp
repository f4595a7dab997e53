/*
 * Checks a drafted transaction and writes it to the trans table with its category lines in
 * expelts, and changes or deletes one that is there. Each action asks for the right to write
 * first, takes its locks, looks at statement and dates under them, and only then writes. Adding
 * locks the whole trans table; changing and deleting lock single records, noted in a list shared
 * by the session. A refusal is told to the user and returned as an empty or false result, while an
 * exception is passed on after the locks are given up.
 */
#include "bs421/Posting.h"

#include "bs421/Register.h"
#include "bs421/Texts.h"
#include "foundation/TableDictionary.h"
#include "runtime/Session.h"
#include "runtime/access/AccessRights.h"
#include "tablestore/Table.h"
#include "tablestore/text/Text.h"

namespace cofferly::bs421 {

using tablestore::FieldValue;
using tablestore::str;
using tablestore::Table;

namespace {

constexpr const char* kLockList = "wflocklist";

// The table is selected first because translock() is handed a record number and no table. The
// table's name goes along so that releaseLocks() can later find where the record belongs.
bool lockedInList(Session& session, const char* table, std::uint32_t recno) {
    session.tables.select(table);
    return runtime::translock(session, recno, {{"tablename", FieldValue(std::string(table))}});
}

// Collects the record numbers before anything is written, so the callers can lock all lines first
// and then go to each by number. The result is empty when the transaction has no lines.
std::vector<std::uint32_t> lineRecords(Session& session, std::int64_t transno) {
    std::vector<std::uint32_t> out;
    Table& e = session.tables.table("expelts");
    e.setOrder("TRxELT");
    for (e.seek(str(transno)); !e.eof() && e.number("transno").toInt() == transno; e.skip())
        out.push_back(e.recNo());
    return out;
}

} // namespace

// Turns typed text into an amount above zero with two decimals, or into nothing. "12.5" becomes
// 12.50; "", ".", "-3", "1,000", "1.234" and "0.00" are all refused.
std::optional<Decimal> parseAmount(const std::string& text) {
    const std::string t = text::trim(text);
    if (t.empty())
        return std::nullopt;
    // Plain digits with at most one point: no signs, exponents or blanks inside.
    bool point = false;
    int decimals = 0;
    for (char c : t) {
        if (c == '.') {
            if (point)
                return std::nullopt;
            point = true;
        } else if (c >= '0' && c <= '9') {
            if (point)
                ++decimals;
        } else {
            return std::nullopt;
        }
    }
    if (decimals > 2 || t == ".")
        return std::nullopt;
    // Leading zeros aside, more than nine whole digits cannot fit.
    const std::string whole = t.substr(0, t.find('.'));
    // Counted from the first digit that is not zero: "000123456789" has nine such digits and
    // passes, "1234567890" has ten and is refused before it is parsed.
    const auto firstDigit = whole.find_first_not_of('0');
    if (firstDigit != std::string::npos && whole.size() - firstDigit > 9)
        return std::nullopt;
    std::optional<Decimal> d = Decimal::parse(t);
    if (!d || d->sign() <= 0 || *d > kMaxAmount)
        return std::nullopt;
    return d->rescaled(2);
}

// Creates the list on first use and leaves an existing one alone, since it may hold locks that are
// still in force.
void ensureLockList(Session& session) {
    if (session.tables.isOpen(kLockList))
        return;
    using tablestore::FieldDef;
    using tablestore::FieldType;
    session.tables.add(
        tablestore::createCursor(kLockList,
                                 {FieldDef{"recnum", FieldType::Numeric, 7, 0},
                                  FieldDef{"tablename", FieldType::Character, 10, 0}},
                                 {}, &session.tables.settings));
}

// Gives up every lock noted in the list, whoever asked for it, so it belongs at the end of an
// action and not between its steps. An entry whose table has been closed in the meantime is just
// removed.
void releaseLocks(Session& session) {
    if (!session.tables.isOpen(kLockList))
        return;
    Table& list = session.tables.table(kLockList);
    for (list.goTop(); !list.eof(); list.skip()) {
        const std::string name = list.trimmed("tablename");
        if (Table* t = session.tables.find(name))
            t->unlockRecord(static_cast<std::uint32_t>(list.number("recnum").toInt()));
        list.deleteRecord();
    }
}

Posting::Posting(Session& session, std::int64_t bankno, int lockWaitMs)
    : m_session(session), m_bankno(bankno), m_lockWaitMs(lockWaitMs) {
    ensureLockList(session);
}

// Stands before each record write and counts it. With m_failAfter at 2, two writes go through and
// the third throws before it touches its record; a negative value lets all of them pass. A new
// write needs its own call to be counted.
void Posting::writing() {
    if (m_failAfter >= 0 && m_writes >= m_failAfter)
        throw Failure(err::kWriteError, "Error writing to file (interrupted)");
    ++m_writes;
}

bool Posting::mayWrite() {
    if (runtime::CanIwrite(m_session, Decimal::fromInt(m_bankno)))
        return true;
    tell(m_session, kNoWriteRight);
    return false;
}

// True when the dates may be written. A date on or before the one from getSafeDt() is protected:
// with 31 March, 31 March is held back and 1 April is free. One protected date of the two is
// enough, an empty one does not count, and the override right lets both through.
bool Posting::unprotected(const Date& a, const Date& b) {
    const Date safe = runtime::getSafeDt(m_session, Decimal::fromInt(m_bankno));
    if (safe.isEmpty())
        return true;
    const bool hit = (!a.isEmpty() && !(a > safe)) || (!b.isEmpty() && !(b > safe));
    if (!hit || runtime::CanIoverride(m_session, Decimal::fromInt(m_bankno)))
        return true;
    tell(m_session, kProtected, {m_session.dates.format(safe, true)});
    return false;
}

// forNew separates two questions. A statement about to receive a transaction must exist and be
// open; the one a transaction is already on only must not be complete, so a missing statement
// record does not stop a change or a deletion.
bool Posting::statementOpen(std::int64_t statno, bool forNew) {
    if (statno == kNoStatement)
        return true;
    Table& s = m_session.tables.table("bankstat");
    s.setOrder("BxSno");
    // The fields are compared after the seek, so that a neighbouring record is not taken for the
    // statement asked for.
    const bool there = s.seek(str(m_bankno) + str(statno)) &&
                       s.number("bankno").toInt() == m_bankno &&
                       s.number("statno").toInt() == statno;
    if (there && s.logical("complete")) {
        tell(m_session, kStatementClosed, {std::to_string(statno)});
        return false;
    }
    if (!there && forNew) {
        tell(m_session, kChooseStatement);
        return false;
    }
    return true;
}

// Only reads, and so runs before any lock is taken. It stops at the first thing wrong, which gives
// the user one message, and hands on the parsed values so that the writing code need not parse the
// draft again.
std::optional<Posting::Checked> Posting::check(const Draft& d) {
    Checked c;
    if (d.cheqdt.isEmpty()) {
        tell(m_session, kNoDate);
        return std::nullopt;
    }
    // An effective date left empty takes the transaction's own date.
    c.effdt = d.effdt.isEmpty() ? d.cheqdt : d.effdt;
    const std::optional<Decimal> amount = parseAmount(d.amount);
    if (!amount || (d.xtype != 'D' && d.xtype != 'C')) {
        tell(m_session, kBadAmount, {kMaxAmount.toString(2)});
        return std::nullopt;
    }
    c.amount = *amount;
    if (d.parts.empty()) {
        tell(m_session, kNoCategory);
        return std::nullopt;
    }
    Table& cats = m_session.tables.table("catcodes");
    cats.setOrder("catno");
    Decimal sum;
    for (const CategoryPart& p : d.parts) {
        if (p.catno <= 0 || !cats.seek(Decimal::fromInt(p.catno)) ||
            cats.number("catno").toInt() != p.catno) {
            tell(m_session, kNoCategory);
            return std::nullopt;
        }
        std::optional<Decimal> part;
        // A single line with a blank amount takes the whole amount. With two or more lines a blank
        // one is refused, as nothing says how much belongs to it.
        if (d.parts.size() == 1 && text::trim(p.amount).empty())
            part = c.amount;
        else
            part = parseAmount(p.amount);
        if (!part) {
            tell(m_session, kBadAmount, {kMaxAmount.toString(2)});
            return std::nullopt;
        }
        sum += *part;
        c.parts.push_back({p.catno, *part});
    }
    // The lines must add up exactly: 60.00 and 30.00 for an amount of 100.00 are refused, and the
    // message shows 90.00 against 100.00.
    if (sum != c.amount) {
        tell(m_session, kSplitSum, {sum.toString(2), c.amount.toString(2)});
        return std::nullopt;
    }
    // Where expelts has no amount field, a line cannot say what share it has, so only transactions
    // with one category can be stored.
    if (c.parts.size() > 1 && !m_session.tables.table("expelts").hasField("amount")) {
        tell(m_session, kNoSplits);
        return std::nullopt;
    }
    return c;
}

// Writes the category lines of `transno`: the records in `old` (locked by
// the caller) are reused in order, the rest marked deleted, new ones added.
void Posting::writeLines(std::int64_t transno, const std::vector<std::uint32_t>& old,
                         const Checked& c) {
    Table& e = m_session.tables.table("expelts");
    const bool amounts = e.hasField("amount");
    // With three old records and two parts, two are rewritten and the third is deleted below; with
    // two old records and three parts, two are rewritten and one is added.
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
        const auto& [catno, amount] = c.parts[i];
        writing();
        if (i < old.size()) {
            e.go(old[i]);
            e.replace("catno", FieldValue(Decimal::fromInt(catno)));
            if (amounts)
                e.replace("amount", FieldValue(amount));
            continue;
        }
        std::vector<std::pair<std::string, FieldValue>> values = {
            {"transno", Decimal::fromInt(transno)},
            {"bankno", Decimal::fromInt(m_bankno)},
            {"catno", Decimal::fromInt(catno)},
            {"accgrpcd", std::string()}};
        if (amounts)
            values.push_back({"amount", amount});
        e.appendFrom(values);
    }
    for (std::size_t i = c.parts.size(); i < old.size(); ++i) {
        writing();
        e.go(old[i]);
        e.deleteRecord();
    }
    e.flush();
}

// All lines or none: one refusal gives up every lock of the action, the one on the transaction
// included, so a caller that gets false must not write any more.
bool Posting::lockLines(const std::vector<std::uint32_t>& lines) {
    for (std::uint32_t r : lines) {
        if (!lockedInList(m_session, "expelts", r)) {
            releaseLocks(m_session);
            tell(m_session, kRecordHeld);
            return false;
        }
    }
    return true;
}

std::optional<std::int64_t> Posting::add(const Draft& d) {
    if (!mayWrite())
        return std::nullopt;
    const std::optional<Checked> c = check(d);
    // The dates are tested with the effective date from check(), so one that was filled in is
    // covered too.
    if (!c || !unprotected(d.cheqdt, c->effdt))
        return std::nullopt;

    Table& t = m_session.tables.table("trans");
    // The lock is held from the search for the highest number until the transaction is written;
    // otherwise two users adding at the same moment could both arrive at the same number.
    if (!t.lockTableWait(m_lockWaitMs)) {
        tell(m_session, kTableBusy);
        return std::nullopt;
    }
    // The statement is looked at under the lock: a reconcile holds it while
    // it closes a statement, so none is closed between this look and the
    // writes.
    bool open = false;
    // An exception here must not leave the table locked for the other users, hence a handler of
    // its own before the one around the writes.
    try {
        open = statementOpen(d.statno, true);
    } catch (...) {
        t.unlockAll();
        throw;
    }
    if (!open) {
        t.unlockAll();
        return std::nullopt;
    }
    std::int64_t highest = 0;
    std::int64_t transno = 0;
    try {
        {
            // Every record counts, deleted ones too: a number is never used
            // twice. No tag is ordered by transno, so this is one pass over
            // the table (under its lock, so it must be quick).
            tablestore::ShowDeleted all(t);
            t.setOrder("");
            const int transnoField = t.fieldIndex("transno");
            t.scan([&](const tablestore::ScanRecord& r) {
                highest = std::max(highest, r.number(transnoField).toInt());
                return true;
            });
        }
        transno = highest + 1;
        // The category lines first: a transaction is never seen without
        // them. Lines of a number no transaction has are what an
        // interrupted add leaves, and the next add's number passes them by
        // only if the transaction was written; so the number is also
        // checked against the lines.
        Table& e = m_session.tables.table("expelts");
        e.setOrder("TRxELT");
        // With 41 as the highest number and leftover lines under 42, the seek finds 42 and the new
        // transaction becomes 43. Taking 42 would have given it those lines as well.
        while (e.seek(str(transno)) && e.number("transno").toInt() == transno)
            ++transno;
        writeLines(transno, {}, *c);
        writing();
        // The amount is stored without a sign, as parseAmount() accepts only values above zero;
        // xtype alone tells a debit from a credit.
        t.appendFrom({{"transno", Decimal::fromInt(transno)},
                      {"bankno", Decimal::fromInt(m_bankno)},
                      {"statno", Decimal::fromInt(d.statno)},
                      {"cheqno", d.cheqno},
                      {"cheqdt", d.cheqdt},
                      {"effdt", c->effdt},
                      {"amount", c->amount},
                      {"xtype", std::string(1, d.xtype)},
                      {"lodgno", std::string()}});
        t.flush();
    } catch (...) {
        t.unlockAll();
        throw;
    }
    t.unlockAll();
    return transno;
}

// Both the stored transaction and the draft have to pass: neither its present statement and dates
// nor the new ones may be closed or protected. Otherwise a transaction could be moved out of a
// closed statement, or into a protected period.
bool Posting::change(std::uint32_t recno, const Draft& d) {
    if (!mayWrite())
        return false;
    const std::optional<Checked> c = check(d);
    if (!c)
        return false;
    if (!lockedInList(m_session, "trans", recno)) {
        tell(m_session, kRecordHeld);
        return false;
    }
    bool done = false;
    try {
        Table& t = m_session.tables.table("trans");
        t.go(recno);
        // Looked at under the lock, since another user may have deleted the record after it was
        // listed. The conditions that follow stop at the first refusal, so one message is shown,
        // and the draft's statement is tested only if it differs from the present one.
        if (t.deleted()) {
            tell(m_session, kGone);
        } else if (statementOpen(t.number("statno").toInt(), false) &&
                   unprotected(t.date("cheqdt"), t.date("effdt")) &&
                   (d.statno == t.number("statno").toInt() || statementOpen(d.statno, true)) &&
                   unprotected(d.cheqdt, c->effdt)) {
            const std::int64_t transno = t.number("transno").toInt();
            const std::vector<std::uint32_t> lines = lineRecords(m_session, transno);
            if (lockLines(lines)) {
                writing();
                // Goes to the record again just before writing, so the replacements do not depend
                // on where the checks left the table.
                t.go(recno);
                t.replace("statno", FieldValue(Decimal::fromInt(d.statno)));
                t.replace("cheqno", FieldValue(d.cheqno));
                t.replace("cheqdt", FieldValue(d.cheqdt));
                t.replace("effdt", FieldValue(c->effdt));
                t.replace("amount", FieldValue(c->amount));
                t.replace("xtype", FieldValue(std::string(1, d.xtype)));
                t.flush();
                writeLines(transno, lines, *c);
                // Set only after the last write, so every refusal above ends in false.
                done = true;
            }
        }
    } catch (...) {
        releaseLocks(m_session);
        throw;
    }
    releaseLocks(m_session);
    return done;
}

// Follows the same order as change(), without a draft to check. The records are only marked
// deleted and stay in their tables, which is how add() can still see their numbers.
bool Posting::remove(std::uint32_t recno) {
    if (!mayWrite())
        return false;
    if (!lockedInList(m_session, "trans", recno)) {
        tell(m_session, kRecordHeld);
        return false;
    }
    bool done = false;
    try {
        Table& t = m_session.tables.table("trans");
        t.go(recno);
        if (t.deleted()) {
            tell(m_session, kGone);
        } else if (statementOpen(t.number("statno").toInt(), false) &&
                   unprotected(t.date("cheqdt"), t.date("effdt"))) {
            const std::int64_t transno = t.number("transno").toInt();
            const std::vector<std::uint32_t> lines = lineRecords(m_session, transno);
            if (lockLines(lines)) {
                // The transaction first: lines without a transaction are
                // never counted, a transaction without lines would be.
                writing();
                t.go(recno);
                t.deleteRecord();
                t.flush();
                Table& e = m_session.tables.table("expelts");
                for (std::uint32_t r : lines) {
                    writing();
                    e.go(r);
                    e.deleteRecord();
                }
                e.flush();
                done = true;
            }
        }
    } catch (...) {
        releaseLocks(m_session);
        throw;
    }
    // Reached after a refusal as well as after success, because the transaction's record has been
    // locked since before the checks.
    releaseLocks(m_session);
    return done;
}

} // namespace cofferly::bs421
