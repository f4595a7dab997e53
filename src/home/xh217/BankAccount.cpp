/*
 * Reads a bank account and its statement into an AccountEntry, and writes additions, changes and
 * deletions back to the tables that refer to the account. readAccount() also fills an
 * AccountFormState with record numbers, the original field values and whether the statement may be
 * edited; save() and remove() work from that state, so it must belong to the same account. The
 * writers first check, then lock the existing records they will touch, and write the `banks`
 * record last, so a run cut short can be repeated. A refusal returns an Outcome without `done`
 * set, mostly after a message box. A separate switch keeps the protected date preference in step
 * with the session.
 */
#include "home/xh217/BankAccount.h"

#include "home/xh217/AccountTexts.h"
#include "platform/Dialogs.h"
#include "runtime/forms/TableUse.h"

#include <algorithm>

namespace cofferly::home {

using platform::style::kExclamation;
using platform::style::kQuestion;
using platform::style::kYesNoNoDefault;
using runtime::trim;
using tablestore::FieldValue;
using tablestore::Table;

namespace {

constexpr const char* kWarning = "Warning";

// Copies every field of the current record in field order. Two such copies compare with !=, which
// is how save() notices that another session has changed the account since it was read.
std::vector<FieldValue> recordValues(const Table& t) {
    std::vector<FieldValue> out;
    for (int i = 0; i < static_cast<int>(t.fields().size()); ++i)
        out.push_back(t.value(i));
    return out;
}

// The records of `t` from `key` on in its current order while `belongs` holds.
template <typename Pred>
std::vector<std::uint32_t> recordsFrom(Table& t, std::string_view key, Pred belongs) {
    // Record numbers are collected before anything is changed, because a new key value or a
    // deletion could upset a walk in progress. The walk ends at the first record that does not
    // belong, so `key` must be the leading part of the current order. With no match the list is
    // empty, whether the seek ends at the end of the table or on another account's record.
    std::vector<std::uint32_t> out;
    t.seek(key);
    for (; !t.eof() && belongs(t); t.skip())
        out.push_back(t.recNo());
    return out;
}

// For conditions that no single key can answer: it reads the whole table in its current order. The
// table is left at its end, so the caller must go() to a record before reading one.
std::vector<std::uint32_t> recordsWhere(Table& t, const std::function<bool(const Table&)>& pred) {
    std::vector<std::uint32_t> out;
    for (t.goTop(); !t.eof(); t.skip())
        if (pred(t))
            out.push_back(t.recNo());
    return out;
}

// True while the account's only statement is record `recno` and is not
// reconciled: the one case in which the form changes a statement.
bool stillOneOpenStatement(Table& bankstat, const Decimal& bankno, std::uint32_t recno) {
    bankstat.setOrder("BxSno");
    const std::vector<std::uint32_t> all =
        recordsFrom(bankstat, tablestore::str(bankno),
                    [&](const Table& t) { return t.number("bankno") == bankno; });
    // With the statement at record 12, the list {12} passes; {12, 15} means that a second one was
    // begun, and {15} or an empty list that this one is no longer the account's.
    bool open = all.size() == 1 && all.front() == recno;
    // The walk has moved past the account's records, so the flags can be read only after going
    // back.
    bankstat.go(recno);
    open = open && !bankstat.deleted() && !bankstat.logical("complete");
    return open;
}

// Drops the answer, so it serves for plain messages. Questions whose answer matters call
// messageBox() directly.
void box(Session& s, const std::string& text, int style, const std::string& title) {
    s.dialogs().messageBox(text, style, title);
}

void inUse(Session& s) {
    box(s, runtime::recordInUseText(), kExclamation, runtime::kRecordInUseTitle);
}

// The checks that Add and Save Changes share: a name, and a currency.
bool nameGiven(Session& s, const AccountEntry& e, Outcome& out) {
    // A name made of spaces counts as missing. On refusal `focus` tells the caller which control
    // needs attention.
    if (!trim(e.bank_desc).empty())
        return true;
    box(s, "Bank Name required", kQuestion, kWarning);
    out.focus = "Bank_desc";
    return false;
}

bool currencyChosen(Session& s, const AccountEntry& e, Outcome& out) {
    // "None defined" carries the placeholder and names no currency.
    if (!e.moneycode.empty() && e.moneycode != s.vars.textOr("initchar"))
        return true;
    box(s, "Currency required", kQuestion, kWarning);
    out.focus = "MCDSx";
    return false;
}

// Rows count from 1, so row 1 is the first entry of kAccountTypes. A row outside 1 to 5 gives an
// empty code, which also keeps the index within the table.
std::string accTypeCode(const AccountEntry& e) {
    return e.accTypeRow >= 1 && e.accTypeRow <= 5 ? kAccountTypes[e.accTypeRow - 1].code : "";
}

// Zero counts as not filled in: a statdays of 0 with fallback 30 becomes 30, while 45 stays 45.
Decimal orDefault(const Decimal& v, int fallback) {
    return v == Decimal() ? Decimal::fromInt(fallback) : v;
}

} // namespace

// The reverse of accTypeCode(): the fourth code gives row 4. Padding is trimmed before comparing,
// and a code that matches none of the five gives kOtherTypeRow.
int accountTypeRow(std::string_view acctype) {
    const std::string code = trim(acctype);
    for (int i = 0; i < 5; ++i)
        if (code == kAccountTypes[i].code)
            return i + 1;
    return kOtherTypeRow;
}

// The rows follow the table's current order, which is left at its end. The result is never empty:
// without currencies it holds one placeholder row, whose code currencyChosen() refuses.
std::vector<CurrencyRow> currencyRows(Session& session) {
    std::vector<CurrencyRow> rows;
    Table& currency = session.tables.table("currency");
    for (currency.goTop(); !currency.eof(); currency.skip())
        rows.push_back({trim(currency.text("moneycode")) + " " + trim(currency.text("moneyfname")),
                        trim(currency.text("moneycode"))});
    if (rows.empty())
        rows.push_back({"None defined", session.vars.textOr("initchar")});
    return rows;
}

// Returns a row counted from 1, or 0 when the code is not in the list. With duplicates the first
// one wins.
int currencyRowOf(const std::vector<CurrencyRow>& rows, std::string_view code) {
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].code == code)
            return static_cast<int>(i) + 1;
    return 0;
}

// Takes the currency of the first account flagged `mainbank`, or an empty text when there is none.
// The scan moves the shared `banks` table, so the position is noted first and put back afterwards.
std::string mainAccountCurrency(Session& session) {
    Table& banks = session.tables.table("banks");
    const std::uint32_t at = banks.recNo();
    std::string code;
    for (banks.goTop(); !banks.eof(); banks.skip())
        if (banks.logical("mainbank")) {
            code = trim(banks.text("moneycode"));
            break;
        }
    // A position beyond the last record names nothing to return to; the table then stays where the
    // scan stopped.
    if (at <= banks.recCount())
        banks.go(at);
    return code;
}

// Reads the record on which the caller has placed `banks` and leaves the table there. Besides
// filling `e` and `st` it sets the session's `bankno`.
void readAccount(Session& s, AccountEntry& e, AccountFormState& st) {
    Table& banks = s.tables.table("banks");
    st.adding = false;
    st.oBKrecno = banks.recNo();
    // The untouched values are kept beside the trimmed ones in `e`, so that save() compares stored
    // data with stored data.
    st.original = recordValues(banks);
    e.bank_desc = trim(banks.text("bank_desc"));
    e.accountno = trim(banks.text("accountno"));
    e.sortcode = trim(banks.text("sortcode"));
    e.address1 = trim(banks.text("address1"));
    e.address2 = trim(banks.text("address2"));
    e.address3 = trim(banks.text("address3"));
    e.postcode = trim(banks.text("postcode"));
    e.phone = trim(banks.text("phone"));
    e.laststatno = banks.number("laststatno");
    e.ovrdrftlmt = banks.number("ovrdrftlmt");
    e.payday = banks.number("payday");
    e.statdays = banks.number("statdays");
    e.days2clear = banks.number("days2clear");
    e.active = banks.logical("active");
    e.usestatref = banks.logical("usestatref");
    e.keepsafedt = banks.date("keepsafedt");
    e.accTypeRow = accountTypeRow(banks.text("acctype"));
    e.moneycode = trim(banks.text("moneycode"));
    const Decimal bankno = banks.number("bankno");
    s.vars.set("bankno", Value(bankno));

    Table& bankstat = s.tables.table("bankstat");
    bankstat.setOrder("BxSno");
    const std::string account = tablestore::str(bankno);
    const auto mine = [&](const Table& t) { return t.number("bankno") == bankno; };
    // The key is the account number followed by the statement number; mine() confirms that the
    // record reached belongs to this account.
    bool found = bankstat.seek(account + tablestore::str(e.laststatno)) && mine(bankstat);
    if (!found) {
        // An account with a single statement whose number the account does
        // not carry: a renumbering that was interrupted between the two
        // records. Its statement is the last one; saving completes it.
        const std::vector<std::uint32_t> all = recordsFrom(bankstat, account, mine);
        // Suppose a change from 5 to 8 stopped after the statement was written: `bankstat` holds 8
        // and `banks` still 5. The entry then takes 8, and the next save moves the transactions
        // left at 5 and brings the account to 8. With several statements there is no telling which
        // is meant, so none is picked.
        if (all.size() == 1) {
            bankstat.go(all.front());
            e.laststatno = bankstat.number("statno");
            found = true;
        }
    }
    if (found) {
        st.oBSrecno = bankstat.recNo();
        e.openingbal = bankstat.number("openingbal");
        st.complete = bankstat.logical("complete");
        const std::vector<std::uint32_t> all = recordsFrom(bankstat, account, mine);
        bool firstComplete = false;
        if (!all.empty()) {
            bankstat.go(all.front());
            firstComplete = bankstat.logical("complete");
        }
        // One open statement may be edited; one reconciled statement, or two of either kind, may
        // not. save() tests this again under a lock, as the answer can go out of date while the
        // form is open.
        st.statementEditable = !(firstComplete || all.size() > 1);
        // Collecting the statements moved the table; this returns to the one that was found.
        bankstat.go(st.oBSrecno);
    } else {
        // Zero means that there is no statement record; save() then leaves the statement's fields
        // alone, whatever statementEditable says.
        st.oBSrecno = 0;
        st.complete.reset();
        e.openingbal = Decimal();
        s.dialogs().notice(kLastStatementNotFound);
    }
    banks.go(st.oBKrecno);
}

// Announces a write just before it is made. When the hook receives 3, two writes of this writer
// have been announced before and the third has not begun. Several replaces on one record count as
// a single write, and the count runs on from one call to the next.
void AccountWriter::willWrite() {
    ++m_writes;
    if (beforeWrite)
        beforeWrite(m_writes);
}

// Creates the account with its first statement and the other users' rights. `e` is changeable
// because a statement number below 1 is corrected in it, so the caller sees the 1 too. The name
// and currency checks come before the lock, so their message boxes hold up no other session.
Outcome AccountWriter::add(AccountEntry& e) {
    Session& s = m_session;
    Outcome out;
    if (!nameGiven(s, e, out))
        return out;
    if (e.laststatno < Decimal::fromInt(1)) {
        e.laststatno = Decimal::fromInt(1);
        box(s, "Statement Number has been set to 1", kQuestion, "Information");
    }
    if (!currencyChosen(s, e, out))
        return out;
    const Decimal statdays = orDefault(e.statdays, 30);
    const Decimal payday = orDefault(e.payday, 1);
    // This user becomes the owner: the code goes into the account's `usercd`, and the loop below
    // creates no rights record for it.
    const Decimal owner = s.vars.numberOr("dbusercd");

    Table& banks = s.tables.table("banks");
    Table& bankstat = s.tables.table("bankstat");
    Table& wsecuser = s.tables.table("wsecuser");
    Table& wsecfile = s.tables.table("wsecfile");
    runtime::LockSet locks(lockWaitMs);
    // The new number is taken and the record appended under the table lock,
    // so two sessions adding at once never share a number.
    if (!locks.table(banks)) {
        box(s, tableInUseText(), kExclamation, runtime::kRecordInUseTitle);
        return out;
    }
    // Noted so that the caller's order can be restored once the account is written.
    const std::string oldOrder = banks.order();
    banks.setOrder("bankno");
    // In `bankno` order the last record has the highest number: after 14 comes 15, and an empty
    // table starts at 1.
    banks.goBottom();
    const Decimal bankno =
        banks.eof() ? Decimal::fromInt(1) : banks.number("bankno") + Decimal::fromInt(1);
    const std::string account = tablestore::str(bankno);
    const auto mine = [&](const Table& t) { return t.number("bankno") == bankno; };

    // Records left by an add of this number that was interrupted before its
    // banks record: no account owns them; they go before the new ones come.
    bankstat.setOrder("BxSno");
    wsecuser.setOrder("BxUCD");
    std::vector<std::pair<Table*, std::uint32_t>> leftovers;
    for (std::uint32_t r : recordsFrom(bankstat, account, mine))
        leftovers.emplace_back(&bankstat, r);
    for (std::uint32_t r : recordsFrom(wsecuser, account, mine))
        leftovers.emplace_back(&wsecuser, r);
    // All leftovers are locked before the first is deleted, so a lock that fails leaves every one
    // of them in place.
    for (auto [t, r] : leftovers)
        if (!locks.record(*t, r)) {
            box(s, tableInUseText(), kExclamation, runtime::kRecordInUseTitle);
            return out;
        }
    for (auto [t, r] : leftovers) {
        willWrite();
        t->go(r);
        t->deleteRecord();
        t->flush();
    }

    willWrite();
    bankstat.appendFrom({{"bankno", bankno},
                         {"statno", e.laststatno},
                         {"openingbal", e.openingbal},
                         {"complete", false},
                         {"statref", trim(tablestore::str(e.laststatno))}});
    bankstat.flush();
    // The other users start without rights on the new account; the owner
    // and the supervisor hold no record and so have full rights.
    std::vector<Decimal> users;
    // The codes are gathered first and the records appended afterwards. With users 1, 2, 3 and 4
    // and owner 3, records are made for 2 and 4.
    for (wsecfile.goTop(); !wsecfile.eof(); wsecfile.skip()) {
        const Decimal user = wsecfile.number("usercd");
        if (user != owner && user != Decimal::fromInt(1))
            users.push_back(user);
    }
    for (const Decimal& user : users) {
        willWrite();
        wsecuser.appendFrom({{"bankno", bankno},
                             {"usercd", user},
                             {"readflag", false},
                             {"writeflag", false},
                             {"transfers", false},
                             {"override", false}});
    }
    // Must come before the account record. A user without a rights record has full rights, so the
    // account must not appear while some of these are still missing.
    wsecuser.flush();

    // This append is what makes the number taken. If the run stops before it, the next add works
    // out the same number from `banks`, clears the statement and rights already written for it and
    // starts afresh.
    willWrite();
    banks.appendFrom({{"bankno", bankno},
                      {"bank_desc", trim(e.bank_desc)},
                      {"accountno", e.accountno},
                      {"sortcode", e.sortcode},
                      {"acctype", accTypeCode(e)},
                      {"address1", e.address1},
                      {"address2", e.address2},
                      {"address3", e.address3},
                      {"postcode", e.postcode},
                      {"phone", e.phone},
                      {"moneycode", e.moneycode},
                      {"ovrdrftlmt", e.ovrdrftlmt},
                      {"laststatno", e.laststatno},
                      {"zrostatbal", e.openingbal},
                      {"statdays", statdays},
                      {"payday", payday},
                      {"days2clear", e.days2clear},
                      {"active", e.active},
                      {"mainbank", false},
                      {"usestatref", e.usestatref},
                      {"usercd", owner}});
    banks.flush();
    const std::uint32_t recno = banks.recNo();
    // The record number was read before the order changes back; go() then puts the table on the
    // new account within the caller's old order.
    banks.setOrder(oldOrder);
    banks.go(recno);
    s.vars.set("pubRecno", Value(static_cast<std::int64_t>(recno)));
    s.vars.set("bankno", Value(bankno));
    out.done = true;
    return out;
}

// Runs in three phases: the checks, then collecting and locking all records concerned, then five
// steps of writing. A refusal or a failed lock therefore ends the call with nothing changed. Steps
// 1 to 4 pass over what already has the wanted value, so repeating a save that was cut short with
// the same entry finishes the rest.
Outcome AccountWriter::save(const AccountEntry& e, const AccountFormState& st) {
    Session& s = m_session;
    Outcome out;
    if (!st.canWrite) {
        box(s, kNoChangeRight, kQuestion, kWarning);
        return out;
    }
    Table& banks = s.tables.table("banks");
    banks.go(st.oBKrecno);
    // Only the step from active to inactive is held against `actrecs`: at 1 it would leave no
    // active account. An account stored as inactive can still be saved.
    if (!e.active && banks.logical("active") && s.vars.numberOr("actrecs") == Decimal::fromInt(1)) {
        box(s, lastActiveInactiveText(), kQuestion, kWarning);
        return out;
    }
    if (!nameGiven(s, e, out) || !currencyChosen(s, e, out))
        return out;
    const Decimal statdays = orDefault(e.statdays, 30);
    const Decimal payday = orDefault(e.payday, 1);

    Table& bankstat = s.tables.table("bankstat");
    Table& trans = s.tables.table("trans");
    Table& storders = s.tables.table("storders");
    runtime::LockSet locks(lockWaitMs);
    // The tests for deletion and for foreign changes come after this lock. Made earlier, their
    // answers could be out of date by the time of the write.
    if (!locks.record(banks, st.oBKrecno)) {
        inUse(s);
        return out;
    }
    banks.go(st.oBKrecno);
    if (banks.deleted()) {
        box(s, deletedElsewhereText(), kQuestion, kWarning);
        return out;
    }
    // Answering yes goes on and replaces the other session's values in the fields that step 5
    // writes; any other answer returns with nothing written.
    if (recordValues(banks) != st.original &&
        s.dialogs().messageBox(changedElsewhereText(), kYesNoNoDefault, "Confirmation required") !=
            platform::answer::kYes)
        return out;
    const Decimal bankno = banks.number("bankno");
    const std::string account = tablestore::str(bankno);
    // The account's own idea of the statement number. After an interrupted renumbering it differs
    // from the one in the statement record, so both are kept and compared.
    const Decimal storedStatno = banks.number("laststatno");

    // Everything the change writes is locked before the first write.
    bool statement = st.statementEditable && st.oBSrecno != 0;
    Decimal oldOpening, oldStatno;
    std::vector<std::uint32_t> moving;
    if (statement) {
        if (!locks.record(bankstat, st.oBSrecno)) {
            inUse(s);
            return out;
        }
        bankstat.go(st.oBSrecno);
        oldOpening = bankstat.number("openingbal");
        oldStatno = bankstat.number("statno");
        // The form allowed the statement fields for the one open statement
        // it found; another session may since have reconciled it or begun
        // a second one. Then the statement, its transactions and zrostatbal
        // are theirs: a change to them is refused, the rest is saved.
        if (!stillOneOpenStatement(bankstat, bankno, st.oBSrecno)) {
            if (e.openingbal != oldOpening || e.laststatno != oldStatno) {
                box(s, statementsChangedElsewhereText(), kQuestion, kWarning);
                return out;
            }
            // From here on step 2 is skipped, as is the part of step 5 that writes zrostatbal and
            // laststatno.
            statement = false;
        }
        // Transactions under either old number are collected, less those that already have the new
        // one. With 5 in the account, 8 in the statement and 8 entered, those at 5 are moved and
        // those at 8 stay.
        if (e.laststatno != storedStatno || e.laststatno != oldStatno) {
            // bxCno's key holds no statement number: renumbering moves
            // nothing within the walk.
            trans.setOrder("bxCno");
            const auto mine = [&](const Table& t) { return t.number("bankno") == bankno; };
            trans.seek(account);
            for (; !trans.eof() && mine(trans); trans.skip()) {
                const Decimal n = trans.number("statno");
                if ((n == storedStatno || n == oldStatno) && n != e.laststatno)
                    moving.push_back(trans.recNo());
            }
        }
    }
    std::vector<std::uint32_t> orders;
    // An order counts only if its TFRbankno is above zero and the account is on either side. For
    // account 4, an order from 4 to 9 and one from 9 to 4 are both taken; one with bankno 4 and
    // TFRbankno 0 is not.
    for (storders.goTop(); !storders.eof(); storders.skip())
        if (storders.number("TFRbankno") > Decimal() &&
            (storders.number("bankno") == bankno || storders.number("TFRbankno") == bankno))
            orders.push_back(storders.recNo());
    std::vector<std::uint32_t> refs;
    // The month table is optional: when it is not open, no references are collected and step 4
    // does nothing.
    const bool months = s.tables.isOpen("wfMonths");
    bankstat.setOrder("BxSno");
    for (std::uint32_t r : recordsFrom(
             bankstat, account, [&](const Table& t) { return t.number("bankno") == bankno; })) {
        bankstat.go(r);
        // The reference is made from the statement's date, so a statement without one is passed
        // over. One that already has a reference keeps it.
        if (months && bankstat.number("statno") > Decimal() && !bankstat.date("statdt").isEmpty() &&
            trim(bankstat.text("statref")).empty())
            refs.push_back(r);
    }
    for (std::uint32_t r : moving)
        if (!locks.record(trans, r)) {
            inUse(s);
            return out;
        }
    for (std::uint32_t r : orders)
        if (!locks.record(storders, r)) {
            inUse(s);
            return out;
        }
    for (std::uint32_t r : refs)
        if (!locks.record(bankstat, r)) {
            inUse(s);
            return out;
        }

    // 1. the transactions of a renumbered statement
    for (std::uint32_t r : moving) {
        // If the run stops in this loop, the account and the statement still hold their old
        // numbers, by which a repeated save finds the transactions not yet moved.
        willWrite();
        trans.go(r);
        trans.replace("statno", e.laststatno);
        trans.flush();
    }
    // 2. the statement itself
    Decimal difference;
    if (statement) {
        bankstat.go(st.oBSrecno);
        // Serves only to tell whether the balance has changed; what gets stored is the entered
        // balance itself.
        difference = e.openingbal - oldOpening;
        if (difference != Decimal() || e.laststatno != oldStatno) {
            willWrite();
            if (difference != Decimal())
                bankstat.replace("openingbal", e.openingbal);
            if (e.laststatno != oldStatno)
                bankstat.replace("statno", e.laststatno);
            bankstat.flush();
        }
    }
    // 3. the currency of the transfers
    for (std::uint32_t r : orders) {
        storders.go(r);
        // The account's side decides the field. For an order from 4 to 9, saving account 4 sets
        // SOmoneycd and saving account 9 sets FOmoneycd.
        const char* field = storders.number("bankno") == bankno ? "SOmoneycd" : "FOmoneycd";
        if (trim(storders.text(field)) == e.moneycode)
            continue;
        willWrite();
        storders.replace(field, e.moneycode);
        storders.flush();
    }
    // 4. statement references from the month table
    if (months) {
        Table& wfMonths = s.tables.table("wfMonths");
        wfMonths.setOrder("monthno");
        for (std::uint32_t r : refs) {
            bankstat.go(r);
            const Date d = bankstat.date("statdt");
            // A month that the table lacks leaves the reference blank, so the next save tries it
            // again.
            if (!wfMonths.seek(FieldValue(Decimal::fromInt(d.month()))))
                continue;
            willWrite();
            bankstat.go(r);
            // If the table names month 3 `March`, a statement dated in March 2021 gets `March
            // 2021`.
            bankstat.replace("statref",
                             trim(wfMonths.text("monthname")) + " " + std::to_string(d.year()));
            bankstat.flush();
        }
    }
    // 5. the account record, last: what the home screen lists
    willWrite();
    banks.go(st.oBKrecno);
    banks.replace("bank_desc", trim(e.bank_desc));
    banks.replace("sortcode", e.sortcode);
    banks.replace("ovrdrftlmt", e.ovrdrftlmt);
    banks.replace("accountno", e.accountno);
    banks.replace("acctype", accTypeCode(e));
    banks.replace("address1", e.address1);
    banks.replace("address2", e.address2);
    banks.replace("address3", e.address3);
    banks.replace("postcode", e.postcode);
    banks.replace("phone", e.phone);
    banks.replace("statdays", statdays);
    banks.replace("payday", payday);
    banks.replace("days2clear", e.days2clear);
    banks.replace("active", e.active);
    banks.replace("moneycode", e.moneycode);
    banks.replace("keepsafedt", e.keepsafedt);
    banks.replace("usestatref", e.usestatref);
    if (statement) {
        // zrostatbal is the opening balance of the account's first
        // statement; the statement is editable only while it is the one
        // statement, so it takes that balance as stored now. Moving it by a
        // difference would miss (or repeat) a save cut short after step 2.
        if (banks.number("zrostatbal") != e.openingbal)
            banks.replace("zrostatbal", e.openingbal);
        // Compared with the account's number and not the statement's, so an account left at 5
        // beside a statement already at 8 is brought to 8 here.
        if (e.laststatno != storedStatno)
            banks.replace("laststatno", e.laststatno);
    }
    banks.flush();
    out.done = true;
    return out;
}

// Deletes the account and the records tied to it once the user agrees. The question is asked
// before any lock is taken, so a dialog left open blocks nobody. After that every record is locked
// before the first is deleted, and one failed lock ends the call with nothing deleted.
Outcome AccountWriter::remove(const AccountFormState& st) {
    Session& s = m_session;
    Outcome out;
    if (!st.canWrite) {
        box(s, kNoDeleteRight, kQuestion, kWarning);
        return out;
    }
    Table& banks = s.tables.table("banks");
    banks.go(st.oBKrecno);
    if (banks.deleted()) {
        box(s, deletedElsewhereText(), kQuestion, kWarning);
        return out;
    }
    // An inactive account may be deleted whatever `actrecs` says, since the number of active ones
    // stays the same.
    if (banks.logical("active") && s.vars.numberOr("actrecs") == Decimal::fromInt(1)) {
        box(s, lastActiveDeleteText(), kQuestion, kWarning);
        return out;
    }
    const Decimal bankno = banks.number("bankno");
    const std::string account = tablestore::str(bankno);
    const auto mine = [&](const Table& t) { return t.number("bankno") == bankno; };

    Table& storders = s.tables.table("storders");
    // Every order that names the account on either side is taken, whereas save() looks at
    // transfers alone. The list is needed this early because the question states how many there
    // are.
    const std::vector<std::uint32_t> orders = recordsWhere(storders, [&](const Table& t) {
        return t.number("bankno") == bankno || t.number("TFRbankno") == bankno;
    });
    Table& trans = s.tables.table("trans");
    trans.setOrder("bxCno");
    trans.seek(account);
    // One seek is enough to know whether any transaction exists. The answer changes only the
    // wording of the question; the records themselves are collected after it.
    const bool hasTransactions = !trans.eof() && mine(trans);
    const long long count = static_cast<long long>(orders.size());
    if (s.dialogs().messageBox(deleteQuestionText(hasTransactions, count), kYesNoNoDefault,
                               hasTransactions ? "Confirmation required"
                                               : "Confirmation Required") != platform::answer::kYes)
        return out;

    // Marked in this order; the banks record goes last, so an interrupted
    // delete leaves the account listed and deleting it again finishes.
    std::vector<std::pair<Table*, std::uint32_t>> marks;
    Table& mybkgrps = s.tables.table("mybkgrps");
    for (std::uint32_t r : recordsWhere(mybkgrps, mine))
        marks.emplace_back(&mybkgrps, r);
    for (std::uint32_t r : orders)
        marks.emplace_back(&storders, r);
    // Each table is put into an order that starts with the account number before recordsFrom()
    // walks it; in another order the walk could stop before it had met all of the account's
    // records.
    trans.setOrder("BxSno");
    for (std::uint32_t r : recordsFrom(trans, account, mine))
        marks.emplace_back(&trans, r);
    Table& expelts = s.tables.table("expelts");
    expelts.setOrder("bankxcheq");
    for (std::uint32_t r : recordsFrom(expelts, account, mine))
        marks.emplace_back(&expelts, r);
    Table& bankstat = s.tables.table("bankstat");
    bankstat.setOrder("BxSno");
    for (std::uint32_t r : recordsFrom(bankstat, account, mine))
        marks.emplace_back(&bankstat, r);
    Table& wsecuser = s.tables.table("wsecuser");
    wsecuser.setOrder("BxUCD");
    for (std::uint32_t r : recordsFrom(wsecuser, account, mine))
        marks.emplace_back(&wsecuser, r);
    marks.emplace_back(&banks, st.oBKrecno);

    runtime::LockSet locks(lockWaitMs);
    for (auto [t, r] : marks)
        if (!locks.record(*t, r)) {
            inUse(s);
            return out;
        }
    for (auto [t, r] : marks) {
        t->go(r);
        // Another session may have deleted the record between the collecting and the lock. It is
        // then passed over and not counted as a write.
        if (t->deleted())
            continue;
        willWrite();
        t->deleteRecord();
        t->flush();
    }
    box(s, deletedText(), kQuestion, "Information...");
    out.done = true;
    return out;
}

// Turns the protected date feature on or off for the current user. The preference is written and
// flushed before `pukeepsafe` is set, so the session does not run ahead of what is stored. Refused
// covers each case that leaves the setting as it was: a date still in use, no preference record,
// or a question not answered with yes.
ProtectionSwitch switchProtectedDates(Session& s, bool ticked) {
    if (!ticked) {
        Table& banks = s.tables.table("banks");
        const std::uint32_t at = banks.recNo();
        std::string example;
        bool any = false;
        // A single protected date is enough to refuse, so the scan stops at the first one, and
        // that account's name serves as the example in the message.
        for (banks.goTop(); !banks.eof(); banks.skip())
            if (!banks.date("keepsafedt").isEmpty()) {
                any = true;
                example = trim(banks.text("bank_desc"));
                break;
            }
        // The place in `banks` is restored before the outcome is decided, so a refusal also leaves
        // the table where the caller had it.
        if (at <= banks.recCount())
            banks.go(at);
        if (any) {
            box(s, cannotDisableProtectionText(example), kQuestion, kWarning);
            return ProtectionSwitch::Refused;
        }
    }
    runtime::TableUse userpref(s, "userpref", "usercd");
    if (!userpref->seek(FieldValue(s.vars.numberOr("puusercd")))) {
        box(s, "Unable to apply this change. Not found in USERPREF", kQuestion, kWarning);
        return ProtectionSwitch::Refused;
    }
    if (ticked) {
        userpref->replace("uskeepsafe", true);
        userpref->flush();
        box(s, protectionEnabledText(), kQuestion, "Information");
        s.vars.set("pukeepsafe", Value(true));
        return ProtectionSwitch::Enabled;
    }
    // Only switching off needs a confirmation; switching on has returned above after telling the
    // user.
    if (s.dialogs().messageBox("Do you wish to disable the Protected Date feature?",
                               kYesNoNoDefault, "Confirmation Required") != platform::answer::kYes)
        return ProtectionSwitch::Refused;
    userpref->replace("uskeepsafe", false);
    userpref->flush();
    box(s, protectionDisabledText(), kQuestion, "Information");
    s.vars.set("pukeepsafe", Value(false));
    return ProtectionSwitch::Disabled;
}

} // namespace cofferly::home
