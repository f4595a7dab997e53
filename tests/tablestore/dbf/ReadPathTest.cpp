// The fast read path: records through the shared mapping (and its pread
// stand-in), steps within the known count, tag walks that skip the index
// lock while the change counter proves the cache current, and numbers
// decoded straight from the record bytes.

#include "TestSupport.h"

#include "tablestore/dbf/CodePage.h"
#include "tablestore/dbf/DbfLayout.h"
#include "tablestore/dbf/FieldCodec.h"
#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

#include <sys/wait.h>
#include <unistd.h>

namespace cofferly::tablestore::test {
namespace {

// Records of about 110 bytes: 10,000 of them outgrow the room a fresh
// mapping reserves (1 MiB), so appending them forces the mapping to grow.
std::string makeTable(const TempFolder& dir, int rows) {
    const std::string path = dir.file("scan.dbf");
    createTable(path,
                {fieldDef("n", FieldType::Numeric, 8), fieldDef("pad", FieldType::Character, 100)},
                {tagDef("n", "STR(n,8)")});
    auto t = openTable(path);
    for (int i = 1; i <= rows; ++i)
        t->appendFrom({{"n", Decimal::fromInt(i)}});
    return path;
}

std::unique_ptr<Table> openWith(const std::string& path, bool mapping) {
    auto t = openTable(path);
    auto& d = dynamic_cast<DbfTable&>(*t);
    d.useMapping(mapping);
    EXPECT_EQ(d.usesMapping(), mapping);
    return t;
}

class ReadPath : public ::testing::TestWithParam<bool> {};

TEST_P(ReadPath, ScanSeesAnotherProcessAppendingAndChanging) {
    TempFolder dir;
    const std::string path = makeTable(dir, 3);
    auto t = openWith(path, GetParam());
    t->goBottom();
    ASSERT_EQ(t->recNo(), 3u);

    constexpr int kAdded = 10000;
    ASSERT_EQ(inChild([&] {
                  auto w = openTable(path);
                  for (int i = 4; i <= 3 + kAdded; ++i)
                      w->appendFrom({{"n", Decimal::fromInt(i)}});
                  w->go(2);
                  w->replace("n", Decimal::fromInt(-2));
              }),
              0);

    // The walk goes on past the count it knew, into the grown file.
    int seen = 0;
    for (t->skip(); !t->eof(); t->skip()) {
        ++seen;
        ASSERT_EQ(t->number("n"), Decimal::fromInt(static_cast<std::int64_t>(t->recNo())));
    }
    EXPECT_EQ(seen, kAdded);
    EXPECT_EQ(t->recCount(), 3u + kAdded);
    EXPECT_EQ(dynamic_cast<DbfTable&>(*t).usesMapping(), GetParam()); // grown, not dropped
    t->go(2);
    EXPECT_EQ(t->number("n"), Decimal::fromInt(-2)); // no stale copy of a record within the count
}

TEST_P(ReadPath, ScanWhileAnotherProcessAppendsSeesOnlyWholeRecords) {
    TempFolder dir;
    const std::string path = makeTable(dir, 1);
    constexpr std::uint32_t kTotal = 4001;
    pid_t child = spawn([&] {
        auto w = openTable(path);
        for (std::uint32_t i = 2; i <= kTotal; ++i)
            w->appendFrom({{"n", Decimal::fromInt(i)}});
    });
    auto t = openWith(path, GetParam());
    std::uint32_t last = 0;
    for (int pass = 0; pass < 100000 && last < kTotal; ++pass) {
        std::uint32_t count = 0;
        for (t->goTop(); !t->eof(); t->skip()) {
            ++count;
            ASSERT_EQ(t->recNo(), count);
            ASSERT_EQ(t->number("n"), Decimal::fromInt(count)) << "record " << count;
        }
        ASSERT_GE(count, last); // the count never goes back
        last = count;
    }
    EXPECT_EQ(waitFor(child), 0);
    t->goBottom();
    EXPECT_EQ(t->recNo(), kTotal);
}

// One pass in record order while eight processes append: every pass sees
// a whole prefix of the table (records 1..count, each read right), and no
// pass sees fewer records than the one before.
TEST_P(ReadPath, OnePassWhileEightProcessesAppendSeesWholeRecords) {
    TempFolder dir;
    const std::string path = makeTable(dir, 1);
    constexpr std::uint32_t kWriters = 8, kEach = 500;
    std::vector<pid_t> writers;
    for (std::uint32_t w = 0; w < kWriters; ++w)
        writers.push_back(spawn([&] {
            auto t = openTable(path);
            for (std::uint32_t i = 0; i < kEach; ++i)
                t->appendFrom({{"n", Decimal::fromInt(-1)}}); // every appended record holds -1
        }));
    auto t = openWith(path, GetParam());
    const int n = t->fieldIndex("n");
    std::uint32_t last = 0;
    for (int pass = 0; pass < 100000 && last < 1 + kWriters * kEach; ++pass) {
        std::uint32_t count = 0;
        bool right = true;
        t->scan([&](const ScanRecord& r) {
            ++count;
            const Decimal v = r.number(n);
            right = r.recNo() == count && (v == Decimal::fromInt(-1) || count == 1);
            return right;
        });
        ASSERT_TRUE(right) << "record " << count;
        ASSERT_GE(count, last);
        last = count;
    }
    for (pid_t w : writers)
        EXPECT_EQ(waitFor(w), 0);
    EXPECT_EQ(last, 1 + kWriters * kEach);
}

INSTANTIATE_TEST_SUITE_P(MappingAndPread, ReadPath, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Mapped" : "Pread"; });

TEST(ReadPathTags, WalkSeesAnotherProcessChangingTheIndexAhead) {
    TempFolder dir;
    const std::string path = makeTable(dir, 200);
    auto t = openTable(path);
    t->setOrder("n");
    t->goTop();
    for (int i = 1; i < 50; ++i)
        t->skip();
    ASSERT_EQ(t->number("n"), Decimal::fromInt(50));

    // Another process moves record 60 behind us and 10 ahead of 100 while
    // our cache still holds the leaves in between.
    ASSERT_EQ(inChild([&] {
                  auto w = openTable(path);
                  w->go(60);
                  w->replace("n", Decimal::fromInt(5));
                  w->go(10);
                  w->replace("n", Decimal::fromInt(150));
                  w->appendFrom({{"n", Decimal::fromInt(55)}});
              }),
              0);

    std::vector<std::int64_t> rest;
    for (t->skip(); !t->eof(); t->skip())
        rest.push_back(t->number("n").toInt());
    std::vector<std::int64_t> want;
    for (int n = 51; n <= 200; ++n) {
        if (n == 60)
            continue;
        want.push_back(n);
        if (n == 55 || n == 150)
            want.push_back(n); // the appended 55 and the moved 150 sit beside the originals
    }
    EXPECT_EQ(rest, want);
}

TEST(ReadPathTags, CachedStepsNeedNoLockButAWriterInProgressBlocksThem) {
    TempFolder dir;
    const std::string path = makeTable(dir, 30);
    auto a = openTable(path);
    auto& da = dynamic_cast<DbfTable&>(*a);
    da.setLockTimeout(50);
    a->setOrder("n");
    a->goTop(); // reads the (single) leaf under the lock

    auto b = openTable(path);
    auto& db = dynamic_cast<DbfTable&>(*b);
    ASSERT_TRUE(db.index()->lock(0));
    // Unchanged index, next entry cached: the steps take no lock.
    a->skip();
    a->skip();
    EXPECT_EQ(a->number("n"), Decimal::fromInt(3));
    a->skip(-1);
    EXPECT_EQ(a->number("n"), Decimal::fromInt(2));

    // b now rewrites the index (counter bumped, lock still held): a must
    // not trust its cache and waits for the lock, in vain here.
    db.index()->insertKey(0, "       0", 30);
    EXPECT_THROW(a->skip(), Failure);
    db.index()->unlock();
    a->goTop();
    EXPECT_EQ(a->recNo(), 30u); // the new entry, key "0", comes first
}

TEST(ReadPathTags, DescendingAndBackwardWalksMatchTheLockedOrder) {
    TempFolder dir;
    const std::string path = dir.file("desc.dbf");
    createTable(path, {fieldDef("n", FieldType::Numeric, 8)},
                {tagDef("down", "STR(n,8)", true), tagDef("up", "STR(n,8)")});
    {
        auto w = openTable(path);
        for (int i = 1; i <= 2000; ++i) // several leaves
            w->appendFrom({{"n", Decimal::fromInt((i * 7919) % 2000)}});
    }
    auto t = openTable(path);
    for (const char* tag : {"down", "up"}) {
        t->setOrder(tag);
        std::vector<std::int64_t> forward, backward;
        for (t->goTop(); !t->eof(); t->skip())
            forward.push_back(t->number("n").toInt());
        for (t->goBottom(); !t->bof(); t->skip(-1))
            backward.push_back(t->number("n").toInt());
        ASSERT_EQ(forward.size(), 2000u) << tag;
        EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end(), [&](auto x, auto y) {
            return tag[0] == 'd' ? x > y : x < y;
        })) << tag;
        std::reverse(backward.begin(), backward.end());
        EXPECT_EQ(forward, backward) << tag;
    }
}

TEST(ReadPathNumbers, FieldBytesDecodeToExactDecimals) {
    const DbfLayout l = buildLayout(
        {fieldDef("a", FieldType::Numeric, 12, 2), fieldDef("b", FieldType::Numeric, 20, 0)}, false,
        "numbers.dbf");
    const CodePage& cp = *CodePage::forMark(l.codePageMark);
    struct Case {
        int field;
        const char* bytes;
        Decimal::Units units;
        int scale;
    };
    const Case cases[] = {
        {0, "      123.45", 12345, 2},
        {0, "       -1.5 ", -150, 2},
        {0, "          .5", 50, 2},
        {0, "         12.", 1200, 2},
        {0, "       -0.00", 0, 2},
        {0, "            ", 0, 2},
        {0, "       1.234", 1234, 3}, // more places than the field: kept
        {0, "        1e3 ", 100000, 2},
        {0, "     - 12.50", -1250, 2},
        {0, "       +7.25", 725, 2},
        {1, "  999999999999999999", 999999999999999999, 0},
        {1, "-000000000000000042", -42, 0},
        {1, "99999999999999999999", Decimal::Units(9999999999) * 10000000000 + 9999999999, 0},
        {1, "-9999999999999999999", -(Decimal::Units(999999999) * 10000000000 + 9999999999), 0},
    };
    for (const Case& c : cases) {
        std::string rec = blankRecord(l);
        const FieldLayout& f = l.fields[static_cast<std::size_t>(c.field)];
        const auto width = static_cast<std::size_t>(f.def.width);
        std::string bytes(c.bytes);
        ASSERT_LE(bytes.size(), width) << c.bytes;
        bytes.insert(0, width - bytes.size(), ' ');
        rec.replace(f.offset, width, bytes);
        FieldValue v = decodeField(l, f, rec, cp, nullptr, false, "numbers.dbf");
        ASSERT_TRUE(std::holds_alternative<Decimal>(v)) << c.bytes;
        EXPECT_EQ(std::get<Decimal>(v).units(), c.units) << "'" << c.bytes << "'";
        EXPECT_EQ(std::get<Decimal>(v).scale(), c.scale) << "'" << c.bytes << "'";
    }
    // Bytes that are no number fail (15, naming the field) instead of reading as 0.
    for (const char* bytes : {"************", "\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff",
                              "      12x4.5", "    1.2.3   ", "   --5      "}) {
        std::string rec = blankRecord(l);
        rec.replace(l.fields[0].offset, 12, bytes);
        try {
            (void)decodeField(l, l.fields[0], rec, cp, nullptr, false, "numbers.dbf");
            ADD_FAILURE() << "read as a number: " << bytes;
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), err::kNotATable);
            EXPECT_NE(f.message().find("field A holds"), std::string::npos) << f.message();
        }
    }
}

// The fixed-form reader (blanks, '-', digits, the point in its place) and
// the general one must agree on every byte string: random fields of several
// widths, most in the fixed form, some a character off it, each read by
// decodeNumber and compared with what Decimal::parse makes of the text.
TEST(ReadPathNumbers, FixedFormAgreesWithTheGeneralReaderOnRandomBytes) {
    const std::vector<FieldDef> defs = {
        fieldDef("a", FieldType::Numeric, 12, 2), fieldDef("b", FieldType::Numeric, 8, 0),
        fieldDef("c", FieldType::Numeric, 16, 3), fieldDef("d", FieldType::Numeric, 9, 7),
        fieldDef("e", FieldType::Numeric, 16, 0), fieldDef("f", FieldType::Float, 10, 1)};
    const DbfLayout l = buildLayout(defs, false, "numbers.dbf");
    std::mt19937 rng(1234);
    const std::string odd = " -.x+e0123456789";
    int fixedForm = 0;
    for (int round = 0; round < 200000; ++round) {
        const FieldLayout& f = l.fields[static_cast<std::size_t>(round) % l.fields.size()];
        const auto w = static_cast<std::size_t>(f.def.width);
        const auto dec = static_cast<std::size_t>(f.def.decimals);
        // A value in the fixed form: digits right aligned, maybe a sign.
        const std::size_t intRoom = dec > 0 ? w - dec - 1 : w;
        const std::size_t digits = 1 + rng() % intRoom;
        std::string bytes(intRoom - digits, ' ');
        for (std::size_t i = 0; i < digits; ++i)
            bytes += static_cast<char>('0' + rng() % 10);
        if (digits < intRoom && rng() % 3 == 0)
            bytes[intRoom - digits - 1] = '-';
        if (dec > 0) {
            bytes += '.';
            for (std::size_t i = 0; i < dec; ++i)
                bytes += static_cast<char>('0' + rng() % 10);
        }
        const bool kept = rng() % 4 != 0;
        if (!kept) // one character off the form (or not)
            bytes[rng() % w] = odd[rng() % odd.size()];
        fixedForm += kept;
        std::string rec = blankRecord(l);
        rec.replace(f.offset, w, bytes);

        std::optional<Decimal> expected;
        int expectedFailure = err::kNotATable; // bytes that are no number
        const std::size_t a = bytes.find_first_not_of(' ');
        const std::string text =
            a == std::string::npos ? "" : bytes.substr(a, bytes.find_last_not_of(' ') - a + 1);
        try {
            if (auto p = Decimal::parse(text))
                expected = p->scale() <= f.def.decimals ? p->rescaled(f.def.decimals) : *p;
        } catch (const Failure& e) {
            expectedFailure = e.number(); // an exponent beyond what a Decimal holds
        }
        try {
            const Decimal got = decodeNumber(l, f, rec, "numbers.dbf");
            ASSERT_TRUE(expected) << "'" << bytes << "' read as " << got.toString();
            ASSERT_EQ(got.units(), expected->units()) << "'" << bytes << "'";
            ASSERT_EQ(got.scale(), expected->scale()) << "'" << bytes << "'";
        } catch (const Failure& e) {
            ASSERT_FALSE(expected) << "'" << bytes << "' failed: " << e.message();
            ASSERT_EQ(e.number(), expectedFailure) << e.message();
        }
    }
    EXPECT_GT(fixedForm, 100000);
}

} // namespace
} // namespace cofferly::tablestore::test
