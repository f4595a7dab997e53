// Sharing: handles in one process and in several processes on the same
// files, record and table locks, and what a killed writer leaves behind.

#include "TestSupport.h"

#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace cofferly::tablestore::test {
namespace {

// Opens a handle of its own whose lock waits end after lockTimeoutMs. The reference cast throws
// std::bad_cast if openTable yields something other than a DbfTable, so a test can't run on with
// the wrong timeout. Tests that expect refusals pass a short time such as 50 to stay quick.
std::unique_ptr<Table> shared(const std::string& path, int lockTimeoutMs = 10000) {
    auto t = openTable(path);
    dynamic_cast<DbfTable&>(*t).setLockTimeout(lockTimeoutMs);
    return t;
}

// Creates the table and drops the handle createTable returns, so callers start with the files
// closed. The "who" tag joins the 12-wide field with STR(n), so a full search key must pad the
// name to 12 characters before the number: "a" needs 11 blanks after it.
std::string makeKeyed(const TempFolder& dir) {
    const std::string path = dir.file("shared.dbf");
    FieldDef id = fieldDef("id", FieldType::Integer);
    // The table itself numbers this field, which lets a test check that concurrent appends give
    // neither gaps nor repeats.
    id.autoinc = true;
    createTable(path,
                {id, fieldDef("who", FieldType::Character, 12),
                 fieldDef("n", FieldType::Numeric, 10), fieldDef("note", FieldType::Memo)},
                {tagDef("who", "who+STR(n)"), tagDef("id", "id")});
    return path;
}

TEST(Sharing, HandlesSeeEachOthersAppendsAndChanges) {
    TempFolder dir;
    const std::string path = makeKeyed(dir);
    auto a = shared(path);
    auto b = shared(path);
    a->appendFrom(
        {{"who", std::string("a")}, {"n", Decimal::fromInt(1)}, {"note", std::string("first")}});
    EXPECT_EQ(b->recCount(), 1u);
    b->goTop();
    EXPECT_EQ(b->trimmed("who"), "a");
    b->replace("note", std::string("changed by b"));
    b->replace("n", Decimal::fromInt(5));
    // a stands on the record and reads the new values, no stale copy.
    EXPECT_EQ(a->text("note"), "changed by b");
    EXPECT_EQ(a->number("n"), Decimal::fromInt(5));
    a->setOrder("who");
    // This key holds the new n of 5, so the seek succeeds only if handle a sees the tag entry that
    // b's replace moved from 1 to 5.
    EXPECT_TRUE(a->seek(std::string("a           ") + str(Decimal::fromInt(5))));
    b->appendFrom({{"who", std::string("b")}});
    // Handle a already had its order set when b appended, so reaching "b" here shows that a's view
    // of the tag isn't frozen at setOrder.
    a->goBottom();
    EXPECT_EQ(a->trimmed("who"), "b");
}

TEST(Sharing, RefusedLocksAnswerFalseAndBlockWriters) {
    TempFolder dir;
    const std::string path = makeKeyed(dir);
    auto a = shared(path, 50);
    auto b = shared(path, 50);
    a->appendBlank();
    a->appendBlank();
    b->goTop();

    ASSERT_TRUE(a->lockRecord(1));
    EXPECT_FALSE(b->lockRecord(1));
    EXPECT_TRUE(b->lockRecord(2));
    // A table lock conflicts with any record lock held by another handle; a's lock on record 1 is
    // enough to refuse it.
    EXPECT_FALSE(b->lockTable());
    try {
        b->replace("n", Decimal::fromInt(1));
        ADD_FAILURE() << "wrote a record locked by another";
    } catch (const Failure& f) {
        EXPECT_EQ(f.number(), err::kRecordInUse);
    }
    a->unlockRecord(1);
    EXPECT_TRUE(b->lockRecord(1));
    // Drops b's locks on records 1 and 2 together. Either one left behind would refuse the table
    // lock that a takes next.
    b->unlockAll();

    ASSERT_TRUE(a->lockTable());
    EXPECT_FALSE(b->lockRecord(2));
    // A table lock held by another handle stops locks and writes but not reading the count.
    EXPECT_EQ(b->recCount(), 2u);
    try {
        b->appendBlank();
        ADD_FAILURE() << "appended to a table locked by another";
    } catch (const Failure& f) {
        // The number differs from the record case: a locked record gives kRecordInUse, while an
        // append against a locked table gives kFileInUse.
        EXPECT_EQ(f.number(), err::kFileInUse);
    }
    // The lock holder writes freely; a record lock inside the table lock
    // and its release leave the table lock whole.
    a->appendBlank();
    EXPECT_TRUE(a->lockRecord(1));
    a->unlockRecord(1);
    EXPECT_FALSE(b->lockRecord(1));
    a->unlockAll();
    EXPECT_TRUE(b->lockRecord(1));
    // Two blank records at the start plus the holder's one make 3, so b's refused append added
    // nothing.
    EXPECT_EQ(b->recCount(), 3u);
}

// A table lock that is waited for: given once the other holder lets go
// within the wait, refused when it holds on past it.
TEST(Sharing, TableLockWaitsForTheOtherHolder) {
    TempFolder dir;
    const std::string path = makeKeyed(dir);
    auto a = shared(path, 50);
    auto b = shared(path, 50);
    ASSERT_TRUE(a->lockTable());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(b->lockTableWait(100));
    // A refusal must use up the whole wait. An early false would pass the check above but fail
    // this one.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    // The release has to come from a second thread because this one is blocked inside
    // lockTableWait. Nothing here touches handle a again until the join, so the two threads don't
    // use it at the same time.
    std::thread release([&a] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        a->unlockAll();
    });
    EXPECT_TRUE(b->lockTableWait(5000));
    release.join();
    EXPECT_FALSE(a->lockTable());
    b->unlockAll();
    EXPECT_TRUE(a->lockTable());
}

TEST(Sharing, AWaitingTableLockWaitsForTheHolderUpToTheLockTimeout) {
    TempFolder dir;
    const std::string path = makeKeyed(dir);
    auto a = shared(path);
    auto b = shared(path, 100);
    a->appendBlank();
    // One record lock is enough to make the other handle's table lock wait, so this half of the
    // test needs no table lock.
    ASSERT_TRUE(a->lockRecord(1));
    // Held longer than b waits: refused.
    EXPECT_FALSE(b->lockTableWait(100));
    a->unlockAll();

    // Released by another process while b waits: b gets it.
    int ready[2];
    // The pipe orders the two processes: the child writes one byte once it holds the lock, and the
    // parent's read blocks until then. Without it the parent could try the lock before the child
    // had taken it.
    ASSERT_EQ(pipe(ready), 0);
    auto c = shared(path, 5000);
    pid_t holder = spawn([&] {
        auto h = shared(path);
        if (!h->lockTable())
            std::_Exit(1);
        char go = 1;
        if (write(ready[1], &go, 1) != 1)
            std::_Exit(1);
        // The child keeps the lock for 300 ms after the signal, which leaves time for the parent's
        // single attempt to be refused and is still far below the 5000 ms it then waits.
        usleep(300 * 1000);
        h->unlockAll();
    });
    char got = 0;
    ASSERT_EQ(read(ready[0], &got, 1), 1);
    EXPECT_FALSE(c->lockTable()); // one attempt: the holder still has it
    EXPECT_TRUE(c->lockTableWait(5000));
    c->unlockAll();
    EXPECT_EQ(waitFor(holder), 0);
    close(ready[0]);
    close(ready[1]);
}

TEST(Sharing, TwoProcessesAppendTenThousandEach) {
    TempFolder dir;
    const std::string path = makeKeyed(dir);
    constexpr int kEach = 10000;
    std::vector<pid_t> kids;
    for (const char* who : {"left", "right"}) {
        // Each child opens its own handle after the process starts, so the two writers share only
        // the files and not an open table object.
        kids.push_back(spawn([&, who] {
            auto t = shared(path);
            for (int i = 0; i < kEach; ++i)
                t->appendFrom({{"who", std::string(who)}, {"n", Decimal::fromInt(i)}});
        }));
    }
    // Meanwhile a reader here sees the count grow and every counted record whole.
    auto t = shared(path);
    std::uint32_t seenCount = 0;
    int running = 2, reads = 0;
    std::vector<int> codes;
    while (running > 0) {
        for (pid_t& k : kids) {
            int status = 0;
            // WNOHANG polls without blocking, so the reader below keeps working while the writers
            // run. A reaped child's slot is set to 0 so it isn't waited for twice, and a death by
            // signal is recorded as -1.
            if (k > 0 && waitpid(k, &status, WNOHANG) == k) {
                codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
                k = 0;
                --running;
            }
        }
        const std::uint32_t n = t->recCount();
        ASSERT_GE(n, seenCount);
        seenCount = n;
        if (n > 0) {
            // Goes to the last counted record, the newest one, which would show a half-written
            // state first if the count were raised before the bytes were in place.
            t->go(n);
            const std::string who = t->trimmed("who");
            ASSERT_TRUE(who == "left" || who == "right") << "record " << n << ": '" << who << "'";
            ++reads;
        }
    }
    EXPECT_EQ(codes, (std::vector<int>{0, 0}));
    EXPECT_GT(reads, 0);
    EXPECT_EQ(t->recCount(), 2u * kEach);
    // Each writer uses n from 0 to 9999 under its own name, so name plus number is unique. 20,000
    // different keys, each seen once, mean that the tag lost and doubled nothing.
    std::map<std::string, int> seen;
    std::vector<int> ids;
    t->setOrder("who");
    for (t->goTop(); !t->eof(); t->skip())
        ++seen[t->text("who") + t->number("n").toString()];
    EXPECT_EQ(seen.size(), 2u * kEach);
    for (const auto& [key, count] : seen)
        ASSERT_EQ(count, 1) << key;
    t->setOrder("id");
    int expect = 1;
    for (t->goTop(); !t->eof(); t->skip(), ++expect)
        ASSERT_EQ(t->number("id"), Decimal::fromInt(expect)); // autoincrement: no gaps, no repeats
    // Closes the shared handle first, because the next open asks for exclusive use.
    t.reset();
    auto v = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
    auto problems = v->verify();
    EXPECT_TRUE(problems.empty()) << (problems.empty() ? "" : problems.front());
}

TEST(Sharing, TwoProcessesUpdatingOneRecordSerialise) {
    TempFolder dir;
    const std::string path = makeKeyed(dir);
    shared(path)->appendFrom({{"who", std::string("counter")}, {"n", Decimal::fromInt(0)}});
    constexpr int kEach = 300;
    std::vector<pid_t> kids;
    for (int k = 0; k < 2; ++k) {
        kids.push_back(spawn([&] {
            auto t = shared(path);
            for (int i = 0; i < kEach; ++i) {
                // A refused lock answers false instead of throwing, so the loop simply tries
                // again.
                while (!t->lockRecord(1))
                    usleep(50);
                t->go(1);
                // The read must come after the lock. If both processes read 7 before locking, both
                // would write 8 and one step would be lost.
                const Decimal n = t->number("n");
                t->replace("n", n + Decimal::fromInt(1));
                t->replace("note", std::string("by ") + std::to_string(getpid()));
                t->unlockRecord(1);
            }
        }));
    }
    for (pid_t k : kids)
        ASSERT_EQ(waitFor(k), 0);
    auto t = shared(path);
    t->go(1);
    EXPECT_EQ(t->number("n"), Decimal::fromInt(2 * kEach)); // no lost update
}

// A writer killed at random moments while appending: the table opens,
// verify tells what is out of step, reindex repairs it, and every append
// that returned before the kill is there.
TEST(Sharing, KilledWriterLosesNothingCommitted) {
    // The fixed seed repeats the same delays in each run, though where the kill lands in an append
    // still depends on scheduling.
    std::mt19937 rng(4242);
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempFolder dir;
        const std::string path = makeKeyed(dir);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t kid = spawn([&] {
            close(fds[0]);
            auto t = shared(path);
            for (int i = 0;; ++i) {
                // The loop has no end of its own. The number goes into the pipe only after
                // appendFrom returns, so each number the parent reads names a finished append.
                // Memo lengths cycle from 0 to 199: i = 205 writes 5 characters.
                t->appendFrom({{"who", std::string("w")},
                               {"n", Decimal::fromInt(i)},
                               {"note", std::string(static_cast<std::size_t>(i % 200), 'm')}});
                // Committed: tell the parent.
                if (write(fds[1], &i, sizeof i) != sizeof i)
                    _exit(4);
            }
        });
        // The parent must close its copy of the write end. Otherwise the read loop below would
        // never meet end of file after the child dies and would block.
        close(fds[1]);
        // Waits between 2 and about 22 ms, so the kill may come before the first append or after
        // many.
        usleep(2000 + rng() % 20000);
        kill(kid, SIGKILL);
        waitFor(kid);
        // Stays -1 if no append was reported; the count check then asks for at least 0 records and
        // the seek loop doesn't run.
        int last = -1, v;
        while (read(fds[0], &v, sizeof v) == sizeof v)
            last = v;
        close(fds[0]);

        {
            auto t = DbfTable::open(path, OpenMode::Exclusive, nullptr, {});
            auto problems = t->verify(); // may list what the kill left half done
            t->reindex();
            auto left = t->verify();
            EXPECT_TRUE(left.empty()) << left.front();
        }
        auto t = shared(path);
        // At least, not exactly: the child may finish an append and die before reporting it. With
        // last = 41 there must be 42 records or more.
        ASSERT_GE(t->recCount(), static_cast<std::uint32_t>(last + 1));
        t->setOrder("who");
        for (int i = 0; i <= last; ++i) {
            ASSERT_TRUE(t->seek(std::string("w           ") + str(Decimal::fromInt(i)))) << i;
            ASSERT_EQ(t->text("note"), std::string(static_cast<std::size_t>(i % 200), 'm'));
        }
    }
}

} // namespace
} // namespace cofferly::tablestore::test
