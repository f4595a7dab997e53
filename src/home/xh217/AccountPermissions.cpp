/*
 * Lists users with their rights on one account and carries one user's edit from choice to save.
 * fill() builds the rows, choose() copies one user's stored rights into m_boxes, the change
 * methods alter those boxes under their mutual rules, and save() checks the request before handing
 * it to saveOwner() or saveRights(). Nothing reaches the tables before save(). m_ousercd and
 * m_oRecno carry the chosen user from choose() to the save, and m_editing guards that order:
 * choose() sets it and fill() clears it.
 */
#include "home/xh217/AccountPermissions.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/access/RecordLocks.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/Table.h"

namespace cofferly::home {

namespace style = platform::style;
using tablestore::FieldValue;
using tablestore::Table;

namespace {

constexpr const char* kWarning = "Warning";
constexpr const char* kHint = "Hint";

std::string readDeniedText(const char* reason) {
    return std::string("Cannot remove READ permission\n\n") + reason;
}

} // namespace

std::string rightsText(bool hasRecord, bool isOwner, bool read, bool write, bool override,
                       bool transfers) {
    if (!hasRecord)
        return isOwner ? "-OWN-Full Permissions" : "** Full Permissions";
    // Read opens with its own hyphen and each later letter closes with one,
    // so read and write read "-r-w-"; without read the text starts at the
    // first letter present ("t-").
    std::string letters;
    if (read)
        letters += "-r-";
    if (write)
        letters += "w-";
    if (override)
        letters += "o-";
    if (transfers)
        letters += "t-";
    // Taken before the owner prefix goes in, because it decides both the prefix's closing hyphen
    // and the suffix. An owner with only read gives "-own-r-"; an owner whose record has no flag
    // set gives "-own-No Permissions".
    const bool none = letters.empty();
    std::string text;
    if (isOwner)
        text = none ? "-own-" : "-own" + letters;
    else
        text = letters;
    if (none)
        text += "No Permissions";
    return text;
}

std::string ownerDeniedText() {
    return "Owner change (un-check) has been denied\n\n"
           "To remove ownership, re-assign the Account to another User.\n"
           "That action will also remove ownership rights from this User\n\n"
           "Why do it that way?\n"
           "If Owner rights were taken off the current owner, then the\n"
           "account would be left without an Owner";
}

// Reads the account from wherever `banks` stands now, so the caller must have positioned it first.
// The record number is kept because later calls need to return to this record.
AccountPermissions::AccountPermissions(Session& session, bool canWrite)
    : m_session(session), m_canWrite(canWrite),
      m_ownerBoxShown(session.vars.number("dbusercd") == Decimal::fromInt(1)) {
    Table& banks = m_session.tables.table("banks");
    m_bkRecno = banks.recNo();
    m_bankno = m_session.vars.number("bankno");
    m_accountName = banks.trimmed("bank_desc");
}

// Goes back to the account's record on every call and reads the stored owner afresh, so no cached
// owner can go stale. As a side effect `banks` is left on that record.
Decimal AccountPermissions::currentOwner() {
    Table& banks = m_session.tables.table("banks");
    banks.go(m_bkRecno);
    return banks.number("usercd");
}

bool AccountPermissions::isOwner(const Decimal& usercd) {
    return currentOwner() == usercd;
}

// Account number first, then user, matching the order BxUCD that every seek with this key sets
// beforehand. saveRights() builds the same string from a record's fields to compare, so the two
// must change together.
std::string AccountPermissions::rightsKey(const Decimal& usercd) const {
    return tablestore::str(m_bankno) + tablestore::str(usercd);
}

// An owner code of zero means no owner and is answered without a lookup. The user table's previous
// order is put back after the seek, though not its record position.
std::string AccountPermissions::ownerText() {
    const Decimal owner = currentOwner();
    if (owner.isZero())
        return kOwnerNotAssigned;
    Table& users = m_session.tables.table("wsecfile");
    const std::string was = users.order();
    users.setOrder("usercd");
    const bool found = users.seek(FieldValue(owner));
    std::string name = found ? users.trimmed("username") : kOwnerNotFound;
    users.setOrder(was);
    return name;
}

void AccountPermissions::fill() {
    const Decimal owner = currentOwner();
    Table& rights = m_session.tables.table("wsecuser");
    Table& users = m_session.tables.table("wsecfile");
    // The two orders serve different purposes: BxUCD lets each user's rights be found by key,
    // while "username" makes the walk below run by name.
    rights.setOrder("BxUCD");
    users.setOrder("username");
    const int nameWidth = runtime::fieldWidth(users, "username", 25);
    m_rows.clear();
    for (users.goTop(); !users.eof(); users.skip()) {
        PermissionRow row;
        row.username = users.text("username");
        row.usercd = users.number("usercd");
        const bool own = row.usercd == owner;
        std::string rightsPart;
        // One seek per user. Without a hit, row.recno keeps its 0 and the user is shown with full
        // permissions.
        if (rights.seek(rightsKey(row.usercd))) {
            row.recno = rights.recNo();
            rightsPart =
                rightsText(true, own, rights.logical("readflag"), rights.logical("writeflag"),
                           rights.logical("override"), rights.logical("transfers"));
        } else {
            rightsPart = rightsText(false, own, false, false, false, false);
        }
        row.text = runtime::padTo(row.username, nameWidth) + " " + rightsPart;
        m_rows.push_back(std::move(row));
    }
    // Keeps the list from being empty. The row is flagged as a placeholder so that choose()
    // refuses it instead of editing rights for a user who is not listed.
    if (m_rows.empty()) {
        PermissionRow row;
        row.text = kNoUsersRow;
        row.usercd = m_session.vars.number("initno");
        row.placeholder = true;
        m_rows.push_back(std::move(row));
    }
    // Any edit in progress ends here, so save() asks for a new choice after each refill.
    m_editing = false;
}

bool AccountPermissions::choose(int row) {
    if (row < 1 || row > static_cast<int>(m_rows.size())) {
        m_session.dialogs().messageBox("Select a User", style::kExclamation, kHint);
        return false;
    }
    const PermissionRow& r = m_rows[static_cast<std::size_t>(row - 1)];
    if (r.placeholder) {
        m_session.dialogs().messageBox("Add a user to the list", style::kExclamation, kHint);
        return false;
    }
    m_editing = true;
    m_chosenName = runtime::trim(r.username);
    m_ousercd = r.usercd;
    m_oRecno = 0;
    // Starts from full rights without ownership, which is what a user with no `wsecuser` record
    // has. A record found below overwrites the four flags, and ownership is always set from
    // `banks`.
    m_boxes = PermissionBoxes{true, true, true, true, false};
    Table& rights = m_session.tables.table("wsecuser");
    rights.setOrder("BxUCD");
    if (rights.seek(rightsKey(r.usercd))) {
        // Stays 0 when the user had no record at this moment; saveRights() uses that to notice a
        // record that has appeared since.
        m_oRecno = rights.recNo();
        m_boxes.read = rights.logical("readflag");
        m_boxes.write = rights.logical("writeflag");
        m_boxes.override = rights.logical("override");
        m_boxes.transfers = rights.logical("transfers");
    }
    m_boxes.owner = isOwner(r.usercd);
    return true;
}

// Read can go only when neither ownership nor write depends on it, so the user has to untick write
// first. Override is cleared along with it, but transfers stays as it was, which makes transfers
// alone a possible result.
void AccountPermissions::changeRead(bool ticked) {
    if (ticked) {
        m_boxes.read = true;
        return;
    }
    if (m_boxes.owner) {
        m_session.dialogs().messageBox(readDeniedText("The OWNER must be granted READ permission"),
                                       style::kQuestion, kWarning);
        m_boxes.read = true;
        return;
    }
    if (m_boxes.write) {
        m_session.dialogs().messageBox(readDeniedText("You must allow READ when WRITE is checked"),
                                       style::kQuestion, kWarning);
        m_boxes.read = true;
        return;
    }
    m_boxes.read = false;
    m_boxes.write = false;
    m_boxes.override = false;
}

// Ticking write pulls in read and transfers, both of which it requires, and leaves override alone.
// Unticking it drops override, which cannot stand without write, and keeps read and transfers.
void AccountPermissions::changeWrite(bool ticked) {
    if (ticked) {
        m_boxes.write = true;
        m_boxes.transfers = true;
        m_boxes.read = true;
        return;
    }
    if (m_boxes.owner) {
        m_session.dialogs().messageBox(
            "Cannot remove WRITE permission\n\nThe OWNER must be granted WRITE permission",
            style::kQuestion, kWarning);
        m_boxes.write = true;
        return;
    }
    m_boxes.write = false;
    m_boxes.override = false;
}

void AccountPermissions::changeOverride(bool ticked) {
    if (ticked && !m_boxes.write) {
        m_session.dialogs().messageBox(
            "WRITE permissions must be allowed before you can apply Override", style::kQuestion,
            kWarning);
        m_boxes.override = false;
        return;
    }
    m_boxes.override = ticked;
}

// The counterpart of changeWrite(): write implies transfers, so transfers can be unticked only
// after write is.
void AccountPermissions::changeTransfers(bool ticked) {
    if (!ticked && m_boxes.write) {
        m_session.dialogs().messageBox("Transfers cannot be denied when user has WRITE permission",
                                       style::kQuestion, kWarning);
        m_boxes.transfers = true;
        return;
    }
    m_boxes.transfers = ticked;
}

// Ticking grants all four rights at once. Unticking changes only this box; whether ownership may
// really be given up is decided in save().
void AccountPermissions::changeOwner(bool ticked) {
    m_boxes.owner = ticked;
    if (ticked) {
        m_boxes.override = true;
        m_boxes.transfers = true;
        m_boxes.read = true;
        m_boxes.write = true;
    }
}

bool AccountPermissions::mayChange(const Decimal& usercd) {
    // Write right on the account lets a user set the rights of the others;
    // it must not let him raise his own (override), nor narrow those of the
    // owner or the supervisor, whose full rights the checks rely on.
    const Decimal supervisor = Decimal::fromInt(1);
    const Decimal me = m_session.vars.number("dbusercd");
    if (me == supervisor)
        return true;
    // With owner 7 and signed-in user 5, user 3 may be changed, but 5, 7 and 1 may not.
    return usercd != me && usercd != supervisor && !isOwner(usercd);
}

void AccountPermissions::refused() {
    m_session.dialogs().messageBox(runtime::recordInUseText(), style::kExclamation,
                                   runtime::kRecordInUseTitle);
}

// The checks run from general to specific: right to change the account, a chosen user, a protected
// user, then ownership. From the protected-user check on, every outcome ends in fill(), which
// discards the ticks and shows what is stored.
void AccountPermissions::save() {
    if (!m_canWrite) {
        m_session.dialogs().messageBox("You do not have permissions to make changes to this record",
                                       style::kQuestion, kWarning);
        m_editing = false;
        return;
    }
    if (!m_editing) {
        m_session.dialogs().messageBox("Select a User", style::kExclamation, kHint);
        return;
    }
    if (!mayChange(m_ousercd)) {
        m_session.dialogs().messageBox(kProtectedUserText, style::kQuestion, kWarning);
        fill();
        return;
    }
    if (m_ownerBoxShown) {
        // Compares the box with the owner stored now, not the one seen when the user was chosen.
        // Only a newly ticked box changes the owner; when box and stored owner agree, the save
        // goes on to the four rights.
        const bool owner = isOwner(m_ousercd);
        if (m_boxes.owner && !owner) {
            saveOwner();
            fill();
            return;
        }
        if (!m_boxes.owner && owner) {
            m_session.dialogs().messageBox(ownerDeniedText(), style::kQuestion, kWarning);
            fill();
            return;
        }
    }
    saveRights();
    fill();
}

void AccountPermissions::saveOwner() {
    Table& banks = m_session.tables.table("banks");
    Table& rights = m_session.tables.table("wsecuser");
    runtime::LockSet locks;
    // Both locks are obtained before the first write, so a refusal of either leaves both tables
    // unchanged.
    if (!locks.record(banks, m_bkRecno) || !locks.table(rights)) {
        refused();
        return;
    }
    // The rights record first: see the header for why this order.
    rights.setOrder("BxUCD");
    const std::string key = rightsKey(m_ousercd);
    // Repeats until the seek fails, so duplicate records for the same key go too. It ends because
    // a deleted record is no longer found by the seek.
    while (rights.seek(key))
        rights.deleteRecord(); // full rights need no record
    // Flushed before `banks` is touched, to keep the two writes in the intended order.
    rights.flush();
    banks.go(m_bkRecno);
    banks.replace("usercd", FieldValue(m_ousercd));
    banks.flush();
}

// Ends in one of four ways: all rights granted removes the record, an existing record is updated,
// a deleted one is recalled, or a new one is appended. The table lock spans the search and the
// write, since the choice between them depends on no other session adding a record in between.
void AccountPermissions::saveRights() {
    Table& rights = m_session.tables.table("wsecuser");
    runtime::LockSet locks;
    if (!locks.table(rights)) {
        refused();
        return;
    }
    rights.setOrder("BxUCD");
    const std::string key = rightsKey(m_ousercd);
    const PermissionBoxes b = m_boxes;
    // Full rights are stored as the absence of a record, so nothing is written with all four flags
    // set.
    if (b.read && b.write && b.override && b.transfers) {
        while (rights.seek(key))
            rights.deleteRecord();
        rights.flush();
        return;
    }
    auto writeFlags = [&] {
        rights.replace("readflag", b.read);
        rights.replace("writeflag", b.write);
        rights.replace("override", b.override);
        rights.replace("transfers", b.transfers);
    };
    if (rights.seek(key)) {
        // The user was chosen as having no record, yet one exists now. In the opposite case, a
        // record that has vanished since, the seek above fails and the code below recalls or
        // appends one.
        if (m_oRecno == 0) {
            // Added by another session since the list was filled: the
            // stored record stands, and the list shows it.
            m_session.dialogs().messageBox(kChangedMeanwhileText, style::kExclamation, kWarning);
            return;
        }
        writeFlags();
        rights.flush();
        return;
    }
    // No live record: recall a deleted one of the same key, or add one.
    std::uint32_t deletedRecno = 0;
    {
        // The inner block limits the view of deleted records to this search.
        tablestore::ShowDeleted all(rights);
        for (bool hit = rights.seek(key); hit && !rights.eof(); rights.skip()) {
            // skip() runs on into the next key's records, so each record's own key is compared and
            // the walk stops at the first different one.
            if (tablestore::str(rights.number("bankno")) +
                    tablestore::str(rights.number("usercd")) !=
                key)
                break;
            if (rights.deleted()) {
                deletedRecno = rights.recNo();
                break;
            }
        }
    }
    if (deletedRecno != 0) {
        rights.go(deletedRecno);
        rights.recall();
        // A recalled record still holds the flags it was deleted with, so all four are
        // overwritten. Its account and user already match the key.
        writeFlags();
    } else {
        rights.appendFrom({{"bankno", FieldValue(m_bankno)},
                           {"usercd", FieldValue(m_ousercd)},
                           {"readflag", b.read},
                           {"writeflag", b.write},
                           {"override", b.override},
                           {"transfers", b.transfers}});
    }
    rights.flush();
}

} // namespace cofferly::home
