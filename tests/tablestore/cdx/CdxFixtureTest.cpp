// The index files written by other programs: every tag reads back exactly the
// keys its records give, the two rewritten files are reported and repaired.
#include "TestRecords.h"
#include "support/TempFolder.h"
#include "tablestore/cdx/CdxIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace cofferly;
using namespace cofferly::tablestore;
using namespace cofferly::tablestore::cdx;
using cofferly::tablestore::cdxtest::sourceOf;
using cofferly::tablestore::cdxtest::TestDbf;

namespace {

using cofferly::testing::TempFolder;

const fs::path kFixtures = COFFERLY_FIXTURES_DIR;

// One table and its index, with `folder` relative to kFixtures. The categories and customers pairs
// are not in the list below, as their indexes are expected to have problems and have a test of
// their own.
struct Pair {
    const char* folder;
    const char* dbf;
    const char* cdx;
};

// Every table with a structural index among the fixtures.
const Pair kSound[] = {
    {"contacts-sample", "calls.dbf", "calls.CDX"},
    {"contacts-sample", "contacts.dbf", "contacts.CDX"},
    {"contacts-sample", "setup.dbf", "setup.CDX"},
    {"contacts-sample", "types.dbf", "types.CDX"},
    {"contacts-sample", "CONTACTS-DB-TEST.DBC", "CONTACTS-DB-TEST.DCX"},
    {"orders-sample", "customercustomerdemo.dbf", "customercustomerdemo.cdx"},
    {"orders-sample", "customerdemographics.dbf", "customerdemographics.cdx"},
    {"orders-sample", "employees.dbf", "employees.cdx"},
    {"orders-sample", "employeeterritories.dbf", "employeeterritories.cdx"},
    {"orders-sample", "orderdetails.dbf", "orderdetails.cdx"},
    {"orders-sample", "orders.dbf", "orders.cdx"},
    {"orders-sample", "products.dbf", "products.cdx"},
    {"orders-sample", "region.dbf", "region.cdx"},
    {"orders-sample", "shippers.dbf", "shippers.cdx"},
    {"orders-sample", "suppliers.dbf", "suppliers.cdx"},
    {"orders-sample", "territories.dbf", "territories.cdx"},
    {"orders-sample", "northwind.dbc", "northwind.dcx"},
};

// GTEST_SKIP() returns from the function it stands in, so this belongs directly in a test body,
// before any fixture is read.
#define REQUIRE_FIXTURES()                                                                         \
    if (!fs::exists(kFixtures / "orders-sample"))                                                  \
    GTEST_SKIP() << "fixtures not found at " << kFixtures

// A writable copy of `src` in `dir`.
fs::path tempCopy(const fs::path& src, const TempFolder& dir) {
    fs::path dst = dir.path() / src.filename();
    fs::copy_file(src, dst, fs::copy_options::overwrite_existing);
    // A copy can take on the read-only mode of its source, which would make opening it for writing
    // fail.
    fs::permissions(dst, fs::perms::owner_read | fs::perms::owner_write);
    return dst;
}

} // namespace

// The keys are worked out afresh from each table's records and compared with those stored in the
// index. SCOPED_TRACE names the file in any failure, since one loop covers the whole list.
TEST(CdxFixtures, EveryTagHoldsExactlyTheKeysOfItsRecords) {
    REQUIRE_FIXTURES();
    for (const Pair& p : kSound) {
        SCOPED_TRACE(std::string(p.folder) + "/" + p.cdx);
        TestDbf dbf = TestDbf::read((kFixtures / p.folder / p.dbf).string());
        auto recs = dbf.memRecords();
        auto ix =
            CdxIndex::open((kFixtures / p.folder / p.cdx).string(), dbf.fields, true, dbf.codePage);
        // An index that opened with no tags would otherwise pass the loop below without checking
        // anything.
        ASSERT_GT(ix->tagCount(), 0);
        for (int t = 0; t < ix->tagCount(); ++t)
            EXPECT_TRUE(ix->tagInfo(t).compiled)
                << ix->tagInfo(t).def.name << ": " << ix->tagInfo(t).problem;
        // verify() returns one text per problem; comparing with an empty vector makes a failure
        // print them.
        EXPECT_EQ(ix->verify(sourceOf(recs)), std::vector<std::string>{});
    }
}

// Checks one index in detail: the definition of a compound character key, movement through its
// keys, and seeking in an integer tag.
TEST(CdxFixtures, TagDefinitionsAndKeysReadAsStored) {
    REQUIRE_FIXTURES();
    TestDbf dbf = TestDbf::read((kFixtures / "orders-sample/orderdetails.dbf").string());
    auto ix =
        CdxIndex::open((kFixtures / "orders-sample/orderdetails.cdx").string(), dbf.fields, true);
    ASSERT_EQ(ix->tagCount(), 3);
    // The name is stored in capitals, so this also shows that the lookup ignores case.
    int pk = ix->tagIndex("primarykey");
    ASSERT_GE(pk, 0);
    const TagInfo& info = ix->tagInfo(pk);
    EXPECT_EQ(info.def.keyExpr, "STR(orderid)+STR(productid)");
    EXPECT_TRUE(info.def.candidate);
    EXPECT_FALSE(info.def.unique);
    EXPECT_EQ(info.kind, KeyKind::Character);
    // Two STR() results of 10 characters each, as in the first key below: "     10248" followed by
    // "        11".
    EXPECT_EQ(info.keyLength, 20);

    // The first order line in key order, and a prefix seek on one order.
    auto c = ix->cursor(pk);
    ASSERT_TRUE(c->first());
    EXPECT_EQ(c->key(), "     10248        11");
    // The sought text is 10 characters of a 20-character key, so a match on the order number alone
    // has to succeed whatever the product is.
    ASSERT_TRUE(c->seek("     10250"));
    EXPECT_EQ(c->key().substr(0, 10), "     10250");
    // Kept as a copy, because the cursor moves on the next line and the two keys are then
    // compared.
    std::string k = c->key();
    ASSERT_TRUE(c->prev());
    EXPECT_LT(c->key(), k);

    // Integer tag: keys are the 4-byte encoding, seek by number.
    int oid = ix->tagIndex("ORDERID");
    ASSERT_GE(oid, 0);
    EXPECT_EQ(ix->tagInfo(oid).kind, KeyKind::Integer);
    auto c2 = ix->cursor(oid);
    // seekKey() turns the number into the key bytes this tag uses; the raw digits would not match
    // an integer key.
    ASSERT_TRUE(c2->seek(ix->seekKey(oid, Decimal::fromInt(10300))));
    EXPECT_EQ(c2->key(), encodeIntegerKey(10300));
    // No order number is as high as 99999, so the seek fails and leaves the cursor without a
    // position.
    EXPECT_FALSE(c2->seek(ix->seekKey(oid, Decimal::fromInt(99999))));
    EXPECT_FALSE(c2->valid()); // past the last key
}

TEST(CdxFixtures, NullableAndDateTagsOfOrders) {
    REQUIRE_FIXTURES();
    TestDbf dbf = TestDbf::read((kFixtures / "orders-sample/orders.dbf").string());
    auto ix = CdxIndex::open((kFixtures / "orders-sample/orders.cdx").string(), dbf.fields, true);
    int od = ix->tagIndex("orderdate");
    ASSERT_GE(od, 0);
    EXPECT_EQ(ix->tagInfo(od).kind, KeyKind::Date);
    EXPECT_TRUE(ix->tagInfo(od).nullable);
    EXPECT_EQ(ix->tagInfo(od).keyLength, 9);
    auto c = ix->cursor(od);
    ASSERT_TRUE(c->seek(ix->seekKey(od, Date::fromYmd(1996, 7, 4))));
    // The length is given because the literal holds zero bytes; built from the pointer alone, the
    // string would end after 6 bytes instead of 9.
    EXPECT_EQ(c->key(), std::string("\x80\xc1\x42\xb1\xae\x80\x00\x00\x00", 9));
}

// For each file the problems are first confirmed on the fixture itself, then a writable copy is
// rebuilt from the records and must verify clean, with its tag definitions unchanged.
TEST(CdxFixtures, RewrittenIndexesAreReportedAndRepairedByRebuild) {
    REQUIRE_FIXTURES();
    struct Case {
        const char* dbf;
        const char* cdx;
        // A fragment is enough to match, so a text can be given in parts around a number that is
        // not fixed here, as with the NULL keys of REGION.
        std::vector<std::string> expected; // one problem text fragment each
    };
    const Case cases[] = {
        {"categories.dbf", "Categories.CDX", {"Tag CATEGORYID: holds no keys but 8 records"}},
        {"customers.dbf",
         "Customers.CDX",
         {"Tag CUSTOMERID: holds no keys but 91 records", "Tag CITY: keys out of order",
          "Tag COMPANYNAM: keys out of order", "Tag REGION: holds",
          "NULL keys but lacks the NULL option", "Tag REGION: record 2 is missing"}},
    };
    for (const Case& cs : cases) {
        const char* dbfName = cs.dbf;
        const char* cdxName = cs.cdx;
        SCOPED_TRACE(cdxName);
        TestDbf dbf = TestDbf::read((kFixtures / "orders-sample" / dbfName).string());
        auto recs = dbf.memRecords();
        ASSERT_FALSE(recs.empty());
        {
            auto ix =
                CdxIndex::open((kFixtures / "orders-sample" / cdxName).string(), dbf.fields, true);
            auto problems = ix->verify(sourceOf(recs));
            // Only the listed fragments are required; further problems in the same file do not
            // fail the test.
            for (const std::string& want : cs.expected) {
                bool seen =
                    std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
                        return p.find(want) != std::string::npos;
                    });
                EXPECT_TRUE(seen) << "no problem reported containing: " << want;
            }
        }
        TempFolder dir;
        fs::path copy = tempCopy(kFixtures / "orders-sample" / cdxName, dir);
        auto ix = CdxIndex::open(copy.string(), dbf.fields, false);
        // Taken before rebuild() so that the definitions can be compared with what the file holds
        // afterwards.
        std::vector<TagDef> before = ix->tags();
        ix->rebuild(sourceOf(recs));
        EXPECT_EQ(ix->verify(sourceOf(recs)), std::vector<std::string>{});
        // A second open reads the file again, which shows that the rebuilt keys reached the disk
        // and not just the memory of `ix`.
        auto reopened = CdxIndex::open(copy.string(), dbf.fields, true);
        EXPECT_EQ(reopened->verify(sourceOf(recs)), std::vector<std::string>{});
        // Fatal on a mismatch, since the loop below uses the same positions in both lists.
        ASSERT_EQ(reopened->tags().size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(reopened->tags()[i].name, before[i].name);
            EXPECT_EQ(reopened->tags()[i].keyExpr, before[i].keyExpr);
            EXPECT_EQ(reopened->tags()[i].candidate, before[i].candidate);
        }
    }
}

// Keeps `recs` in step with each write to the index, so that verify() can compare the two after
// the accepted writes and again after the refused one.
TEST(CdxFixtures, WritesToACopyKeepEveryTagRight) {
    REQUIRE_FIXTURES();
    TestDbf dbf = TestDbf::read((kFixtures / "orders-sample/orderdetails.dbf").string());
    auto recs = dbf.memRecords();
    TempFolder dir;
    fs::path copy = tempCopy(kFixtures / "orders-sample/orderdetails.cdx", dir);
    auto ix = CdxIndex::open(copy.string(), dbf.fields, false);
    int orderId = -1, productId = -1;
    // A record's values stand in the order of the table's fields, so a field's position serves as
    // the index into values(). Both start at -1 to let the checks below catch a missing field.
    for (std::size_t i = 0; i < dbf.fields.size(); ++i) {
        if (dbf.fields[i].name == "ORDERID")
            orderId = static_cast<int>(i);
        if (dbf.fields[i].name == "PRODUCTID")
            productId = static_cast<int>(i);
    }
    ASSERT_GE(orderId, 0);
    ASSERT_GE(productId, 0);
    // Change a record's product, append a new line, refuse a duplicate primary key.
    auto before = recs[4];
    recs[4].values()[static_cast<std::size_t>(productId)] = Decimal::fromInt(77);
    // Both states of the record are passed: `before` was copied ahead of the change and still has
    // the old product.
    ix->replace(before, recs[4]);
    auto added = recs.back();
    // The values come from the last record, under the next free record number.
    added = cdxtest::MemRecord(static_cast<std::uint32_t>(recs.size() + 1), added.values());
    // Without a new order number the copied line would repeat the last record's primary key and be
    // refused as a duplicate.
    added.values()[static_cast<std::size_t>(orderId)] = Decimal::fromInt(20000);
    ix->insert(added);
    recs.push_back(added);
    EXPECT_EQ(ix->verify(sourceOf(recs)), std::vector<std::string>{});
    // The values of record 0, untouched by the changes above, under a new record number: the same
    // order and product give the same key in the candidate tag.
    cdxtest::MemRecord dup(static_cast<std::uint32_t>(recs.size() + 1), recs[0].values());
    try {
        ix->insert(dup);
        FAIL() << "duplicate candidate key accepted";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kUniquenessViolated);
    }
    // `dup` was not added to `recs`, so a key left behind in one of the other tags by the refused
    // insert would show up here.
    EXPECT_EQ(ix->verify(sourceOf(recs)), std::vector<std::string>{});
}

namespace {

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before an index is opened on it.
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Does no range check: four bytes must be present from `o` on.
std::uint32_t le32(const std::string& b, std::size_t o) {
    return bytes::le32(reinterpret_cast<const std::uint8_t*>(b.data() + o));
}

// Name and byte offset of every tag header in a file, from its directory leaf.
std::vector<std::pair<std::string, std::uint32_t>> tagHeaders(const std::string& file) {
    // The file's first four bytes give the offset of the directory page, whose keys are tag names
    // padded with blanks to 10 characters. In this tree an entry's recNo is not a record number
    // but the offset of the tag's header. Only that one page is read, so the directory has to fit
    // in a single leaf.
    Page p{};
    std::uint32_t root = le32(file, 0);
    std::memcpy(p.data(), file.data() + root, kPageSize);
    Node dir;
    std::string why;
    EXPECT_TRUE(decodeNode(p, 10, ' ', dir, why)) << why;
    std::vector<std::pair<std::string, std::uint32_t>> out;
    // Drops the padding: in "ORDERID   " the last non-blank is at position 6, so 7 characters are
    // kept. A name of blanks only gives an empty string, as npos + 1 wraps to 0.
    for (const Entry& e : dir.entries)
        out.emplace_back(
            std::string(e.key.view().substr(0, e.key.view().find_last_not_of(' ') + 1)), e.recNo);
    return out;
}

} // namespace

// Walks each tag's tree in the raw file, decodes every leaf it reaches, encodes it again and
// compares the bytes with the stored page. This holds the encoder to the exact layout, which a
// test that only read back its own pages could not do.
TEST(CdxFixtures, OurLeafEncoderReproducesTheOriginalPages) {
    REQUIRE_FIXTURES();
    int leaves = 0, identical = 0;
    for (const Pair& p : kSound) {
        SCOPED_TRACE(p.cdx);
        std::string file = readAll(kFixtures / p.folder / p.cdx);
        TestDbf dbf = TestDbf::read((kFixtures / p.folder / p.dbf).string());
        auto ix = CdxIndex::open((kFixtures / p.folder / p.cdx).string(), dbf.fields, true);
        for (const auto& [name, h] : tagHeaders(file)) {
            // The key length is a 16-bit little-endian number 12 bytes into the tag header.
            // Decoding and encoding must use the same length and fill byte.
            int keyLength =
                bytes::le16(reinterpret_cast<const std::uint8_t*>(file.data() + h + 12));
            // The fill byte follows the key kind, as the opened index knows it.
            int tag = ix->tagIndex(name);
            ASSERT_GE(tag, 0) << name;
            char fill = ix->tagInfo(tag).kind == KeyKind::Character ? ' ' : '\0';
            // Page offsets still to visit, starting with the tree's root from the header's first
            // four bytes. Leaves come up in no particular key order, which does not matter as each
            // is checked alone.
            std::vector<std::uint32_t> stack{le32(file, h)};
            while (!stack.empty()) {
                std::uint32_t off = stack.back();
                stack.pop_back();
                Page page{};
                std::memcpy(page.data(), file.data() + off, kPageSize);
                Node n;
                std::string why;
                ASSERT_TRUE(decodeNode(page, keyLength, fill, n, why)) << why;
                // Inner nodes only lead to further pages; they are not encoded again.
                if (!n.isLeaf()) {
                    for (const Entry& e : n.entries)
                        stack.push_back(e.child);
                    continue;
                }
                Page again;
                ASSERT_TRUE(encodeLeaf(n, keyLength, fill, again));
                // Compare everything but the unused gap, which holds stale bytes in real files.
                int eb = page[23];
                // The entries follow the header at `eb` bytes each. With 10 entries of 3 bytes the
                // gap starts 30 bytes after the header, and a free count of 100 ends it 130 bytes
                // after.
                std::size_t gapStart =
                    kLeafHeaderSize + n.entries.size() * static_cast<std::size_t>(eb);
                std::size_t gapEnd = gapStart + bytes::le16(page.data() + 12);
                // Compares the header with the entries, then the part from the gap's end to the
                // end of the page.
                bool same =
                    std::equal(page.begin(), page.begin() + static_cast<std::ptrdiff_t>(gapStart),
                               again.begin()) &&
                    std::equal(page.begin() + static_cast<std::ptrdiff_t>(gapEnd), page.end(),
                               again.begin() + static_cast<std::ptrdiff_t>(gapEnd));
                ++leaves;
                if (same)
                    ++identical;
                else
                    ADD_FAILURE() << "leaf at " << off << " re-encodes differently";
            }
        }
    }
    // Without a lower bound, a walk that found no leaves would pass the comparison below with 0
    // equal to 0.
    EXPECT_GE(leaves, 130); // the sample set's non-empty and empty leaves
    EXPECT_EQ(identical, leaves);
}

// Edits two tag headers in a copy so that the index meets a collation and an expression it cannot
// work with. Such tags must still open and count their keys, while a seek key for the foreign
// collation and any insert are refused.
TEST(CdxFixtures, UnsupportedCollationOrExpressionLeavesTheTagReadable) {
    REQUIRE_FIXTURES();
    TestDbf dbf = TestDbf::read((kFixtures / "orders-sample/orderdetails.dbf").string());
    auto recs = dbf.memRecords();
    TempFolder dir;
    fs::path copy = tempCopy(kFixtures / "orders-sample/orderdetails.cdx", dir);
    std::string file = readAll(copy);
    auto headers = tagHeaders(file); // ORDERID, PRIMARYKEY, PRODUCTID
    // The edits below go to fixed positions in this list, so the order of the tags is checked
    // first.
    ASSERT_EQ(headers.size(), 3u);
    ASSERT_EQ(headers[1].first, "PRIMARYKEY");
    ASSERT_EQ(headers[2].first, "PRODUCTID");
    // PRIMARYKEY gets another collation, PRODUCTID an expression of an unknown function.
    std::uint32_t pkHeader = headers[1].second, prodHeader = headers[2].second;
    // Seven bytes replace seven, so the file keeps its size and the offsets stored in it stay
    // right.
    file.replace(pkHeader + 494, 7, "GENERAL");
    std::string expr = "FOO(productid)";
    // The expression has 14 characters and its closing zero makes 15, again replacing as many
    // bytes as it writes.
    file.replace(prodHeader + 512, expr.size() + 1, expr + '\0');
    // Both length bytes become 15, the closing zero included, to agree with the new text.
    file[prodHeader + 510] = static_cast<char>(expr.size() + 1);
    file[prodHeader + 504] = static_cast<char>(expr.size() + 1);
    writeAll(copy, file);

    // Opened for writing, so that the refusal below comes from the tags and not from a read-only
    // index.
    auto ix = CdxIndex::open(copy.string(), dbf.fields, false);
    int pk = ix->tagIndex("PRIMARYKEY"), prod = ix->tagIndex("PRODUCTID");
    EXPECT_EQ(ix->tagInfo(pk).collation, "GENERAL");
    EXPECT_NE(ix->tagInfo(pk).problem.find("GENERAL"), std::string::npos);
    // An unknown function leaves the tag without a compiled expression; the problem text quotes
    // the expression so that the user can find it.
    EXPECT_FALSE(ix->tagInfo(prod).compiled);
    EXPECT_NE(ix->tagInfo(prod).problem.find("FOO(productid)"), std::string::npos);
    // Both stay readable in stored order.
    EXPECT_EQ(ix->keyCount(pk), recs.size());
    // Counting needs only the stored keys, not the expression: one for each record.
    EXPECT_EQ(ix->keyCount(prod), recs.size());
    // Seeks on the foreign collation and every write are refused with a clear message.
    try {
        // Building the key is already refused, before any cursor is involved. ADD_FAILURE() lets
        // the checks after it run as well.
        ix->seekKey(pk, std::string("     10248"));
        ADD_FAILURE() << "seek on a GENERAL tag accepted";
    } catch (const Failure& f) {
        EXPECT_NE(f.message().find("only MACHINE"), std::string::npos) << f.message();
    }
    try {
        // This record's primary key is in the index already, yet the error has to be the mismatch
        // and not the uniqueness one, so the unusable tags must be noticed first.
        ix->insert(recs[0]);
        ADD_FAILURE() << "write accepted";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kIndexMismatch);
        EXPECT_NE(f.message().find("PRIMARYKEY"), std::string::npos) << f.message();
    }
    // Compared with the edited bytes, not with the fixture, as the headers were changed on
    // purpose.
    EXPECT_EQ(readAll(copy), file); // nothing was written
}
