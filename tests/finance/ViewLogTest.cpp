// Trimming the log of viewed transactions.

#include "FinanceTables.h"

#include "finance/ViewLog.h"
#include "platform/Dialogs.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::finance {
namespace {

using testing::addTable;
using testing::num;
using testing::TestSession;

// A fixed day, so that the ages below do not depend on when the tests run.
const Date kToday = Date::fromYmd(2025, 3, 31);

// The time is one minute before midnight, late in the day, so an entry's age in days is tested at
// its tightest.
tablestore::FieldValue viewed(int daysAgo) {
    return DateTime(kToday.addDays(-daysAgo), 23, 59, 0);
}

// With 30 days to keep, viewed(30) is 1 March 2025 and stays, while viewed(31) is 28 February and
// goes, though at 00:05 it is only six minutes past 30 full days old.
TEST(PurgeRecent, KeepsEntriesForTheUsersDays) {
    TestSession t;
    t.clock.set(kToday, 0, 5);
    // User 3 keeps 30 days. Taking the first row's 5 days instead would also delete viewed(30) and
    // return 3.
    t.session.vars.set("dbusercd", Value(3));
    addTable(t.session, "wsecfile",
             {{{"usercd", num(1)}, {"purgedays", num(5)}},
              {{"usercd", num(3)}, {"purgedays", num(30)}}});
    auto& log = addTable(t.session, "translog",
                         {{{"viewdtti", viewed(30)}},
                          {{"viewdtti", viewed(31)}},
                          {{"viewdtti", viewed(0)}},
                          {{"viewdtti", viewed(400)}}});

    EXPECT_EQ(purgerecent(t.session), 2);

    std::vector<bool> deleted;
    // Purged records are only marked as deleted, so they still count and can be visited by number,
    // starting at 1.
    for (std::uint32_t r = 1; r <= log.recCount(); ++r) {
        log.go(r);
        deleted.push_back(log.deleted());
    }
    EXPECT_EQ(deleted, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(t.session.vars.logical("pulogpurged"));
}

// Without a row for user 9 there is no number of days to apply, so nothing is deleted, not even an
// entry 100 days old. The pulogpurged flag is set all the same.
TEST(PurgeRecent, AnUnknownUserIsReported) {
    TestSession t;
    t.session.vars.set("dbusercd", Value(9));
    addTable(t.session, "wsecfile", {{{"usercd", num(1)}, {"purgedays", num(5)}}});
    auto& log = addTable(t.session, "translog", {{{"viewdtti", viewed(100)}}});
    t.dialogs.expect("ERROR: Not found in WSECFILE", platform::style::kQuestion, "Warning");

    EXPECT_EQ(purgerecent(t.session), 0);

    log.go(1);
    EXPECT_FALSE(log.deleted());
    EXPECT_TRUE(t.session.vars.logical("pulogpurged"));
}

TEST(PurgeRecent, AReadOnlyLogIsLeftAlone) {
    TestSession t;
    t.clock.set(kToday);
    t.session.vars.set("dbusercd", Value(1));
    addTable(t.session, "wsecfile", {{{"usercd", num(1)}, {"purgedays", num(5)}}});
    // The log is written to disk first and then opened read-only. Its entry is far older than the
    // user's 5 days, so it survives only because of the open mode.
    testing::writeTable(t.session, t.dataFolder(), "translog", {{{"viewdtti", viewed(100)}}});
    t.session.tables.add(tablestore::openTable(t.dataFolder() + "translog.dbf",
                                               tablestore::OpenMode::ReadOnly,
                                               &t.session.tables.settings));

    EXPECT_EQ(purgerecent(t.session), 0);

    auto& log = t.session.tables.table("translog");
    log.go(1);
    EXPECT_FALSE(log.deleted());
}

} // namespace
} // namespace cofferly::finance
