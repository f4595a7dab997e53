// The engine's rule checks fire on a real fault of the table store: a write
// started from inside another write's index update (here by the fault hook,
// at the step right after the update bumped the change counter) takes its
// locks out of order or makes a second update inside the first. They do not
// fire on an index damaged in the file, which a write carries on and verify
// reports.

#include "FaultPlan.h"
#include "TestSupport.h"

#include "tablestore/cdx/CdxNode.h"
#include "tablestore/io/EngineChecks.h"
#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace cofferly::tablestore::test {
namespace {

std::string makeTagged(const TempFolder& dir) {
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
    TempFolder dir;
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

// Rewrites, in the index file beside `dbf`, every node of the tag on C(4)
// keys that `pick` accepts with what `damage` makes of it; how many.
int damageNodes(const std::string& cdxPath, const std::function<bool(const cdx::Node&)>& pick,
                const std::function<void(cdx::Node&)>& damage) {
    std::string bytes = readAll(cdxPath);
    int changed = 0;
    for (std::size_t off = 1024; off + cdx::kPageSize <= bytes.size(); off += cdx::kPageSize) {
        cdx::Page p;
        std::memcpy(p.data(), bytes.data() + off, p.size());
        cdx::Node n;
        std::string why;
        if (!cdx::decodeNode(p, 4, ' ', n, why) || !pick(n))
            continue;
        damage(n);
        const bool encoded =
            n.isLeaf() ? cdx::encodeLeaf(n, 4, ' ', p) : cdx::encodeInterior(n, 4, p);
        if (!encoded)
            return -1;
        std::memcpy(bytes.data() + off, p.data(), p.size());
        ++changed;
    }
    writeAll(cdxPath, bytes);
    return changed;
}

std::string key(int i) {
    std::string k = std::to_string(i);
    return std::string(4 - k.size(), '0') + k;
}

TEST(EngineRules, AnIndexDamagedInTheFileTakesAWriteAndVerifyReportsIt) {
    struct Case {
        const char* what;
        int records;
        std::function<bool(const cdx::Node&)> pick;
        std::function<void(cdx::Node&)> damage;
    };
    const Case cases[] = {
        {"a leaf's first two keys swapped", 3,
         [](const cdx::Node& n) { return n.isLeaf() && n.entries.size() == 3; },
         [](cdx::Node& n) { std::swap(n.entries[0], n.entries[1]); }},
        {"the root's first entry names a record its child does not end in", 1000,
         [](const cdx::Node& n) { return !n.isLeaf() && n.isRoot(); },
         [](cdx::Node& n) { n.entries[0].recNo += 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder dir;
        const std::string path = dir.file("d.dbf");
        createTable(path, {fieldDef("c", FieldType::Character, 4)}, {tagDef("c", "c")});
        {
            auto t = DbfTable::open(path, OpenMode::Shared, nullptr, {});
            for (int i = 1; i <= c.records; ++i)
                t->appendFrom({{"c", key(i)}});
        }
        ASSERT_EQ(damageNodes(dir.file("d.cdx"), c.pick, c.damage), 1);
        auto t = DbfTable::open(path, OpenMode::Shared, nullptr, {});
        t->setOrder("c");
        for (t->goTop(); !t->eof(); t->skip()) // every leaf in the cache
            ;
        t->appendFrom({{"c", std::string("9999")}}); // the last key: the root changes
        EXPECT_EQ(t->recCount(), static_cast<std::uint32_t>(c.records + 1));
        EXPECT_FALSE(t->verify().empty());
    }
}

} // namespace
} // namespace cofferly::tablestore::test
