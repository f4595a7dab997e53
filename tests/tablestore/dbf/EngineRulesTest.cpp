// The engine's rule checks fire on a real fault of the table store: a write
// started from inside another write's index update (here by the fault hook,
// at the step right after the update bumped the change counter) takes its
// locks out of order or makes a second update inside the first.

#include "FaultPlan.h"
#include "TestSupport.h"

#include "tablestore/io/EngineChecks.h"
#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <functional>

namespace cofferly::tablestore::test {
namespace {

std::string makeTagged(const TempDir& dir) {
    const std::string path = dir.file("rules.dbf");
    createTable(path, {fieldDef("n", FieldType::Numeric, 8)}, {tagDef("n", "n")});
    auto t = DbfTable::open(path, OpenMode::Shared, nullptr, {});
    for (int i = 1; i <= 2; ++i)
        t->appendFrom({{"n", Decimal::fromInt(i)}});
    return path;
}

using Write = std::function<void(Table&)>;

Write change(std::uint32_t recno, int value) {
    return [=](Table& t) {
        t.go(recno);
        t.replace(t.fieldIndex("n"), Decimal::fromInt(value));
    };
}

Write append(int value) {
    return [=](Table& t) { t.appendFrom({{"n", Decimal::fromInt(value)}}); };
}

// `outer` runs on a shared handle; when its index update has bumped the
// counter, `inner` runs on the same handle (once).
void writeInsideAnUpdate(const std::string& path, const Write& outer, const Write& inner) {
    FaultPlan plan;
    Table* table = nullptr;
    bool done = false;
    plan.onPoint = [&](std::string_view point) {
        if (point == "cdx: counter bumped" && !done) {
            done = true;
            inner(*table);
        }
    };
    ScopedFaultHook hook(&plan);
    auto t = DbfTable::open(path, OpenMode::Shared, nullptr, {});
    table = t.get();
    outer(*t);
}

TEST(EngineRulesDeathTest, AWriteInsideAnIndexUpdateAbortsNamingTheRule) {
    if (!checks::kOn)
        GTEST_SKIP() << "built without COFFERLY_ENGINE_CHECKS";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string path = makeTagged(dir);
    // A change holds record 1 and the index lock: a record lock requested
    // now is below the index lock in the order.
    EXPECT_DEATH(writeInsideAnUpdate(path, change(1, 8), change(2, 9)),
                 "engine rule violated: table locking order");
    // An append holds the header and index locks, which the second append
    // finds held: its update bumps the counter a second time.
    EXPECT_DEATH(writeInsideAnUpdate(path, append(7), append(6)),
                 "engine rule violated: index rule 2: an update bumps the change counter once");
    // The same writes one after the other are sound.
    auto t = DbfTable::open(path, OpenMode::Shared, nullptr, {});
    for (const Write& w : {change(1, 8), change(2, 9), append(7), append(6)})
        w(*t);
    EXPECT_EQ(t->recCount(), 4u);
    EXPECT_TRUE(t->verify().empty());
}

} // namespace
} // namespace cofferly::tablestore::test
