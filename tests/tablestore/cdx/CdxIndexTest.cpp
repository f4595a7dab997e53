// Index files we create and update: every change checked against a model of
// the records, through the cursors and through verify().
#include "tablestore/cdx/CdxIndex.h"
#include "TestRecords.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>

namespace fs = std::filesystem;
using namespace cofferly;
using namespace cofferly::tablestore;
using namespace cofferly::tablestore::cdx;
using cofferly::tablestore::cdxtest::MemRecord;
using cofferly::tablestore::cdxtest::sourceOf;

namespace {

// Builds a FieldDef from positional arguments; decimals defaults to 0, so the integer-valued
// columns below can leave it out.
FieldDef fd(const char* name, FieldType t, int w, int dec = 0) {
    FieldDef f;
    f.name = name;
    f.type = t;
    f.width = w;
    f.decimals = dec;
    return f;
}

// Order matters: the tests change records by position through values(), where 0 is BANKNO, 1 is
// STATNO and 4 is ID, and makeRecord() lists its values in this same order.
const std::vector<FieldDef> kFields = {
    fd("BANKNO", FieldType::Numeric, 5), fd("STATNO", FieldType::Numeric, 6),
    fd("CHEQNO", FieldType::Character, 10), fd("CHEQDT", FieldType::Date, 8),
    fd("ID", FieldType::Integer, 4)};

// The defaults describe a plain ascending tag with no FOR condition, so an entry in kTags spells
// out only what sets it apart.
TagDef tag(const char* name, const char* key, const char* forExpr = "", bool desc = false,
           bool unique = false, bool candidate = false) {
    TagDef t;
    t.name = name;
    t.keyExpr = key;
    t.forExpr = forExpr;
    t.descending = desc;
    t.unique = unique;
    t.candidate = candidate;
    return t;
}

// Each rule has a tag here: laststatno is BxSno's expression in descending order, ID is a
// candidate, OPEN has a FOR condition and BANKS is unique. VerifyReportsWhatIsWrong picks tags 0
// and 4 by position, so reordering this list changes what that test covers.
const std::vector<TagDef> kTags = {
    tag("BxSno", "STR(bankno)+STR(statno)"), tag("laststatno", "STR(bankno)+STR(statno)", "", true),
    tag("bxCno", "STR(bankno)+cheqno"),      tag("cheqdt", "cheqdt"),
    tag("ID", "id", "", false, false, true), tag("OPEN", "cheqno", ".NOT.DELETED()"),
    tag("BANKS", "bankno", "", false, true),
};

// Banks run from 1 to 40, statement numbers from 0 to 299, and cheque numbers have at most five
// digits padded to the column's width of 10, so equal keys turn up often. The ID is three times
// the record number, hence distinct for each record, and the candidate tag never refuses one of
// these.
MemRecord makeRecord(std::uint32_t recno, std::mt19937& rng) {
    int bank = static_cast<int>(rng() % 40) + 1;
    int stat = static_cast<int>(rng() % 300);
    std::string cheq = std::to_string(rng() % 100000);
    cheq.resize(10, ' ');
    Date d = Date::fromYmd(2020, 1, 1).addDays(static_cast<int>(rng() % 2000));
    return MemRecord(recno, {Decimal::fromInt(bank), Decimal::fromInt(stat), cheq, d,
                             Decimal::fromInt(static_cast<std::int64_t>(recno) * 3)});
}

using cofferly::testing::TempFolder;

// Entries of a tag in its traversal order, from the cursor.
std::vector<std::pair<std::string, std::uint32_t>> scan(CdxIndex& ix, int t) {
    // Collects pairs of key and record number, the same shape model() returns, so the two vectors
    // compare directly. An empty tag gives an empty vector because first() is then false.
    std::vector<std::pair<std::string, std::uint32_t>> out;
    auto c = ix.cursor(t);
    for (bool ok = c->first(); ok; ok = c->next())
        out.emplace_back(c->key(), c->recNo());
    return out;
}

// The entries a tag must hold for the records, in traversal order.
std::vector<std::pair<std::string, std::uint32_t>> model(CdxIndex& ix, int t,
                                                         const std::vector<MemRecord>& recs) {
    // The index's own admits() and keyOf() choose and encode the entries, so a comparison with
    // this list tests what the tree stores and in which order, not whether the key expressions are
    // evaluated correctly.
    std::vector<std::pair<std::string, std::uint32_t>> out;
    for (const auto& r : recs)
        if (ix.admits(t, r))
            out.emplace_back(ix.keyOf(t, r), r.recNo());
    // Pairs sort by key bytes first and record number second, which is the order expected of equal
    // keys in an ascending tag.
    std::sort(out.begin(), out.end());
    const TagInfo& info = ix.tagInfo(t);
    // Must follow the sort: std::unique drops only adjacent repeats, and the sort leaves the
    // lowest record number first in each run of equal keys, so that one is kept.
    if (info.def.unique || info.def.candidate)
        out.erase(std::unique(out.begin(), out.end(),
                              [](auto& a, auto& b) { return a.first == b.first; }),
                  out.end());
    // Reversing the whole list turns the record numbers round as well, so among equal keys in a
    // descending tag the highest record number is expected first.
    if (info.def.descending)
        std::reverse(out.begin(), out.end());
    return out;
}

// Checks the index in two ways: cursor order against model(), then verify() against the same
// records, which must report no problems. The vector has to reflect all changes made to the index
// so far.
void expectMatchesModel(CdxIndex& ix, const std::vector<MemRecord>& recs) {
    for (int t = 0; t < ix.tagCount(); ++t) {
        // A unique tag may hold any one of the records that share a key, depending on the order of
        // earlier changes, while model() would insist on the lowest record number.
        if (ix.tagInfo(t).def.unique)
            continue; // which record represents a key is checked by verify()
        EXPECT_EQ(scan(ix, t), model(ix, t, recs)) << ix.tagInfo(t).def.name;
    }
    EXPECT_EQ(ix.verify(sourceOf(recs)), std::vector<std::string>{});
}

} // namespace

TEST(CdxIndex, CreateGivesEmptyTagsThatOtherReadersDecode) {
    TempFolder dir;
    auto path = dir.file("t.cdx");
    auto ix = CdxIndex::create(path, kFields, kTags);
    ASSERT_EQ(ix->tagCount(), static_cast<int>(kTags.size()));
    EXPECT_EQ(fs::file_size(path) % 512, 0u);
    auto re = CdxIndex::open(path, kFields);
    std::vector<TagDef> got = re->tags();
    ASSERT_EQ(got.size(), kTags.size());
    // Tags are looked up by name, so the check does not depend on the order in which the reopened
    // file lists them.
    for (const TagDef& want : kTags) {
        int i = re->tagIndex(want.name);
        ASSERT_GE(i, 0) << want.name;
        const TagInfo& info = re->tagInfo(i);
        EXPECT_EQ(info.def.keyExpr, want.keyExpr);
        EXPECT_EQ(info.def.forExpr, want.forExpr);
        EXPECT_EQ(info.def.descending, want.descending);
        EXPECT_EQ(info.def.unique, want.unique);
        EXPECT_EQ(info.def.candidate, want.candidate);
        EXPECT_FALSE(re->cursor(i)->first());
    }
    // STR() without a width gives 10 characters, so two of them make 20. The lower-case names also
    // show that tagIndex() ignores case.
    EXPECT_EQ(re->tagInfo(re->tagIndex("bxsno")).keyLength, 20);
    EXPECT_EQ(re->tagInfo(re->tagIndex("cheqdt")).keyLength, 8);
    EXPECT_EQ(re->tagInfo(re->tagIndex("id")).keyLength, 4);
    // A key expression naming a field that is not in the field list must make create() throw.
    EXPECT_THROW(CdxIndex::create(dir.file("bad.cdx"), kFields, {tag("X", "nofield")}), Failure);
}

TEST(CdxIndex, RandomUpdatesKeepEveryTagExact) {
    TempFolder dir;
    auto path = dir.file("t.cdx");
    auto ix = CdxIndex::create(path, kFields, kTags);
    // The seed is fixed, so a failure comes back with the same records and the same sequence of
    // changes.
    std::mt19937 rng(20240115);
    std::vector<MemRecord> recs;
    // Appends (enough for multi-level trees), then changes, deletions and removals.
    // 6000 records: the ID tag (ascending keys) also splits interior nodes at its end.
    for (std::uint32_t r = 1; r <= 6000; ++r) {
        recs.push_back(makeRecord(r, rng));
        ix->insert(recs.back());
    }
    expectMatchesModel(*ix, recs);
    // The table as the index sees it: unique tags find a key's next representative here.
    RecordSource table = [&recs](const RecordVisitor& visit) {
        for (const auto& r : recs)
            visit(r);
    };
    for (int i = 0; i < 1500; ++i) {
        auto& rec = recs[rng() % recs.size()];
        // The old state has to be copied before the switch changes rec in place, since replace()
        // needs it to work out which keys to take out.
        MemRecord before = rec;
        // The three changes reach different tags: a new statement number touches BxSno and
        // laststatno, a new bank number also touches bxCno and BANKS, and flipping the deleted
        // mark alters only membership in OPEN.
        switch (rng() % 3) {
        case 0:
            rec.values()[1] = Decimal::fromInt(static_cast<int>(rng() % 300));
            break;
        case 1:
            rec.values()[0] = Decimal::fromInt(static_cast<int>(rng() % 40) + 1);
            break;
        default:
            rec.setDeleted(!rec.isDeleted());
            break;
        }
        // Called after recs already holds the new values, so a search of the table for another
        // record with the old bank number does not come upon this record's former value.
        ix->replace(before, rec, &table);
    }
    expectMatchesModel(*ix, recs);
    // Remove most records' keys (as a pack would), emptying whole leaves.
    std::vector<MemRecord> kept;
    // Keeps records 10, 20 and so on up to 6000, which is 600 of the 6000.
    for (auto& r : recs)
        if (r.recNo() % 10 == 0)
            kept.push_back(r);
    // Offers only the survivors, so when BANKS loses the record standing for a bank, its successor
    // cannot be one that this loop is about to remove.
    RecordSource keptTable = sourceOf(kept);
    for (auto& r : recs)
        if (r.recNo() % 10 != 0)
            ix->remove(r, &keptTable);
    expectMatchesModel(*ix, kept);
    // No record source is passed here. With the last records gone each tag must be empty, BANKS
    // included.
    for (auto& r : kept)
        ix->remove(r);
    for (int t = 0; t < ix->tagCount(); ++t)
        EXPECT_FALSE(ix->cursor(t)->first());
    EXPECT_EQ(ix->verify(sourceOf(std::vector<MemRecord>{})), std::vector<std::string>{});
    // The emptied file takes new keys again.
    ix->insert(recs[0]);
    expectMatchesModel(*ix, std::vector<MemRecord>{recs[0]});
}

TEST(CdxIndex, ReopenedAndRebuiltFilesHoldTheSameEntries) {
    TempFolder dir;
    auto path = dir.file("t.cdx");
    std::mt19937 rng(7);
    std::vector<MemRecord> recs;
    {
        // The inner scope destroys this index before the file is opened again, so the checks that
        // follow read what reached the disk.
        auto ix = CdxIndex::create(path, kFields, kTags);
        for (std::uint32_t r = 1; r <= 2000; ++r) {
            recs.push_back(makeRecord(r, rng));
            ix->insert(recs.back());
        }
    }
    auto ix = CdxIndex::open(path, kFields);
    expectMatchesModel(*ix, recs);
    std::vector<std::vector<std::pair<std::string, std::uint32_t>>> before;
    for (int t = 0; t < ix->tagCount(); ++t)
        before.push_back(scan(*ix, t));
    // Measured before rebuild() so that the size reached through single inserts can be compared
    // with the bulk-built one.
    auto grownSize = fs::file_size(path);
    ix->rebuild(sourceOf(recs));
    for (int t = 0; t < ix->tagCount(); ++t) {
        // BANKS is left out because a rebuild may choose another record for a bank than the
        // inserts did.
        if (!ix->tagInfo(t).def.unique) {
            EXPECT_EQ(scan(*ix, t), before[static_cast<std::size_t>(t)]) << ix->tagInfo(t).def.name;
        }
    }
    expectMatchesModel(*ix, recs);
    // Bulk-built leaves are full: the rebuilt file is smaller than the one grown by splits.
    EXPECT_LT(fs::file_size(path), grownSize);
}

TEST(CdxIndex, SeeksFindPrefixesNearKeysAndDescendingOrder) {
    TempFolder dir;
    auto ix = CdxIndex::create(dir.file("t.cdx"), kFields, kTags);
    std::vector<MemRecord> recs;
    std::uint32_t n = 0;
    // Gives records 1 to 9 in order: bank 3 has 1 to 3, bank 5 has 4 to 6 and bank 12 has 7 to 9,
    // with statements 1, 2 and 10 in each. The statement number is also the day in January 2024,
    // so each date is shared by three records.
    for (int bank : {3, 5, 12})
        for (int stat : {1, 2, 10})
            recs.emplace_back(
                ++n, std::vector<FieldValue>{Decimal::fromInt(bank), Decimal::fromInt(stat),
                                             std::string("C         "),
                                             Date::fromYmd(2024, 1, stat), Decimal::fromInt(n)});
    for (auto& r : recs)
        ix->insert(r);
    int asc = ix->tagIndex("BxSno"), desc = ix->tagIndex("laststatno"), dt = ix->tagIndex("cheqdt");
    auto c = ix->cursor(asc);
    // A search with str(bankno) finds the account's first statement ...
    ASSERT_TRUE(c->seek("         5"));
    EXPECT_EQ(c->key(), "         5         1");
    // ... and in the descending tag its last one, though a higher bank exists.
    auto d = ix->cursor(desc);
    // Descending order runs 12/10, 12/2, 12/1, 5/10 and so on, so the first entry that starts with
    // bank 5 is statement 10.
    ASSERT_TRUE(d->seek("         5"));
    EXPECT_EQ(d->key(), "         5        10");
    ASSERT_TRUE(d->next());
    EXPECT_EQ(d->key(), "         5         2");
    // A miss stands on the next key in the tag's order (near), or nowhere.
    EXPECT_FALSE(c->seek("         4"));
    ASSERT_TRUE(c->valid());
    EXPECT_EQ(c->key(), "         5         1");
    // Bank 4 is missing, and what follows it in descending order is the top of bank 3, whereas the
    // ascending cursor above moved on to bank 5.
    EXPECT_FALSE(d->seek("         4"));
    ASSERT_TRUE(d->valid());
    EXPECT_EQ(d->key(), "         3        10");
    // Nothing follows bank 99 in ascending order, nor bank 1 in descending order, so both cursors
    // end up invalid.
    EXPECT_FALSE(c->seek("        99"));
    EXPECT_FALSE(c->valid());
    EXPECT_FALSE(d->seek("         1"));
    EXPECT_FALSE(d->valid());
    // Numbers and dates by value; first/last/prev in both orders.
    auto e = ix->cursor(dt);
    ASSERT_TRUE(e->seek(ix->seekKey(dt, Date::fromYmd(2024, 1, 2))));
    // 3 January is not among the dates, so the cursor stops at the next one, 10 January.
    EXPECT_FALSE(e->seek(ix->seekKey(dt, Date::fromYmd(2024, 1, 3))));
    EXPECT_EQ(e->key(), encodeDateKey(Date::fromYmd(2024, 1, 10)));
    ASSERT_TRUE(d->first());
    EXPECT_EQ(d->key(), "        12        10");
    ASSERT_TRUE(d->last());
    EXPECT_EQ(d->key(), "         3         1");
    EXPECT_FALSE(d->next());
    // last() puts the cursor back on an entry after the failed seek left it invalid; it stands on
    // 12/10, and prev() steps to 12/2.
    ASSERT_TRUE(c->last());
    ASSERT_TRUE(c->prev());
    EXPECT_EQ(c->key(), "        12         2");
    // seekEntry finds one record's own entry among equal keys.
    ASSERT_TRUE(e->seekEntry(encodeDateKey(Date::fromYmd(2024, 1, 2)), 5));
    EXPECT_EQ(e->recNo(), 5u);
    ASSERT_TRUE(e->next());
    EXPECT_EQ(e->recNo(), 8u);
}

TEST(CdxIndex, UniqueCandidateAndForRules) {
    TempFolder dir;
    auto ix = CdxIndex::create(dir.file("t.cdx"), kFields, kTags);
    auto rec = [](std::uint32_t n, int bank, int id, bool deleted = false) {
        return MemRecord(n,
                         {Decimal::fromInt(bank), Decimal::fromInt(1), std::string("X         "),
                          Date(), Decimal::fromInt(id)},
                         deleted);
    };
    // Records 1 and 2 share bank 7, and record 3 is deleted, so BANKS should hold banks 7 and 8
    // while OPEN holds records 1 and 2.
    std::vector<MemRecord> recs = {rec(1, 7, 100), rec(2, 7, 101), rec(3, 8, 102, true)};
    for (auto& r : recs)
        ix->insert(r);
    int banks = ix->tagIndex("BANKS"), open = ix->tagIndex("OPEN"), id = ix->tagIndex("ID");
    EXPECT_EQ(ix->keyCount(banks), 2u); // one entry per distinct bank
    EXPECT_EQ(ix->keyCount(open), 2u);  // the deleted record is left out by FOR
    EXPECT_EQ(ix->verify(sourceOf(recs)), std::vector<std::string>{});

    // A second record with an existing candidate key is refused, and nothing was written.
    auto dup = rec(4, 9, 101);
    auto countsBefore =
        std::vector<std::uint64_t>{ix->keyCount(0), ix->keyCount(banks), ix->keyCount(id)};
    try {
        ix->insert(dup);
        FAIL() << "accepted";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kUniquenessViolated);
        EXPECT_NE(f.message().find("ID"), std::string::npos);
    }
    EXPECT_EQ((std::vector<std::uint64_t>{ix->keyCount(0), ix->keyCount(banks), ix->keyCount(id)}),
              countsBefore);
    // Changing a record to another record's candidate key is refused too; to its own key it is not.
    MemRecord changed = recs[1];
    // ID 100 belongs to record 1, so moving record 2 to it must throw.
    changed.values()[4] = Decimal::fromInt(100);
    EXPECT_THROW(ix->replace(recs[1], changed), Failure);
    // Back to record 2's own ID, now with a new bank number. The uniqueness check must not take
    // the record's existing entry for a conflict.
    changed.values()[4] = Decimal::fromInt(101);
    changed.values()[0] = Decimal::fromInt(9);
    ix->replace(recs[1], changed);
    // recs follows each accepted change, since the verify() call at the end compares the index
    // with it.
    recs[1] = changed;
    // Recalling the deleted record brings it into the FOR tag.
    MemRecord recalled = recs[2];
    recalled.setDeleted(false);
    ix->replace(recs[2], recalled);
    recs[2] = recalled;
    EXPECT_EQ(ix->keyCount(open), 3u);
    EXPECT_EQ(ix->verify(sourceOf(recs)), std::vector<std::string>{});
}

TEST(CdxIndex, VerifyReportsWhatIsWrong) {
    TempFolder dir;
    auto path = dir.file("t.cdx");
    // Only BxSno and ID are created, one tag that the changed bank number affects and one that it
    // does not.
    auto ix = CdxIndex::create(path, kFields, {kTags[0], kTags[4]});
    std::mt19937 rng(3);
    std::vector<MemRecord> recs;
    for (std::uint32_t r = 1; r <= 5; ++r) {
        recs.push_back(makeRecord(r, rng));
        ix->insert(recs.back());
    }
    // One record changed behind the index's back, one added without its keys.
    recs[2].values()[0] = Decimal::fromInt(999);
    recs.push_back(makeRecord(6, rng));
    auto problems = ix->verify(sourceOf(recs));
    auto has = [&](const std::string& s) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](auto& p) { return p.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("Tag BXSNO: record 3 is missing")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(has("Tag BXSNO: entry")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(has("Tag BXSNO: record 6 is missing"));
    // Record 6 has ID 18, which is 0x12. The integer key is stored with its top bit flipped, hence
    // 80000012. Messages give tag names in upper case, whatever the case in the definition.
    EXPECT_TRUE(has("Tag ID: key 80000012 of record 6 is missing"));
}

TEST(CdxIndex, ChangesThroughAnotherHandleAreSeenAfterRefresh) {
    TempFolder dir;
    auto path = dir.file("t.cdx");
    auto writer = CdxIndex::create(path, kFields, kTags);
    auto reader = CdxIndex::open(path, kFields);
    std::mt19937 rng(11);
    std::vector<MemRecord> recs;
    recs.push_back(makeRecord(1, rng));
    writer->insert(recs.back());
    auto c = reader->cursor(0);
    // The record was written after the reader opened the file. This read also makes the reader
    // load the root while the tree is still small.
    ASSERT_TRUE(c->first());
    EXPECT_EQ(c->recNo(), 1u);
    // Enough writes for a root split: the reader's cached root is stale.
    for (std::uint32_t r = 2; r <= 400; ++r) {
        recs.push_back(makeRecord(r, rng));
        writer->insert(recs.back());
    }
    // A new cursor on the reader must return all 400 entries without the file being reopened.
    EXPECT_EQ(scan(*reader, 0), model(*reader, 0, recs));
    ASSERT_TRUE(writer->lock(1000));
    // Both handles belong to the same process, so the lock has to keep handles apart and not
    // merely processes.
    EXPECT_FALSE(reader->lock(0)); // one index lock at a time
    writer->unlock();
    EXPECT_TRUE(reader->lock(0));
    reader->unlock();
}

TEST(CdxIndex, ReferenceDecoderReadsOurFiles) {
    // Skipped rather than failed when the script is missing or python3 does not run, since neither
    // says anything about the index.
    const char* tool = COFFERLY_FIXTURES_DIR "/../formats/tools/cdxdump.py";
    if (!fs::exists(tool) || std::system("python3 -c pass >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "python3 or the reference decoder is not available";
    TempFolder dir;
    auto path = dir.file("t.cdx");
    auto ix = CdxIndex::create(path, kFields, kTags);
    std::mt19937 rng(5);
    for (std::uint32_t r = 1; r <= 500; ++r)
        ix->insert(makeRecord(r, rng));
    auto out = dir.file("dump.txt");
    // The index is still open while the script runs, so the inserts must already be visible to
    // another process. Error output goes into the same file as the dump.
    std::string cmd = std::string("python3 ") + tool + " " + path + " > " + out + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The name is stored in upper case and padded with blanks to 10 characters.
    EXPECT_NE(text.find("TAG b'BXSNO     '"), std::string::npos) << text.substr(0, 2000);
    EXPECT_NE(text.find("b'STR(bankno)+STR(statno)"), std::string::npos);
    EXPECT_NE(text.find("BRANCH@"), std::string::npos); // multi-level trees decode too
}

TEST(CdxIndex, DamagedFilesFailWithTheFileName) {
    TempFolder dir;
    auto path = dir.file("t.cdx");
    {
        // Closing the index at the end of this scope leaves a finished file, whose bytes are then
        // read once and copied for each kind of damage.
        auto ix = CdxIndex::create(path, kFields, kTags);
        std::mt19937 rng(9);
        for (std::uint32_t r = 1; r <= 300; ++r)
            ix->insert(makeRecord(r, rng));
    }
    std::ifstream in(path, std::ios::binary);
    std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Our writer puts the first tag's header right after the directory leaf.
    const std::size_t th = 0x600;
    auto le32 = [&](std::size_t o) {
        // Without the casts to unsigned char, a byte of 0x80 or more could be sign-extended and
        // spoil the higher bits.
        return std::uint32_t(static_cast<unsigned char>(good[o])) |
               std::uint32_t(static_cast<unsigned char>(good[o + 1])) << 8 |
               std::uint32_t(static_cast<unsigned char>(good[o + 2])) << 16 |
               std::uint32_t(static_cast<unsigned char>(good[o + 3])) << 24;
    };
    const std::size_t root = le32(th);
    // The later cases treat the bytes after the root's header as interior entries with child
    // pointers, which holds only if the 300 records have outgrown a single leaf.
    ASSERT_EQ(good[root] & 2, 0) << "the first tag's root should be an interior node";
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"truncated", [](std::string& b) { b.resize(700); }},
        {"directory root outside", [](std::string& b) { b[1] = 0x7f; }},
        {"directory key count",
         [](std::string& b) {
             // Offset 2 of the directory leaf is its little-endian key count. It becomes 0x7fff,
             // or 32767 keys, far more than a 512-byte page can hold.
             b[0x402] = '\xff';
             b[0x403] = 0x7f;
         }},
        {"tag root outside", [&](std::string& b) { b[th + 2] = 0x7f; }},
        {"tag key length zero",
         [&](std::string& b) {
             b[th + 12] = 0;
             b[th + 13] = 0;
         }},
        {"tag root not aligned", [&](std::string& b) { b[th] = 0x10; }},
        {"expression pool offsets",
         [&](std::string& b) {
             b[th + 510] = '\xff';
             b[th + 511] = 0x7f;
         }},
        {"child points at its parent",
         [&](std::string& b) {
             // The root now leads back to itself, so a reader that followed child pointers
             // unchecked would descend for ever.
             std::size_t child = root + 12 + 20 + 4; // first entry: key, record (BE), child (BE)
             for (int i = 0; i < 4; ++i)
                 b[child + static_cast<std::size_t>(i)] = static_cast<char>(root >> (8 * (3 - i)));
         }},
        {"leaf entry layout",
         [&](std::string& b) {
             // Follows the root's first child pointer to a real leaf: 12 header bytes, 20 key
             // bytes and 4 for the record number put it at root + 36, high byte first.
             std::size_t leaf =
                 (static_cast<std::size_t>(static_cast<unsigned char>(b[root + 36])) << 24) |
                 (static_cast<std::size_t>(static_cast<unsigned char>(b[root + 37])) << 16) |
                 (static_cast<std::size_t>(static_cast<unsigned char>(b[root + 38])) << 8) |
                 static_cast<unsigned char>(b[root + 39]);
             // Byte 23 of a leaf is the width of one packed entry, and zero is a width the decoder
             // rejects.
             b[leaf + 23] = 0;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        c.damage(bad);
        auto p = dir.file("bad.cdx");
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before open() reads it.
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(bad.data(), static_cast<std::streamsize>(bad.size()));
        // Some damage is noticed by open() and some only when a scan reaches the bad page, so both
        // stand inside the try. Either way the error number must be the same and the message must
        // contain the path.
        try {
            auto ix = CdxIndex::open(p, kFields, true);
            for (int t = 0; t < ix->tagCount(); ++t)
                scan(*ix, t);
            ADD_FAILURE() << "damage not noticed";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), err::kIndexMismatch);
            EXPECT_NE(f.message().find(p), std::string::npos) << f.message();
        }
    }
    // Damage that reading survives is what verify() reports: a parent key that is
    // not its child's last key, and a broken sibling link.
    std::string bad = good;
    // Flips one bit in the first key byte of the root's first entry. The child pointer stays
    // intact, so the leaf can still be reached and only the key comparison fails.
    bad[root + 12] = static_cast<char>(bad[root + 12] ^ 0x01);
    std::size_t firstChild =
        (static_cast<std::size_t>(static_cast<unsigned char>(good[root + 36])) << 24) |
        (static_cast<std::size_t>(static_cast<unsigned char>(good[root + 37])) << 16) |
        (static_cast<std::size_t>(static_cast<unsigned char>(good[root + 38])) << 8) |
        static_cast<unsigned char>(good[root + 39]);
    // This is the second byte of a little-endian pointer, so bit 0x02 there is worth 0x200, and
    // the link still falls on a 512-byte boundary.
    bad[firstChild + 9] =
        static_cast<char>(bad[firstChild + 9] ^ 0x02); // right sibling 1024 bytes off
    auto p = dir.file("verify.cdx");
    std::ofstream(p, std::ios::binary | std::ios::trunc)
        .write(bad.data(), static_cast<std::streamsize>(bad.size()));
    auto ix = CdxIndex::open(p, kFields, true);
    // The source visits no records, so entries without a record may be reported as well. The
    // checks below therefore look for the two structural messages and not for an exact list.
    std::vector<std::string> problems = ix->verify([](const RecordVisitor&) {});
    auto has = [&](const std::string& s) {
        return std::any_of(problems.begin(), problems.end(),
                           [&](auto& x) { return x.find(s) != std::string::npos; });
    };
    EXPECT_TRUE(has("is not its last key")) << ::testing::PrintToString(problems);
    EXPECT_TRUE(has("sibling links of node")) << ::testing::PrintToString(problems);
}
