/*
 * Keeps the home screen's rules over `banks`: who may write to an account, which account is main,
 * and that one account stays active. A change that depends on other records is decided under the
 * table lock and flushed before that lock is given up; scans made without it only advise or are
 * repeated under it. The functions share the current record of `banks`, so some need it positioned
 * beforehand and others move it. The rest supplies the list's menu and message texts.
 */
#include "home/xh217/HomeRules.h"

#include "home/xh217/AccountTexts.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/access/AccessRights.h"
#include "runtime/access/RecordLocks.h"
#include "tablestore/Table.h"

namespace cofferly::home {

using tablestore::Table;

namespace {

// Sixteen characters, the same width as the blanks setAccountActive writes for an active account.
constexpr const char* kInactiveMarker = "*** INACTIVE ***";

// Joins the lines with newlines. An empty entry after the first text gives a blank line; empty
// entries at the very start would vanish, because no newline is added while the result is still
// empty.
std::string joinLines(std::initializer_list<const char*> lines) {
    std::string out;
    for (const char* l : lines) {
        if (!out.empty())
            out += '\n';
        out += l;
    }
    return out;
}

} // namespace

// Judges the current `banks` record, so the caller must have positioned it. Without `pwon`, or
// when the record's `usercd` is the session's own, the answer is Write and the access checks are
// not consulted. `banks` is the selected table on return in every case.
WriteRight accountWriteRight(Session& session) {
    Table& banks = session.tables.table("banks");
    session.tables.select("banks");
    if (!session.vars.logicalOr("pwon"))
        return WriteRight::Write;
    if (banks.number("usercd") == session.vars.number("dbusercd"))
        return WriteRight::Write;
    const Decimal bankno = banks.number("bankno");
    // The checks move wsecuser and select it; banks keeps its record.
    WriteRight right = WriteRight::Write;
    // Reading is tested first, so an account that cannot be read gives NoAccess whatever its write
    // right.
    if (!runtime::CanIread(session, bankno))
        right = WriteRight::NoAccess;
    else if (!runtime::CanIwrite(session, bankno))
        right = WriteRight::ReadOnly;
    session.tables.select("banks");
    return right;
}

// Walks the whole table and then returns to the caller's record, so it can be used in the middle
// of work on one account.
int countActiveAccounts(Session& session) {
    Table& banks = session.tables.table("banks");
    const std::uint32_t at = banks.recNo();
    int count = 0;
    for (banks.goTop(); !banks.eof(); banks.skip())
        if (banks.logical("active"))
            ++count;
    // A number above the record count means the table stood past its last record; there is nothing
    // to go back to, and it stays at the end.
    if (at <= banks.recCount())
        banks.go(at);
    return count;
}

namespace {

// What the main-account rule would change in `banks`, scanned in
// description order: the inactive accounts still marked main (when
// clearing them) and the account to mark when no active one is.
struct MainFix {
    int active = 0;
    std::vector<std::uint32_t> clear;
    std::uint32_t mark = 0;
    bool needed() const { return !clear.empty() || mark != 0; }
};

// Only reads and collects record numbers, leaving the writes to the caller. Example in description
// order: A active, B inactive but main, C active. With clearing on, the result is active 2, clear
// {B}, mark C, since the last active account is chosen. With clearing off, B keeps its mark and C
// is still marked. With no active account, `mark` stays 0.
MainFix scanMainRule(Table& banks, bool clearInactiveMain) {
    MainFix fix;
    bool haveMain = false;
    std::uint32_t lastActive = 0;
    for (banks.goTop(); !banks.eof(); banks.skip()) {
        if (!banks.logical("active")) {
            if (clearInactiveMain && banks.logical("mainbank"))
                fix.clear.push_back(banks.recNo());
            continue;
        }
        ++fix.active;
        lastActive = banks.recNo();
        if (banks.logical("mainbank"))
            haveMain = true;
    }
    if (!haveMain)
        fix.mark = lastActive;
    return fix;
}

void recordInUse(Session& session) {
    session.dialogs().messageBox(runtime::recordInUseText(), platform::style::kExclamation,
                                 runtime::kRecordInUseTitle);
}

} // namespace

// Leaves `banks` selected, ordered by `bank_desc` and moved off the caller's record.
int recountActiveAccounts(Session& session, bool clearInactiveMain) {
    Table& banks = session.tables.table("banks");
    session.tables.select("banks");
    banks.setOrder("bank_desc");
    MainFix fix = scanMainRule(banks, clearInactiveMain);
    // The first scan runs without a lock, so a table that already meets the rule is never locked.
    if (fix.needed()) {
        // Which account is main is a rule over all of banks, so it is put
        // right under the table lock and decided again under it: another
        // session may have marked one meanwhile. Kept by another session
        // past the wait, the rule is put right at the next recount.
        runtime::LockSet locks;
        if (locks.table(banks)) {
            fix = scanMainRule(banks, clearInactiveMain);
            for (std::uint32_t r : fix.clear) {
                banks.go(r);
                banks.replace("mainbank", false);
            }
            if (fix.mark != 0) {
                banks.go(fix.mark);
                banks.replace("mainbank", true);
            }
            banks.flush();
        }
    }
    // The count comes from the scan under the lock if there was one, otherwise from the first.
    session.vars.set("actrecs", Value(fix.active));
    return fix.active;
}

// Tests the current `banks` record without a lock, so the answer can be outdated by the time of
// the change; setAccountActive decides again. Switching an inactive account on is always allowed.
bool switchActiveAllowed(Session& session) {
    Table& banks = session.tables.table("banks");
    if (!banks.logical("active") || countActiveAccounts(session) > 1)
        return true;
    session.dialogs().messageBox(lastActiveInactiveText(), platform::style::kQuestion, "Warning");
    return false;
}

bool setMainAccount(Session& session, std::uint32_t recno) {
    Table& banks = session.tables.table("banks");
    // Exactly one account is main: the marks of every record are decided
    // together, under the table lock, from what is stored then.
    runtime::LockSet locks;
    if (!locks.table(banks)) {
        recordInUse(session);
        return false;
    }
    banks.go(recno);
    if (banks.deleted() || !banks.logical("active")) {
        session.dialogs().messageBox(inactiveMainText(), platform::style::kQuestion, "Warning");
        return false;
    }
    // Old marks go before the new one is set, so an interruption can leave no main account but not
    // two from this change. recountActiveAccounts then marks an active one, though not necessarily
    // this one.
    for (banks.goTop(); !banks.eof(); banks.skip())
        if (banks.recNo() != recno && banks.logical("mainbank"))
            banks.replace("mainbank", false);
    // The loop ended past the last record, so the chosen one must be found again before writing.
    banks.go(recno);
    banks.replace("mainbank", true);
    banks.flush();
    return true;
}

// Changes `banks` first, then the matching rows of `wfAccounts`, so a refusal leaves the displayed
// list untouched. The `mainbank` mark is not changed here; recountActiveAccounts settles it.
bool setAccountActive(Session& session, std::uint32_t recno, bool active) {
    Table& banks = session.tables.table("banks");
    // At least one account stays active: switching one off is decided under
    // the table lock against the accounts active then.
    runtime::LockSet locks;
    if (!locks.table(banks)) {
        recordInUse(session);
        banks.go(recno);
        return false;
    }
    banks.go(recno);
    if (banks.deleted()) {
        session.dialogs().messageBox(deletedElsewhereText(), platform::style::kQuestion, "Warning");
        return false;
    }
    // Only a real change from active to inactive is tested. With one active account, switching
    // that one off is refused, while "switching off" one already inactive passes.
    if (!active && banks.logical("active") && countActiveAccounts(session) <= 1) {
        session.dialogs().messageBox(lastActiveInactiveText(), platform::style::kQuestion,
                                     "Warning");
        banks.go(recno);
        return false;
    }
    banks.go(recno);
    banks.replace("active", active);
    banks.flush();
    locks.release();
    Table& accounts = session.tables.table("wfAccounts");
    // Rows are matched by `recnum`, the record number in `banks`, and the scan goes on after a
    // match.
    for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
        if (static_cast<std::uint32_t>(accounts.number("recnum").toInt()) != recno)
            continue;
        accounts.replace("active", active);
        accounts.replace("activemsg", active ? std::string(16, ' ') : std::string(kInactiveMarker));
    }
    banks.go(recno);
    return true;
}

// Off an account line all three items are disabled and the last reads "Set as InActive". "Set as
// Main Account" stays enabled for an inactive account; setMainAccount refuses it with a message.
std::vector<runtime::MenuEntry> listMenuEntries(bool accountLine, bool active, bool isMain) {
    using runtime::MenuEntry;
    MenuEntry edit = MenuEntry::item("Edit this item");
    MenuEntry main = MenuEntry::item("Set as Main Account");
    MenuEntry flip = MenuEntry::item(accountLine && !active ? "Set as ACTIVE" : "Set as InActive");
    edit.disabled = !accountLine;
    main.disabled = !accountLine || isMain;
    flip.disabled = !accountLine;
    return {edit, MenuEntry::line(), main, MenuEntry::line(), flip};
}

std::string inactiveTransactionsText() {
    return joinLines({"Cannot show Transactions", "", "Reason", "This account is INACTIVE", "",
                      "TIP:-",
                      "To view transactions in this account, you must Re-Activate the account",
                      "Use the Program Setup>My Accounts- BS403 to reactivate this Account and try "
                      "again"});
}

std::string inactiveMainText() {
    return "An INACTIVE account cannot be the Main Account";
}

std::string moreText() {
    return joinLines({"All other Cofferly programs can be selected and started from the Menu.", "",
                      "More Info",
                      "1) After using other programs, you can display this screen again at any "
                      "time by clicking the Home button (beside the EXIT button)",
                      "", "2) This screen can be resized and repositioned as desired"});
}

std::string addTransactionsHint() {
    return joinLines({"Select a Bank Account (above)", "Then click this button.", "",
                      "In the next screen:-",
                      "Click the Add Debits or Add Credits button to add a transaction", "",
                      "Uncheck Show Help Balloons to suppress this message"});
}

std::string closeHint() {
    return joinLines({"Close this screen", "", "To re-open, Click the Home button", "",
                      "Uncheck Show Help Balloons to suppress this message"});
}

} // namespace cofferly::home
