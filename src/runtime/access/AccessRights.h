#pragma once
// Access-right checks on one account for the signed-in database user, the
// record lock that is remembered in the caller's lock list, and the
// account's protection date.
//
// Rights live in `wsecuser`, one record per account and user (tag BxUCD,
// key str(bankno)+str(usercd)). No record means full rights. The checks find
// the record by reading the table in record order, so a record that the
// index misses (appended or changed by a program that left the index stale,
// or a damaged index) still counts; a rights table that cannot be read
// answers false and shows a box saying so. While password
// protection (`pwon`) is off the checks touch no table: reading, writing and
// transfers are granted and overriding protected transactions is refused.
//
// Side effects, relied on by callers that scan another table: with
// protection on the checks leave `wsecuser` selected with tag BxUCD and its
// pointer moved; getSafeDt leaves `banks` selected with tag bankno on the
// account; translock leaves the selected table on the record it tried.

#include "tablestore/Date.h"
#include "tablestore/Decimal.h"
#include "tablestore/Table.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

// The user may see the account.
bool CanIread(Session& session, const Decimal& pabankno);
// The user may change the account and its transactions.
bool CanIwrite(Session& session, const Decimal& pabankno);
// The user may make transfers into the account.
bool CanITransfer(Session& session, const Decimal& pabankno);
// The user may override protected transactions of the account.
bool CanIoverride(Session& session, const Decimal& pabankno);

// Locks record `parmrecnum` of the selected table. When the lock is granted
// the session variable `recnum` is set to `parmrecnum` and a record is added
// to the work table `wflocklist`, its fields filled by name: first from
// `callerValues`, then from the session variables of the same name (so
// `recnum` always lands in the field `recnum`). A refused lock adds nothing.
// No selected table is Failure 52; a missing `wflocklist` is Failure 13.
bool translock(
    Session& session, std::uint32_t parmrecnum,
    const std::vector<std::pair<std::string, tablestore::FieldValue>>& callerValues = {});

// The account's protection date (`banks.keepsafedt`); empty when the
// account does not exist or has none.
Date getSafeDt(Session& session, const Decimal& pabankno);

} // namespace cofferly::runtime
