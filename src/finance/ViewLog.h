#pragma once
// Trimming the log of viewed transactions `translog`.

#include "runtime/Session.h"

namespace cofferly::finance {

// Deletes the entries of `translog` (marked ones included) whose view date
// plus the signed-in user's `purgedays` lies before today; an entry viewed
// exactly `purgedays` days ago stays. Sets `pulogpurged`. A user missing from
// `wsecfile` is reported; a read-only log is left alone. Returns the number
// of entries deleted.
int purgerecent(Session& session);

} // namespace cofferly::finance
