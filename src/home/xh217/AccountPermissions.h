#pragma once
// AccountPermissions: what the permissions screen BS403S04 does, without
// widgets. It lists every user of the database (`wsecfile`, name order) with
// his rights on one account (`wsecuser`, no record = full rights), keeps the
// rules between the five boxes, and saves a user's rights by adding,
// changing, deleting or recalling his `wsecuser` record; the supervisor can
// also make another user the owner (`banks.usercd`).
//
// Sharing the data folder: every save takes its locks first (the account's
// `banks` record for an owner change, the `wsecuser` table for rights, so
// that no two sessions append a record for the same account and user) and
// writes nothing when one is refused; the user is told and the list shows
// the stored state again. Records are found by their key at the moment of
// saving, not by the record number remembered when the list was filled.
// An owner change deletes the new owner's rights record before it writes
// `banks.usercd`: an interruption between the two leaves him with the full
// rights he was being given anyway, the old owner still the owner, and
// choosing him, ticking "Owner" and saving again completes the change.
//
// Messages go through the session's Dialogs with the texts below.

#include "tablestore/Decimal.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::home {

// One line of the user list `USRS`.
struct PermissionRow {
    std::string text;         // the shown rights text
    std::uint32_t recno = 0;  // the user's `wsecuser` record for the account, 0 = none
    std::string username;     // as stored
    Decimal usercd;           // `initno` on the placeholder row
    bool placeholder = false; // "All users have full permissions"
};

// The ticks of the five boxes.
struct PermissionBoxes {
    bool read = false;
    bool write = false;
    bool override = false;
    bool transfers = false;
    bool owner = false;
    bool operator==(const PermissionBoxes&) const = default;
};

// The rights part of a row's text (after the name and a space): for a user
// with a record the flags present in the order read, write, override,
// transfers as "-r-", "w-", "o-", "t-" ("-r-w-o-t-" for all four, "t-" for
// transfers alone), "-own" in front for the owner ("-own-" when no flag is
// present) and "No Permissions" appended when none is; without a record
// "-OWN-Full Permissions" for the owner and "** Full Permissions" for others.
std::string rightsText(bool hasRecord, bool isOwner, bool read, bool write, bool override,
                       bool transfers);

// The screen's texts (lines joined with "\n").
std::string ownerDeniedText();
// Only the supervisor changes his own rights, the owner's or the supervisor's.
inline constexpr const char* kProtectedUserText =
    "Only the Supervisor can change your own permissions,\n"
    "or those of the account owner or of the Supervisor";
inline constexpr const char* kChangedMeanwhileText =
    "The permissions of this user were changed by another user.\n\n"
    "Your change has not been saved; the list shows the stored permissions.";
inline constexpr const char* kNoUsersRow = "All users have full permissions";
inline constexpr const char* kOwnerNotAssigned = "Owner has not been assigned";
inline constexpr const char* kOwnerNotFound = "ERROR:- Not found in WSECFILE";

class AccountPermissions {
public:
    // `banks` is on the account (the session variable `bankno` holds its
    // number); `canWrite`: the signed-in user may change this account.
    // Tables used (open in the session): banks, wsecfile, wsecuser.
    AccountPermissions(Session& session, bool canWrite);

    bool canWrite() const { return m_canWrite; }
    // The owner box is offered to the supervisor (`dbusercd` 1) only.
    bool ownerBoxShown() const { return m_ownerBoxShown; }
    std::uint32_t bkRecno() const { return m_bkRecno; }
    const Decimal& bankno() const { return m_bankno; }
    const std::string& accountName() const { return m_accountName; }
    // The owner's name, or one of the two notices.
    std::string ownerText();

    // Fills the list from the tables as stored and switches editing off.
    void fill();
    const std::vector<PermissionRow>& rows() const { return m_rows; }

    // Chooses list row `row` (1-based; 0 or out of range = no valid row).
    // A user row switches editing on and sets the boxes from his rights;
    // otherwise the hint box and false.
    bool choose(int row);
    // The editing controls (boxes, name, "Save Changes") are enabled.
    bool editing() const { return m_editing; }
    const PermissionBoxes& boxes() const { return m_boxes; }
    const std::string& chosenName() const { return m_chosenName; }
    const Decimal& ousercd() const { return m_ousercd; }
    std::uint32_t oRecno() const { return m_oRecno; }

    // The user changes one tick; the rules between the boxes apply (a
    // refused change shows its box and puts the tick back).
    void changeRead(bool ticked);
    void changeWrite(bool ticked);
    void changeOverride(bool ticked);
    void changeTransfers(bool ticked);
    void changeOwner(bool ticked);

    // "Save Changes". Refills the list afterwards (editing off).
    void save();

private:
    bool isOwner(const Decimal& usercd);
    bool mayChange(const Decimal& usercd);
    Decimal currentOwner();
    std::string rightsKey(const Decimal& usercd) const;
    void saveOwner();
    void saveRights();
    void refused();

    Session& m_session;
    bool m_canWrite;
    bool m_ownerBoxShown;
    std::uint32_t m_bkRecno = 0;
    Decimal m_bankno;
    std::string m_accountName;
    std::vector<PermissionRow> m_rows;
    bool m_editing = false;
    PermissionBoxes m_boxes;
    std::string m_chosenName;
    Decimal m_ousercd;
    std::uint32_t m_oRecno = 0;
};

} // namespace cofferly::home
