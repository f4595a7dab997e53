#pragma once
// HomeRules: what the home screen decides about accounts, without widgets -
// the write right of its account actions, the count of active accounts and
// the main-account rule after a child form changed `banks`, the list menu's
// entries, and the two fields the screen writes itself (`active`,
// `mainbank`). The screen XH217S01 calls these; tests call them directly.

#include "runtime/forms/Form.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::home {

enum class WriteRight {
    Write,    // may change the account
    ReadOnly, // may read it only
    NoAccess, // may not even read it
};

// The right of the signed-in user on the current record of `banks`: write
// while password protection (`pwon`) is off or the user owns the account
// (`usercd` = `dbusercd`); otherwise the user's `wsecuser` record decides,
// and no record means write. Leaves `banks` selected and on its record.
WriteRight accountWriteRight(Session& session);

// Active accounts in `banks` (deleted records hidden).
int countActiveAccounts(Session& session);

// The rule after the account form closed: going through `banks` in
// description order, optionally clear `mainbank` on every inactive account
// (after an edit), count the active accounts into `actrecs`, and when no
// active account is the main one mark the last active account. The marks
// are written under the table lock of `banks`, decided again under it; when
// another session keeps it past the wait they are left for the next
// recount. Returns the count; `banks` is left in description order.
int recountActiveAccounts(Session& session, bool clearInactiveMain);

// "Set as InActive" on the current record of `banks`: refused, with the
// account form's box, when it is the only active account. Switching an
// inactive account on is always allowed.
bool switchActiveAllowed(Session& session);

// Marks record `recno` of `banks` as the one main account and clears the
// mark on every other account, all under the table lock of `banks`. False,
// with a box and nothing written, when another session keeps the table
// locked past the wait or the account is no longer active.
bool setMainAccount(Session& session, std::uint32_t recno);
// Sets `active` of record `recno` of `banks` under the table lock, and of
// its row in `wfAccounts` with the inactive marker. False, with a box and
// nothing written, when another session keeps the table locked, the
// account was deleted meanwhile, or it is the last active account.
bool setAccountActive(Session& session, std::uint32_t recno, bool active);

// The list's shortcut menu: "Edit this item", a line, "Set as Main Account",
// a line, and "Set as InActive" / "Set as ACTIVE". Without an account line
// every entry is disabled and the last reads "Set as InActive".
std::vector<runtime::MenuEntry> listMenuEntries(bool accountLine, bool active, bool isMain);

// The screen's message texts, lines joined with line breaks.
std::string inactiveTransactionsText();
std::string inactiveMainText(); // "An INACTIVE account cannot be the Main Account"
std::string moreText();
std::string addTransactionsHint();
std::string closeHint();

} // namespace cofferly::home
