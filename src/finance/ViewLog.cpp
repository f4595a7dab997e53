/*
 * Marks old entries of the viewing log as deleted, with the age limit taken from the signed-in
 * user's record.
 */
#include "ViewLog.h"

#include "runtime/forms/TableUse.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

int purgerecent(Session& session) {
    // Set before any check, so it is true even when the user is missing or the log is read-only.
    session.vars.set("pulogpurged", Value(true));
    Table& users = session.tables.table("wsecfile");
    users.setOrder("usercd");
    if (!users.seek(FieldValue(session.vars.number("dbusercd")))) {
        session.dialogs().messageBox("ERROR: Not found in WSECFILE", platform::style::kQuestion,
                                     "Warning");
        return 0;
    }
    const int keepDays = static_cast<int>(users.number("purgedays").toInt());

    Table& log = session.tables.table("translog");
    if (log.isReadOnly())
        return 0;
    const Date today = session.clock().today();
    int purged = 0;
    const std::uint32_t count = log.recCount();
    for (std::uint32_t r = 1; r <= count; ++r) {
        log.go(r);
        // With `purgedays` 30, an entry viewed on 1 March stays through 31 March and goes on 1
        // April. Entries already marked are not counted again.
        if (log.dateTime("viewdtti").date().addDays(keepDays) < today) {
            if (!log.deleted()) {
                log.deleteRecord();
                ++purged;
            }
        }
    }
    return purged;
}

} // namespace cofferly::finance
