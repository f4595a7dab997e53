/*
 * Sets up the security list, two bank accounts and, unless told not to, four users, then signs the
 * supervisor in. The user table must exist and be open before users are appended, and the
 * account's record number must be kept before signing in, which moves to it. The lookups scan the
 * rights table, moving its record pointer, or read the rows of the screen's model.
 */
#include "PermissionsData.h"

#include "foundation/TableDictionary.h"
#include "runtime/forms/TableUse.h"

namespace cofferly::testing {

PermissionsData::PermissionsData(TestSession& session, bool withUsers) : t(session), data(session) {
    TableDictionary::standard().createTable(t.dataFolder(), "wsecfile")->flush();
    t.session.tables.open(t.dataFolder() + "wsecfile", "wsecfile");
    if (withUsers) {
        // Added out of name order: the list is in name order.
        user(kCarol, "Carol");
        user(kSupervisor, "Admin");
        user(kBob, "Bob");
        user(kAlice, "Alice");
    }
    bankRecno = data.bank({.bankno = kAccount, .desc = "Household Bills", .usercd = kBob});
    data.bank({.bankno = 8, .desc = "Holiday Savings", .acctype = "SAVINGS"});
    t.session.vars.set("pwon", Value(true));
    signIn(kSupervisor);
}

// Goes to the kept record, since `banks` may stand on another one, such as the second account.
void PermissionsData::signIn(int dbusercd) {
    t.session.vars.set("dbusercd", Value(dbusercd));
    t.session.vars.set("bankno", Value(kAccount));
    banks().go(bankRecno);
}

void PermissionsData::user(int usercd, const std::string& name) {
    data.table("wsecfile")
        .appendFrom(
            {{"usercd", Decimal::fromInt(usercd)}, {"username", tablestore::FieldValue(name)}});
}

int PermissionsData::liveRecords(int usercd) {
    int n = 0;
    tablestore::Table& r = rights();
    for (r.goTop(); !r.eof(); r.skip())
        if (r.number("bankno") == Decimal::fromInt(kAccount) &&
            r.number("usercd") == Decimal::fromInt(usercd))
            ++n;
    return n;
}

// Stops on the first match and leaves the table there; without one the table stays at its end.
std::uint32_t PermissionsData::liveRecno(int usercd) {
    tablestore::Table& r = rights();
    for (r.goTop(); !r.eof(); r.skip())
        if (r.number("bankno") == Decimal::fromInt(kAccount) &&
            r.number("usercd") == Decimal::fromInt(usercd))
            return r.recNo();
    return 0;
}

std::string PermissionsData::rowOf(const home::AccountPermissions& p,
                                   const std::string& name) const {
    for (const auto& row : p.rows())
        if (runtime::trim(row.username) == name)
            return row.text;
    // Names the missing user, so that a failed comparison explains itself.
    return "(no row for " + name + ")";
}

// With the four users in name order, "Bob" gives 3.
int PermissionsData::rowNumber(const home::AccountPermissions& p, const std::string& name) const {
    int n = 0;
    for (const auto& row : p.rows()) {
        ++n;
        if (runtime::trim(row.username) == name)
            return n;
    }
    return 0;
}

} // namespace cofferly::testing
