// Failures name their number and file; damaged or truncated files fail with
// a Failure and never crash.

#include "TestSupport.h"

#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cofferly::tablestore::test {
namespace {

// Checks that tables which cannot be opened, read or written properly end in a Failure with the
// right number, and that verify and reindex deal with what damage leaves behind. Most tests copy a
// fixture or create a table in a temporary folder, change bytes while no handle is open, then open
// the result again. The later tests go on to repair: verify has to name the problem, reindex runs
// on an exclusive handle, and a second verify shows whether the problem is gone. The refused write
// runs in a child process, because it lowers a limit that holds for the whole process.
TEST(OpenFailures, NumbersAndMessagesNameTheFile) {
    REQUIRE_FIXTURE("orders-sample");
    TempFolder dir;
    const fs::path sample = fixturesDir() / "orders-sample";
    writeAll(dir.file("text.dbf"),
             "this is not a table at all, just some text that is long enough");
    fs::create_directory(dir.path() / "folder.dbf");

    // employees without its memo file, suppliers with a cut one, region without its index
    const std::string noMemo = copyTable(sample / "employees.dbf", dir.path());
    fs::remove(dir.file("employees.fpt"));
    const std::string badMemo = copyTable(sample / "suppliers.dbf", dir.path());
    // Three bytes are too few for a memo header, so this exercises a memo file that exists but is
    // unusable, beside the one that is absent.
    writeAll(dir.file("suppliers.fpt"), "abc");
    const std::string noIndex = copyTable(sample / "region.dbf", dir.path());
    fs::remove(dir.file("region.cdx"));

    struct Case {
        std::string path;
        int number;
    };
    const Case cases[] = {
        {dir.file("missing.dbf"), err::kFileNotFound},
        {dir.file("text.dbf"), err::kNotATable},
        {dir.file("folder.dbf"), err::kNotATable},
        {noMemo, err::kMemoInvalid},
        {badMemo, err::kMemoInvalid},
        {noIndex, err::kNoStructuralIndex},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string msg;
        EXPECT_EQ(failureNumber([&] { openTable(c.path); }, &msg), c.number);
        // Only the stem is looked for, so a message naming employees.fpt counts as well as one
        // naming employees.dbf.
        EXPECT_NE(msg.find(fs::path(c.path).stem().string()), std::string::npos) << msg;
    }
}

// The two directions give different numbers: kFileInUse when an exclusive open meets shared
// handles, kFilesInUse when a shared open meets an exclusive one. The inner block must end first,
// since the shared handles would otherwise block the exclusive open after it.
TEST(OpenFailures, ExclusiveAgainstShared) {
    TempFolder dir;
    const std::string path = dir.file("t.dbf");
    createTable(path, {fieldDef("n", FieldType::Numeric, 3)});
    {
        auto shared = openTable(path);
        EXPECT_EQ(failureNumber([&] { openTable(path, OpenMode::Exclusive); }), err::kFileInUse);
        auto second = openTable(path); // any number of shared handles
    }
    auto exclusive = openTable(path, OpenMode::Exclusive);
    EXPECT_EQ(failureNumber([&] { openTable(path); }), err::kFilesInUse);
    exclusive.reset();
    // Zero is what failureNumber gives when nothing was thrown, so this shows that the reset
    // released the exclusive hold.
    EXPECT_EQ(failureNumber([&] { openTable(path); }), 0);
}

// Every prefix and many single-byte mutations of real files: opening and
// reading either works or fails with a Failure.
TEST(DamagedFiles, TruncatedOrMutatedFilesNeverCrash) {
    REQUIRE_FIXTURE("orders-sample");
    TempFolder dir;
    const fs::path sample = fixturesDir() / "orders-sample";
    // A fixed seed repeats the same mutations on each run, so a failing one can be reproduced.
    std::mt19937 rng(20240115);
    int opened = 0, failed = 0;
    // Reads all fields in record order, then walks each tag. A file counts as opened only if the
    // whole reading succeeds. Only Failure is caught, so another kind of exception leaves the
    // lambda and fails the test.
    auto exercise = [&](const std::string& path) {
        try {
            auto t = openTable(path, OpenMode::ReadOnly);
            // Deleted records are shown so that their bytes are read too.
            t->settings().deletedHidden = false;
            for (t->goTop(); !t->eof(); t->skip())
                for (int i = 0; i < static_cast<int>(t->fields().size()); ++i)
                    (void)t->value(i);
            for (const auto& tag : t->tags()) {
                t->setOrder(tag.name);
                int steps = 0;
                // The limit ends the walk even when damaged links in the index lead back to keys
                // already passed.
                for (t->goTop(); !t->eof() && steps < 1000; t->skip())
                    ++steps;
            }
            ++opened;
        } catch (const Failure&) {
            ++failed;
        }
    };
    for (const char* name : {"employees.dbf", "orders.dbf", "categories.dbf"}) {
        const std::string path = copyTable(sample / name, dir.path());
        const std::string base = fs::path(path).replace_extension().string();
        for (const std::string& file : {path, siblingFile(path, "fpt"), siblingFile(path, "cdx")}) {
            if (file.empty())
                continue;
            const std::string good = readAll(file);
            // prefixes
            for (std::size_t len = 0; len < good.size(); len += 1 + good.size() / 30) {
                writeAll(file, good.substr(0, len));
                exercise(path);
            }
            // mutations in the first kilobyte (headers, descriptors, roots)
            for (int i = 0; i < 40; ++i) {
                std::string bad = good;
                // Taking the smaller of the two sizes keeps the position inside files shorter than
                // a kilobyte.
                std::size_t at = rng() % std::min<std::size_t>(bad.size(), 1024);
                bad[at] = static_cast<char>(rng());
                writeAll(file, bad);
                exercise(path);
            }
            // Puts the good bytes back so that the next sibling is tested with just its own
            // damage.
            writeAll(file, good);
        }
    }
    // Both outcomes must occur; otherwise the damage was either never noticed or always fatal, and
    // the loop would prove little.
    EXPECT_GT(failed, 0);
    EXPECT_GT(opened, 0);
}

} // namespace
} // namespace cofferly::tablestore::test

namespace cofferly::tablestore::test {
namespace {

// An index naming records the table does not hold (the table was cut back
// behind the index's back): walking the tag fails with 114, nothing crashes.
TEST(DamagedFiles, IndexBeyondTheTableIsAMismatch) {
    REQUIRE_FIXTURE("orders-sample");
    TempFolder dir;
    const std::string path = copyTable(fixturesDir() / "orders-sample" / "region.dbf", dir.path());
    std::string bytes = readAll(path);
    // Changes the lowest byte of the header's record count. The records and the four index keys
    // stay in the files, so only the count disagrees with the index.
    bytes[4] = 2; // record count 4 -> 2
    writeAll(path, bytes);
    auto t = openTable(path);
    EXPECT_EQ(t->recCount(), 2u);
    t->setOrder(t->tags().front().name);
    EXPECT_EQ(failureNumber([&] {
                  for (t->goTop(); !t->eof(); t->skip()) {
                  }
              }),
              err::kIndexMismatch);
}

// A write the file system refuses (here: the file-size limit) is Failure
// 1105, and the table still opens with every record appended before it.
TEST(DamagedFiles, RefusedWriteIsFailure1105AndLeavesTheTableSound) {
    TempFolder dir;
    const std::string path = dir.file("full.dbf");
    createTable(path, {fieldDef("name", FieldType::Character, 100)}, {tagDef("name", "name")});
    // The table is created before this, outside the limit, so the child can be refused only while
    // opening or appending.
    const pid_t pid = spawn([&] {
        // By default this signal kills the process when a write passes the limit. Ignored, it lets
        // the write return an error that the table store can turn into a Failure.
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {};
        // The limit applies to each file separately. A record takes 101 bytes, the name and its
        // deletion mark, so fewer than 650 fit in 65536 bytes and the loop cannot reach its end.
        lim.rlim_cur = lim.rlim_max = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &lim);
        // The exit code tells the parent what happened: 0 for the expected write error, 1 if the
        // appends never failed, 2 for a Failure with another number.
        int code = 1;
        try {
            auto t = openTable(path);
            for (int i = 0; i < 100000; ++i)
                t->appendFrom({{"name", std::to_string(i)}});
        } catch (const Failure& f) {
            code = f.number() == err::kWriteError ? 0 : 2;
        }
        // Leaves without running exit handlers or flushing stdio buffers inherited from the parent
        // test process.
        _exit(code);
    });
    EXPECT_EQ(waitFor(pid), 0) << "expected Failure 1105";
    auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
    const std::uint32_t n = t->recCount();
    EXPECT_GT(n, 100u);
    // Runs before verify because the refused append may have stopped between the table and its
    // index.
    t->reindex();
    EXPECT_TRUE(t->verify().empty());
    t->setOrder("name");
    // Names count from 0 while records count from 1, so with 600 records the last one holds "599".
    EXPECT_TRUE(t->seek(std::to_string(n - 1)));
}

} // namespace
} // namespace cofferly::tablestore::test

namespace cofferly::tablestore::test {
namespace {

// A table cut short inside a record: it opens with the records it holds in
// full; verify says so and reindex brings header, file and index in line.
TEST(DamagedFiles, TruncatedTableOpensAndReindexRepairs) {
    REQUIRE_FIXTURE("orders-sample");
    TempFolder dir;
    const std::string path = copyTable(fixturesDir() / "orders-sample" / "region.dbf", dir.path());
    std::string bytes = readAll(path);
    // Header length and record length are two-byte values, lowest byte first; unsigned char
    // prevents sign extension.
    const std::size_t hdrLen =
        static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    const std::size_t recLen =
        static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    // Keeps the header, two whole records and half of the third, while the header still claims
    // four.
    writeAll(path, bytes.substr(0, hdrLen + 2 * recLen + recLen / 2));
    {
        auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
        // The count comes from what the file holds in full, not from the header's 4.
        EXPECT_EQ(t->recCount(), 2u);
        auto problems = t->verify();
        ASSERT_FALSE(problems.empty());
        EXPECT_NE(problems.front().find("header says 4 records"), std::string::npos)
            << problems.front();
        t->reindex();
        EXPECT_TRUE(t->verify().empty());
    }
    bytes = readAll(path);
    // After the repair the half record is gone, and one byte, the end-of-file mark, follows the
    // two records.
    EXPECT_EQ(bytes.size(), hdrLen + 2 * recLen + 1);
    EXPECT_EQ(bytes[4], 2);
}

} // namespace
} // namespace cofferly::tablestore::test

namespace cofferly::tablestore::test {
namespace {

// What an interrupted writer (or another program) can leave, one case at a
// time: verify names it, reindex repairs what is repairable.
TEST(Verify, NamesEachProblemAndReindexRepairs) {
    struct Case {
        const char* name;
        std::function<void(std::string& dbf, const DbfLayout& l)> damage;
        const char* reported;
        bool repaired;
    };
    // Gives the position of the record's deletion mark, from which field offsets are counted. With
    // a header of 100 bytes and records of 20, record 3 starts at 140.
    auto recordAt = [](const DbfLayout& l, std::uint32_t n) {
        return l.headerLength + static_cast<std::size_t>(n - 1) * l.recordLength;
    };
    // The tables hold three records. The last two cases are marked as not repaired: reindex leaves
    // the bad memo pointer and the unknown deletion mark in place, so verify must go on reporting
    // them.
    const Case cases[] = {
        {"unfinished append",
         [&](std::string& b, const DbfLayout& l) {
             b.pop_back(); // the end-of-file mark
             b += b.substr(recordAt(l, 1), l.recordLength / 2);
         },
         "bytes after the last record", true},
        {"count written, index not",
         [&](std::string& b, const DbfLayout& l) {
             // Builds a fourth record from the first, with its name overwritten by "extra", and
             // inserts it before the end-of-file mark. With the count raised to match, only the
             // index lacks it.
             std::string rec = b.substr(recordAt(l, 1), l.recordLength);
             rec.replace(l.fields[1].offset, 5, "extra");
             b.insert(b.size() - 1, rec);
             b[4] = 4;
         },
         "record 4", true},
        {"counter behind",
         [&](std::string& b, const DbfLayout& l) { b[l.fields[0].descriptorPos + 19] = 2; },
         "autoincrement next value 2", true},
        {"memo pointer past the end",
         [&](std::string& b, const DbfLayout& l) {
             // This is the pointer's second-lowest byte, so the block number becomes at least
             // 32512, far beyond this small memo file.
             b[recordAt(l, 2) + l.fields[2].offset + 1] = 0x7F; // block 0x7F00 + ...
         },
         "record 2: memo of NOTE", false},
        {"deletion mark", [&](std::string& b, const DbfLayout& l) { b[recordAt(l, 3)] = 'X'; },
         "record 3: deletion mark", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = dir.file("v.dbf");
        FieldDef id = fieldDef("id", FieldType::Integer);
        // Gives the field a next value in its descriptor, which the "counter behind" case sets
        // back to 2 although three ids are already used.
        id.autoinc = true;
        DbfLayout layout;
        {
            auto t = createTable(
                path,
                {id, fieldDef("name", FieldType::Character, 10), fieldDef("note", FieldType::Memo)},
                {tagDef("name", "name")});
            for (const char* n : {"one", "two", "three"})
                t->appendFrom({{"name", std::string(n)}, {"note", std::string("memo of ") + n}});
            // Taken while the table is open, since the damage lambdas later need these positions
            // to work on plain bytes.
            layout = dynamic_cast<DbfTable&>(*t).layout();
        }
        std::string bytes = readAll(path);
        c.damage(bytes, layout);
        writeAll(path, bytes);
        auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
        auto problems = t->verify();
        std::string all;
        for (const auto& p : problems)
            all += p + "\n";
        EXPECT_NE(all.find(c.reported), std::string::npos) << all;
        t->reindex();
        // Compares in both directions: a case marked unrepaired fails the test if verify falls
        // silent after reindex.
        EXPECT_EQ(t->verify().empty(), c.repaired);
    }
}

} // namespace
} // namespace cofferly::tablestore::test
