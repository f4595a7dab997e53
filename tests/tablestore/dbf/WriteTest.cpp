// Writes to copies of other programs' tables: the files stay valid for every
// reader, untouched bytes stay untouched, memos are never lost, and every
// tag of the structural index keeps every record's key.

#include "TestSupport.h"

#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

namespace cofferly::tablestore::test {
namespace {

// Returns the problems verify() finds; an empty list means the table and its index agree. It opens
// the file exclusively, so each test closes its own handle first, by leaving a scope or calling
// reset(). Where a call is also streamed after an EXPECT, gtest evaluates that second call only on
// failure, so the repeated check costs nothing in a passing run.
std::vector<std::string> verifyTable(const std::string& path) {
    auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
    return t->verify();
}

std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (const auto& p : v)
        s += p + "\n";
    return s;
}

// Byte ranges [from, to) that differ between two files of equal length.
std::vector<std::pair<std::size_t, std::size_t>> diffRanges(const std::string& a,
                                                            const std::string& b) {
    // Each maximal run of unequal bytes becomes one range: "abcd" against "aXYd" gives [1, 3).
    // Only the common length is compared, so a caller has to check the sizes first or a longer
    // tail goes unnoticed.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i])
            continue;
        std::size_t j = i;
        while (j < std::min(a.size(), b.size()) && a[j] != b[j])
            ++j;
        out.emplace_back(i, j);
        // The byte at j is either equal or past the end, so the loop's own ++i may step over it
        // without missing a difference.
        i = j;
    }
    return out;
}

TEST(FixtureWrites, SampleIndexesVerifyCleanExceptTheRewrittenOnes) {
    REQUIRE_FIXTURE("orders-sample");
    for (const char* sub : {"orders-sample", "contacts-sample"}) {
        for (const auto& e : fs::directory_iterator(fixturesDir() / sub)) {
            std::string name = e.path().filename().string();
            if (e.path().extension() != ".dbf")
                continue;
            SCOPED_TRACE(name);
            // Each table gets its own folder, so the fixtures themselves are never opened for
            // writing and one copy's files can't mix with another's.
            TempFolder dir;
            auto problems = verifyTable(copyTable(e.path(), dir.path()));
            // These two tables are the counter-check: if verify() always returned an empty list,
            // the rest of the loop would pass, but these two would fail.
            if (name == "categories.dbf" || name == "customers.dbf")
                EXPECT_FALSE(problems.empty())
                    << "the index rewritten by another engine must be reported";
            else
                EXPECT_TRUE(problems.empty()) << joined(problems);
        }
    }
}

TEST(FixtureWrites, ReindexRepairsTheRewrittenIndexes) {
    REQUIRE_FIXTURE("orders-sample");
    for (const char* name : {"categories.dbf", "customers.dbf"}) {
        SCOPED_TRACE(name);
        TempFolder dir;
        const std::string path = copyTable(fixturesDir() / "orders-sample" / name, dir.path());
        {
            // The inner scope closes the exclusive handle, so that the check below opens the table
            // afresh and judges what reindex() left on disk.
            auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
            t->reindex();
        }
        EXPECT_TRUE(verifyTable(path).empty()) << joined(verifyTable(path));
        auto t = openTable(path);
        EXPECT_FALSE(t->tags().empty());
        // Walking the first tag from top to end shows that the rebuilt index can be navigated. The
        // count only has to be above zero; whether every key is present is left to verifyTable().
        t->setOrder(t->tags().front().name);
        std::uint32_t n = 0;
        for (t->goTop(); !t->eof(); t->skip())
            ++n;
        EXPECT_GT(n, 0u);
    }
}

TEST(FixtureWrites, ReplaceAppendDeleteRecallKeepTagsAndUntouchedBytes) {
    REQUIRE_FIXTURE("orders-sample");
    TempFolder dir;
    const fs::path src = fixturesDir() / "orders-sample" / "orders.dbf";
    const std::string path = copyTable(src, dir.path());
    // The snapshot is taken before the table is opened, so anything written by merely opening or
    // closing it would show up as a difference too.
    const std::string before = readAll(path);
    std::uint32_t hdrLen = 0, recLen = 0;
    {
        auto t = openTable(path);
        // layout() belongs to DbfTable and not to the general table interface. Casting a reference
        // throws std::bad_cast if openTable() returns another kind of table, which fails the test
        // at once.
        auto& dbf = dynamic_cast<DbfTable&>(*t);
        hdrLen = dbf.layout().headerLength;
        recLen = dbf.layout().recordLength;
        t->go(5);
        t->replace("shipname", std::string("Changed Name"));
        // Deleting and then recalling record 7 must restore its mark exactly. Record 7 is
        // therefore missing from the expected differences below, and a third range would mean that
        // recall() left a trace.
        t->go(7);
        t->deleteRecord();
        t->go(7);
        t->recall();
        t->go(9);
        t->deleteRecord();
    }
    const std::string after = readAll(path);
    // Replacing, deleting and recalling work in place, so the length can't change. This has to be
    // fatal, because diffRanges() ignores whatever lies beyond the shorter file.
    ASSERT_EQ(after.size(), before.size());
    // Only record 5's shipname bytes and record 9's deletion mark changed.
    auto ranges = diffRanges(before, after);
    // The count relies on the old and new names differing in one unbroken run. A replacement text
    // that happens to share a byte with the old name in the middle would split the run and give
    // three ranges. It also shows that the header, with its date of last update, was left as it
    // was.
    ASSERT_EQ(ranges.size(), 2u);
    // Records count from 1, so record n starts at hdrLen + (n - 1) * recLen. Record 5 thus lies
    // between 4 and 5 record lengths after the header.
    EXPECT_GE(ranges[0].first, hdrLen + 4 * recLen);
    EXPECT_LT(ranges[0].second, hdrLen + 5 * recLen);
    // The deletion mark is the first byte of a record, so deleting record 9 changes the single
    // byte at hdrLen + 8 * recLen.
    EXPECT_EQ(ranges[1],
              (std::pair<std::size_t, std::size_t>(hdrLen + 8 * recLen, hdrLen + 8 * recLen + 1)));
    EXPECT_TRUE(verifyTable(path).empty()) << joined(verifyTable(path));

    {
        auto t = openTable(path);
        const std::uint32_t n = t->recCount();
        t->appendFrom({{"customerid", std::string("ZZZZZ")},
                       {"shipname", std::string("Appended")},
                       {"orderdate", cofferly::Date::fromYmd(2024, 1, 15)}});
        EXPECT_EQ(t->recCount(), n + 1);
        // The append leaves the table on the new record, so this reads the number just assigned;
        // orderid was not among the values passed in.
        EXPECT_EQ(t->number("orderid"), Decimal::fromInt(11078)); // autoincrement went on
    }
    // The comparison below stops one byte short of the old end, because the old file's last byte
    // is the 0x1A end mark, and the new record starts exactly there.
    const std::string appended = readAll(path);
    // The header changed only in its count bytes (and the counter in the
    // descriptor of the autoincrement field); the old records not at all.
    EXPECT_EQ(appended.compare(hdrLen, after.size() - hdrLen - 1, after, hdrLen,
                               after.size() - hdrLen - 1),
              0);
    // Byte 0 is the version and bytes 1 to 3 are the date of last update; the append leaves all
    // four alone.
    EXPECT_EQ(appended.substr(0, 4), after.substr(0, 4));
    EXPECT_EQ(static_cast<unsigned char>(appended.back()), 0x1A);
    EXPECT_TRUE(verifyTable(path).empty()) << joined(verifyTable(path));

    auto t = openTable(path);
    t->setOrder("customerid");
    // Finding the new key through the tag shows that the append also updated the index. seek()
    // moves to the record it finds, so the name read next comes from there.
    EXPECT_TRUE(t->seek(std::string("ZZZZZ")));
    EXPECT_EQ(t->trimmed("shipname"), "Appended");
}

TEST(FixtureWrites, MemoReplaceWritesNewBlocksAndKeepsTheOld) {
    REQUIRE_FIXTURE("orders-sample");
    TempFolder dir;
    const std::string path =
        copyTable(fixturesDir() / "orders-sample" / "employees.dbf", dir.path());
    auto t = openTable(path);
    t->go(2);
    const std::string oldNotes = t->text("notes");
    ASSERT_FALSE(oldNotes.empty());
    auto& dbf = dynamic_cast<DbfTable&>(*t);
    const std::uint32_t freeBefore = dbf.memoFile()->nextFree();
    // The block number is taken from the raw bytes of record 2, which starts one record length
    // after the header. This must happen before the replace, which stores a new pointer in the
    // same place.
    const std::uint32_t oldBlock =
        memoBlock(dbf.layout().fields[static_cast<std::size_t>(t->fieldIndex("notes"))],
                  readAll(path).substr(dbf.layout().headerLength + dbf.layout().recordLength,
                                       dbf.layout().recordLength));
    t->replace("notes", std::string("short"));
    EXPECT_EQ(t->text("notes"), "short");
    // A higher next free block means the new text went into fresh space, although "short" might
    // well have fitted into the old blocks.
    EXPECT_GT(dbf.memoFile()->nextFree(), freeBefore);
    // The old value is still intact where a reader that fetched the old
    // pointer would look.
    EXPECT_EQ(CodePage::forMark(3)->toUtf8(dbf.memoFile()->read(oldBlock)), oldNotes);
    t->replace("notes", std::string());
    EXPECT_EQ(t->text("notes"), "");
    // Closes the table before the exclusive check. The reference dbf points into the same object
    // and must not be used after this.
    t.reset();
    EXPECT_TRUE(verifyTable(path).empty()) << joined(verifyTable(path));
}

TEST(FixtureWrites, OlderVersionWithTextMemoPointers) {
    REQUIRE_FIXTURE("reader-tests");
    TempFolder dir;
    const std::string path = copyTable(fixturesDir() / "reader-tests" / "dbase_f5.dbf", dir.path());
    auto t = openTable(path);
    EXPECT_EQ(t->recCount(), 975u);
    // The memo field is looked up by type, so the test needs no field name from the fixture; -1
    // remains if there is none, and the ASSERT below stops the test before the index is used.
    int memo = -1;
    for (std::size_t i = 0; i < t->fields().size(); ++i)
        if (t->fields()[i].type == FieldType::Memo)
            memo = static_cast<int>(i);
    ASSERT_GE(memo, 0);
    // In this older version the pointer to the memo block is text ten characters wide, so writing
    // a memo has to fill in digits and not a binary number.
    EXPECT_EQ(t->fields()[static_cast<std::size_t>(memo)].width, 10);
    t->go(3);
    t->replace(memo, std::string("Nou text amb accents: àèòç"));
    // The new record becomes the current one, so the next replace goes to record 976, the first
    // after the original 975.
    t->appendBlank();
    t->replace(memo, std::string("appended"));
    t.reset();
    // A second handle makes the values come from the files and not from anything the writing
    // handle still held.
    auto r = openTable(path, OpenMode::ReadOnly);
    r->go(3);
    EXPECT_EQ(std::get<std::string>(r->value(memo)), "Nou text amb accents: àèòç");
    r->go(976);
    EXPECT_EQ(std::get<std::string>(r->value(memo)), "appended");
    r.reset();
    EXPECT_TRUE(verifyTable(path).empty()) << joined(verifyTable(path));
}

TEST(NewTables, CreateWritesNewerVersionWithIndexAndMemo) {
    TempFolder dir;
    const std::string path = dir.file("banks.dbf");
    FieldDef id = fieldDef("id", FieldType::Integer);
    id.autoinc = true;
    AccessSettings settings;
    // A fixed date makes the update date in the header predictable; with the real clock the byte
    // comparison below would fail on every other day.
    settings.today = [] { return cofferly::Date::fromYmd(2026, 12, 22); };
    {
        auto t = createTable(path,
                             {id, fieldDef("bank_desc", FieldType::Character, 40),
                              fieldDef("notes", FieldType::Memo),
                              fieldDef("opened", FieldType::Date, 0, 0, true)},
                             {tagDef("bank_desc", "UPPER(bank_desc)")}, &settings);
        // id is left out in both appends, so the autoincrement has to supply 1 and then 2.
        t->appendFrom({{"bank_desc", std::string("Zeta")}, {"notes", std::string("n1")}});
        t->appendFrom({{"bank_desc", std::string("alpha")}, {"opened", Null{}}});
        EXPECT_TRUE(t->isNull(t->fieldIndex("opened")));
        // Creating a table over an existing one must throw. The checks that follow also show that
        // the refused attempt did not damage the first table.
        EXPECT_THROW(createTable(path, {fieldDef("x", FieldType::Character, 1)}), Failure);
    }
    const std::string bytes = readAll(path);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x31);  // autoincrement: 0x31
    EXPECT_EQ(static_cast<unsigned char>(bytes[28]), 0x03); // structural CDX + memo
    EXPECT_EQ(static_cast<unsigned char>(bytes[29]), 0x03); // code page 1252
    // The bytes are year, month and day: 2026 % 100 = 26 = 0x1a, 12 = 0x0c and 22 = 0x16.
    EXPECT_EQ(bytes.substr(1, 3), "\x1a\x0c\x16");          // last update 2026-12-22, year % 100
    EXPECT_TRUE(fs::exists(dir.file("banks.fpt")));
    EXPECT_TRUE(fs::exists(dir.file("banks.cdx")));
    EXPECT_TRUE(verifyTable(path).empty()) << joined(verifyTable(path));
    auto t = openTable(path);
    t->setOrder("bank_desc");
    t->goTop();
    // The tag sorts by UPPER(bank_desc), so ALPHA comes before ZETA. Sorted by the raw bytes,
    // "Zeta" would come first, since 'Z' is 0x5A and 'a' is 0x61. The top record is thus the
    // second one appended, with id 2.
    EXPECT_EQ(t->trimmed("bank_desc"), "alpha");
    EXPECT_EQ(t->number("id"), Decimal::fromInt(2));
}

TEST(NewTables, CodePageConversionAtTheInterface) {
    TempFolder dir;
    const std::string path = dir.file("cp.dbf");
    {
        auto t = createTable(path, {fieldDef("name", FieldType::Character, 12)});
        t->appendFrom({{"name", std::string("Café €5 ☃")}});
    }
    const std::string bytes = readAll(path);
    // The file ends with the 12 bytes of the only field and the 0x1A mark. The expected text below
    // is split into two literals because a '5' directly after \x80 would be read as part of the
    // hex escape.
    const std::size_t rec = bytes.size() - 1 - 12; // last record's field
    // 1252 bytes on disk: é = E9, € = 80; a character 1252 lacks becomes '?'.
    EXPECT_EQ(bytes.substr(rec, 12), std::string("Caf\xE9 \x80") + "5 ?   ");
    auto t = openTable(path);
    EXPECT_EQ(t->trimmed("name"), "Café €5 ?");
}

TEST(NewTables, ReadOnlyFilesRefuseEveryWrite) {
    TempFolder dir;
    const std::string path = dir.file("ro.dbf");
    // The temporary table closes at the end of the statement, before the loop opens the file
    // again. Its one blank record gives the replace, delete and recall below something to act on.
    createTable(path, {fieldDef("n", FieldType::Numeric, 3)})->appendBlank();
    // Two ways to a read-only table: asking for it, and asking for shared access to a file whose
    // permissions forbid writing. The second must still open and report itself as read-only.
    for (OpenMode mode : {OpenMode::ReadOnly, OpenMode::Shared}) {
        if (mode == OpenMode::Shared) {
            if (geteuid() == 0)
                continue; // root writes whatever the permission bits say
            fs::permissions(path, fs::perms::owner_read, fs::perm_options::replace);
        }
        auto t = openTable(path, mode);
        EXPECT_TRUE(t->isReadOnly());
        t->goTop();
        const std::function<void()> writes[] = {[&] { t->appendBlank(); },
                                                [&] { t->replace("n", Decimal::fromInt(1)); },
                                                [&] { t->deleteRecord(); }, [&] { t->recall(); }};
        for (const auto& w : writes) {
            try {
                w();
                // Reached only if the write did not throw; the loop then goes on, so one run shows
                // every write that was wrongly accepted.
                ADD_FAILURE() << "write succeeded";
            } catch (const Failure& f) {
                EXPECT_EQ(f.number(), err::kReadOnly);
                EXPECT_NE(f.message().find("ro.dbf"), std::string::npos);
            }
        }
    }
}

} // namespace
} // namespace cofferly::tablestore::test

namespace cofferly::tablestore::test {
namespace {

// The `_NullFlags` bits of the documented sample rows: C(32), V(24), Q(48),
// all nullable -> bits 0 C null, 1 V length, 2 V null, 3 Q length, 4 Q null.
TEST(NewTables, NullFlagsAndVarcharLengths) {
    TempFolder dir;
    const std::string path = dir.file("nulls.dbf");
    struct Row {
        FieldValue c, v, q;
        unsigned flags;
    };
    // The expected byte adds up the bits. Row 1 has V and Q shorter than their fields: 2 + 8 =
    // 0x0A. Row 2 has C null (1), V null (4) with its length bit set as well (2), and Q empty (8),
    // giving 0x0F. In the last row V and Q fill their 24 and 48 bytes, so no length bit is set and
    // the byte is 0.
    const Row rows[] = {{std::string("a"), std::string("b"), std::string("\x01", 1), 0x0A},
                        {Null{}, Null{}, std::string(), 0x0F},
                        {std::string("a"), Null{}, std::string(), 0x0E},
                        {Null{}, std::string("b"), std::string(), 0x0B},
                        {std::string("full"), std::string(24, 'v'), std::string(48, 'q'), 0x00}};
    {
        auto t = createTable(path, {fieldDef("c", FieldType::Character, 32, 0, true),
                                    fieldDef("v", FieldType::Varchar, 24, 0, true),
                                    fieldDef("q", FieldType::Varbinary, 48, 0, true)});
        for (const Row& r : rows)
            t->appendFrom({{"c", r.c}, {"v", r.v}, {"q", r.q}});
    }
    const std::string bytes = readAll(path);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x32); // varchar tables are 0x32
    auto t = openTable(path);
    auto& dbf = dynamic_cast<DbfTable&>(*t);
    const DbfLayout& l = dbf.layout();
    ASSERT_EQ(l.nullFlagsWidth, 1);
    for (std::uint32_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        // The index i counts from 0 for the raw offset, while go() counts records from 1, hence
        // go(i + 1) below.
        const std::size_t rec = l.headerLength + i * l.recordLength;
        EXPECT_EQ(
            static_cast<unsigned char>(bytes[rec + static_cast<std::size_t>(l.nullFlagsOffset)]),
            rows[i].flags);
        t->go(i + 1);
        EXPECT_EQ(t->isNull(0), std::holds_alternative<Null>(rows[i].c));
        if (!t->isNull(1)) {
            EXPECT_EQ(t->value("v"), rows[i].v); // V comes back at its own length
        }
        EXPECT_EQ(t->value("q"), rows[i].q);
    }
    // The short V value keeps its length in the field's last byte.
    EXPECT_EQ(static_cast<unsigned char>(bytes[l.headerLength + l.fields[1].offset + 23]), 1);
}

// The older version without memo (0x03, another program's file): replace and
// append keep it an older-version table that reads back.
TEST(FixtureWrites, OlderVersionWithoutMemo) {
    REQUIRE_FIXTURE("reader-tests");
    TempFolder dir;
    const std::string path = copyTable(fixturesDir() / "reader-tests" / "dbase_03.dbf", dir.path());
    {
        auto t = openTable(path);
        t->go(2);
        t->replace("Comments", std::string("changed"));
        t->appendFrom(
            {{"Point_ID", std::string("X1")}, {"Date_Visit", cofferly::Date::fromYmd(2024, 5, 6)}});
    }
    EXPECT_EQ(static_cast<unsigned char>(readAll(path)[0]), 0x03);
    auto t = openTable(path);
    // The append makes 15 records, so record 15 below is the new one.
    EXPECT_EQ(t->recCount(), 15u);
    t->go(2);
    EXPECT_EQ(t->trimmed("Comments"), "changed");
    t->go(15);
    EXPECT_EQ(t->date("Date_Visit"), cofferly::Date::fromYmd(2024, 5, 6));
    t.reset();
    EXPECT_TRUE(verifyTable(path).empty());
}

// A tag whose expression no longer fits the table (a field renamed by
// another program): the table reads, every write fails naming the expression.
TEST(NewTables, UnevaluableTagRefusesWrites) {
    TempFolder dir;
    const std::string path = dir.file("ren.dbf");
    {
        auto t = createTable(path,
                             {fieldDef("amount", FieldType::Numeric, 8, 2),
                              fieldDef("other", FieldType::Character, 4)},
                             {tagDef("amount", "amount")});
        t->appendFrom({{"amount", Decimal(150, 2)}});
    }
    std::string bytes = readAll(path);
    // The field descriptors follow the 32-byte main header and begin with the name. Six letters
    // replace six, so no offset moves, and the tag in the index still says "amount".
    bytes.replace(32, 6, "AMOUNX"); // the first descriptor's name
    writeAll(path, bytes);
    auto t = openTable(path);
    t->goTop();
    EXPECT_EQ(t->number("amounx"), Decimal(150, 2));
    // Stays empty if the replace does not throw, so the search below fails and reports that.
    std::string msg;
    try {
        // The field being changed plays no part in the tag's expression; the write is refused all
        // the same, because no key can be worked out for the record.
        t->replace("other", std::string("x"));
    } catch (const Failure& f) {
        msg = f.message();
    }
    EXPECT_NE(msg.find("amount"), std::string::npos)
        << "expected a failure naming the expression, got: " << msg;
    EXPECT_THROW(t->appendBlank(), Failure);
    // The refused append must not leave a record behind that the tag knows nothing about.
    EXPECT_EQ(t->recCount(), 1u);
}

} // namespace
} // namespace cofferly::tablestore::test
