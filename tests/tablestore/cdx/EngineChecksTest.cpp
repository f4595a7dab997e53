// The engine's rule checks: the node rules and the locking order as
// predicates, and the update rules of the index aborting with the rule's
// name when broken (only in a build with the checks compiled in).
#include "tablestore/io/EngineChecks.h"
#include "tablestore/cdx/CdxChecks.h"

#include <gtest/gtest.h>

using namespace cofferly::tablestore;

namespace {

// Entries stay in the order given, unsorted, so a case can build a node that breaks the order; the
// third member of each entry is 0 throughout.
cdx::Node nodeOf(std::vector<std::pair<std::string, std::uint32_t>> entries) {
    cdx::Node n;
    for (auto& [k, r] : entries)
        n.entries.push_back({k, r, 0});
    return n;
}

TEST(EngineChecks, NodeEntriesInKeyThenRecordOrder) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::uint32_t>> entries;
        bool ordered;
    };
    // Order is strict on key, then record number: AB/1 before AB/2 passes, while the same pair
    // twice fails. Keys compare as unsigned bytes, so 0x7F comes before 0x80; where char is
    // signed, 0x80 would be -128 and sort first, and the last case must see that order refused.
    const Case cases[] = {
        {"empty", {}, true},
        {"keys rising", {{"AB", 9}, {"AC", 1}, {"B ", 5}}, true},
        {"equal keys, records rising", {{"AB", 1}, {"AB", 2}, {"AB", 7}}, true},
        {"bytes compare unsigned", {{"\x7f", 1}, {"\x80", 1}, {"\xff", 1}}, true},
        {"keys falling", {{"AC", 1}, {"AB", 2}}, false},
        {"equal keys, records falling", {{"AB", 2}, {"AB", 1}}, false},
        {"one entry twice", {{"AB", 2}, {"AB", 2}}, false},
        {"signed order", {{"\x80", 1}, {"\x7f", 1}}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cdx::entriesInOrder(nodeOf(c.entries)), c.ordered) << c.what;

    // The last entry here is AB with record 3, and both parts must match: the second check has the
    // right key with another record, the third names a whole entry that is not the last. An empty
    // node has no last entry, so nothing matches it.
    const cdx::Node child = nodeOf({{"AA", 4}, {"AB", 3}});
    EXPECT_TRUE(cdx::namesLastOf({"AB", 3, 0}, child));
    EXPECT_FALSE(cdx::namesLastOf({"AB", 4, 0}, child));
    EXPECT_FALSE(cdx::namesLastOf({"AA", 4, 0}, child));
    EXPECT_FALSE(cdx::namesLastOf({"AB", 3, 0}, cdx::Node{}));
}

TEST(EngineChecks, LockingOrderAllowsOnlyLocksAboveThoseHeld) {
    using namespace checks;
    EXPECT_TRUE(mayTake(kRecordLock, 0));
    EXPECT_TRUE(mayTake(kRecordLock, kRecordLock)); // several records
    EXPECT_TRUE(mayTake(kHeaderLock, kRecordLock));
    // The held locks come as one or-ed mask; together the cases fix the order as record, header,
    // memo, index.
    EXPECT_TRUE(mayTake(kMemoLock, kRecordLock | kHeaderLock));
    EXPECT_TRUE(mayTake(kIndexLock, kRecordLock | kHeaderLock | kMemoLock));
    EXPECT_FALSE(mayTake(kRecordLock, kHeaderLock));
    EXPECT_FALSE(mayTake(kRecordLock, kIndexLock));
    EXPECT_FALSE(mayTake(kHeaderLock, kIndexLock));
    EXPECT_FALSE(mayTake(kMemoLock, kIndexLock));
    EXPECT_FALSE(mayTake(kHeaderLock, kMemoLock));
}

TEST(EngineChecksDeathTest, IndexUpdateRulesAbortNamingTheRule) {
    // Without the checks compiled in nothing would abort, and the EXPECT_DEATH statements would
    // fail.
    if (!checks::kOn)
        GTEST_SKIP() << "built without COFFERLY_ENGINE_CHECKS";
    // In this style the child runs the test binary afresh up to the death statement instead of
    // going on from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The sound sequence passes: check the counter, bump it, write pages.
    {
        checks::IndexUpdateRules r;
        auto u = r.update();
        r.counterChecked();
        r.cachedPageUsed();
        r.counterBumped();
        // One bump covers several page writes within the same update.
        r.pageWritten(512);
        r.pageWritten(512);
    }
    // The counter is checked first, so the missing bump is the only rule broken here.
    EXPECT_DEATH(
        {
            checks::IndexUpdateRules r;
            auto u = r.update();
            r.counterChecked();
            r.pageWritten(512);
        },
        "engine rule violated: index rule 2: the change counter is bumped before any page is "
        "written");
    EXPECT_DEATH(
        {
            checks::IndexUpdateRules r;
            auto u = r.update();
            r.counterBumped();
            r.counterBumped();
        },
        "engine rule violated: index rule 2: an update bumps the change counter once");
    EXPECT_DEATH(
        {
            checks::IndexUpdateRules r;
            auto u = r.update();
            r.cachedPageUsed();
        },
        "engine rule violated: index rule 1: no cached page is used before the change counter "
        "is checked");
    // Each update starts afresh: the last one's bump does not cover the next.
    EXPECT_DEATH(
        {
            checks::IndexUpdateRules r;
            {
                auto u = r.update();
                r.counterChecked();
                r.counterBumped();
            }
            auto u = r.update();
            r.counterChecked();
            r.pageWritten(512);
        },
        "index rule 2");
}

} // namespace
