#pragma once
// A data folder for the permissions screen's tests: three users besides the
// supervisor, one account owned by "Bob", and the tables the screen reads
// open in the session as the bank account form leaves them.

#include "OverviewData.h"

#include "home/xh217/AccountPermissions.h"
#include "tablestore/Table.h"

#include <memory>
#include <string>

namespace cofferly::testing {

inline constexpr int kSupervisor = 1;
inline constexpr int kAlice = 2;
inline constexpr int kBob = 3;
inline constexpr int kCarol = 4;
inline constexpr int kAccount = 7;

struct PermissionsData {
    explicit PermissionsData(TestSession& t, bool withUsers = true);

    // banks on the account, `bankno` set, signed in as `dbusercd`.
    void signIn(int dbusercd);
    void user(int usercd, const std::string& name);
    tablestore::Table& rights() { return data.table("wsecuser"); }
    tablestore::Table& banks() { return data.table("banks"); }
    // The live wsecuser records of the account and user.
    int liveRecords(int usercd);
    // Record number of the live record of the user, 0 when none.
    std::uint32_t liveRecno(int usercd);
    // The row text shown for a user (found by name).
    std::string rowOf(const home::AccountPermissions& p, const std::string& name) const;
    // The list row (1-based) of a user.
    int rowNumber(const home::AccountPermissions& p, const std::string& name) const;

    TestSession& t;
    OverviewData data;
    std::uint32_t bankRecno = 0;
};

} // namespace cofferly::testing
