// Integrity of shared tables under faults: the I/O fault hook itself,
// writers that meet half-way through each other's updates, eight writers at
// once, appends that fail, pack and reindex stopped at every step, damaged
// sibling links and tag headers, verify beside a writer.

#include "FaultPlan.h"
#include "Ledger.h"
#include "TestSupport.h"

#include "tablestore/io/PosixFile.h"
#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <map>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

namespace cofferly::tablestore::test {
namespace {

// One byte through a pipe, in either direction.
void signalPipe(int fd) {
    char c = 1;
    if (write(fd, &c, 1) != 1)
        _exit(5);
}
// False when the other side is gone (every write end closed).
bool awaitPipe(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
}

// Ends a child the test no longer waits for (a failed assertion, an exception).
struct ChildGuard {
    pid_t pid;
    ~ChildGuard() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

struct Pipe {
    int fd[2];
    Pipe() {
        if (pipe(fd) != 0)
            throw std::runtime_error("pipe");
    }
    ~Pipe() {
        closeIn();
        closeOut();
    }
    void closeIn() {
        if (fd[0] >= 0)
            close(fd[0]);
        fd[0] = -1;
    }
    void closeOut() {
        if (fd[1] >= 0)
            close(fd[1]);
        fd[1] = -1;
    }
    int in() const { return fd[0]; }
    int out() const { return fd[1]; }
};

void appendLedger(Table& t, const std::string& who, int seq) {
    t.appendFrom({{"who", who},
                  {"seq", Decimal::fromInt(seq)},
                  {"text", textFor(who, seq)},
                  {"note", who + " " + std::to_string(seq)}});
}

std::unique_ptr<DbfTable> openDbf(const std::string& path, OpenMode mode = OpenMode::Shared) {
    auto t = DbfTable::open(path, mode, nullptr, {});
    t->setLockTimeout(20000);
    return t;
}

std::string firstOf(const std::vector<std::string>& v) {
    return v.empty() ? std::string() : v.front();
}

// Every record holds one entry in each tag: walking a tag gives every
// record exactly once, in key order.
void expectEveryRecordOnceInEveryTag(Table& t) {
    const std::uint32_t n = t.recCount();
    for (const char* tag : {"seq", "who", "text"}) {
        SCOPED_TRACE(tag);
        t.setOrder(tag);
        std::set<std::uint32_t> seen;
        for (t.goTop(); !t.eof(); t.skip())
            ASSERT_TRUE(seen.insert(t.recNo()).second) << "record " << t.recNo() << " twice";
        EXPECT_EQ(seen.size(), n);
    }
    t.setOrder("");
}

TEST(FaultHook, FailsShortensAndStopsWrites) {
    TempFolder dir;
    const std::string path = dir.file("f.bin");
    const std::string data = "0123456789";
    {
        FaultPlan plan(FaultPlan::Act::Short, 2);
        ScopedFaultHook hook(&plan);
        PosixFile f;
        ASSERT_EQ(f.create(path), 0);
        f.writeAt(0, data.data(), data.size());
        EXPECT_EQ(failureNumber([&] { f.writeAt(10, data.data(), data.size()); }),
                  err::kWriteError);
        f.writeAt(20, data.data(), data.size()); // the plan acted once
        EXPECT_EQ(plan.events(), 3);
    }
    std::string bytes = readAll(path);
    ASSERT_EQ(bytes.size(), 30u);
    EXPECT_EQ(bytes.substr(10, 5), "01234"); // half of the short write reached the file
    EXPECT_EQ(bytes.substr(15, 5), std::string(5, '\0'));
    {
        FaultPlan plan(FaultPlan::Act::Fail, 1);
        ScopedFaultHook hook(&plan);
        PosixFile f;
        ASSERT_EQ(f.open(path, PosixFile::Access::ReadWrite), 0);
        std::string msg;
        EXPECT_EQ(failureNumber([&] { f.sync(); }, &msg), err::kWriteError);
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        std::vector<std::string> points;
        plan.onPoint = [&](std::string_view p) { points.emplace_back(p); };
        EXPECT_NO_THROW(f.faultPoint("first step"));
        EXPECT_EQ(points, std::vector<std::string>{"first step"});
    }
    PosixFile plain; // opened with no hook set: no plan sees it
    ASSERT_EQ(plain.open(path, PosixFile::Access::ReadWrite), 0);
    plain.writeAt(0, "x", 1);
    plain.faultPoint("nobody listens");
}

// Writer A is held after it bumped the index's change counter and before it
// wrote its pages; writer B opens the table right then, and appends once A
// is done. B must not take the state it read during A's update for the
// finished one (the pages A added would be overwritten).
TEST(Integrity, WriterOpenedDuringAnotherWritersUpdateKeepsTheIndexWhole) {
    TempFolder dir;
    const std::string path = makeLedger(dir);
    constexpr int kRounds = 150;
    Pipe go, paused, done;
    pid_t a = spawn([&] {
        FaultPlan plan;
        plan.onPoint = [&](std::string_view point) {
            if (point == "cdx: counter bumped") {
                signalPipe(paused.out());
                if (!awaitPipe(go.in()))
                    _exit(6);
            }
        };
        ScopedFaultHook hook(&plan);
        auto t = openDbf(path);
        for (int i = 0; i < kRounds; ++i) {
            if (!awaitPipe(go.in()))
                _exit(6);
            appendLedger(*t, "A", i);
            signalPipe(done.out());
        }
    });
    ChildGuard guard{a};
    paused.closeOut(); // A's death then ends the waits below
    done.closeOut();
    for (int i = 0; i < kRounds; ++i) {
        signalPipe(go.out());
        ASSERT_TRUE(awaitPipe(paused.in())) << "round " << i; // A: counter bumped, no pages yet
        auto b = openDbf(path);
        signalPipe(go.out());
        ASSERT_TRUE(awaitPipe(done.in())) << "round " << i;
        appendLedger(*b, "B", i);
    }
    ASSERT_EQ(waitFor(a), 0);
    guard.pid = 0;
    auto t = openDbf(path, OpenMode::Exclusive);
    EXPECT_EQ(firstOf(t->verify()), "");
    EXPECT_EQ(t->recCount(), 2u * kRounds);
    expectEveryRecordOnceInEveryTag(*t);
}

TEST(Integrity, EightWritersThreeTagsEveryRecordOnce) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempFolder dir;
        const std::string path = makeLedger(dir);
        constexpr int kWriters = 8, kEach = 1000;
        std::vector<pid_t> kids;
        for (int w = 0; w < kWriters; ++w)
            kids.push_back(spawn([&, w] {
                auto t = openDbf(path);
                for (int i = 0; i < kEach; ++i)
                    appendLedger(*t, "w" + std::to_string(w), i);
            }));
        for (pid_t k : kids)
            ASSERT_EQ(waitFor(k), 0);
        auto t = openDbf(path, OpenMode::Exclusive);
        EXPECT_EQ(firstOf(t->verify()), "");
        ASSERT_EQ(t->recCount(), std::uint32_t(kWriters * kEach));
        expectEveryRecordOnceInEveryTag(*t);
        std::map<std::string, int> seen;
        t->setOrder("who");
        for (t->goTop(); !t->eof(); t->skip())
            ++seen[t->trimmed("who") + "/" + t->number("seq").toString()];
        EXPECT_EQ(seen.size(), std::size_t(kWriters * kEach));
    }
}

// An append whose index update fails: the record is in the table (it is
// written first, so that a crash never loses a committed record), the
// failure says so, verify names the missing keys and reindex puts them in.
TEST(Integrity, FailedIndexUpdateSaysTheRecordWasWrittenAndReindexCompletesIt) {
    for (int at = 1; at <= 4; ++at) {
        SCOPED_TRACE("index write " + std::to_string(at));
        TempFolder dir;
        const std::string path = makeLedger(dir);
        {
            auto t = openDbf(path);
            for (int i = 0; i < 20; ++i)
                appendLedger(*t, "x", i);
        }
        {
            FaultPlan plan(FaultPlan::Act::Fail, at, ".cdx");
            ScopedFaultHook hook(&plan);
            auto t = openDbf(path);
            std::string msg;
            EXPECT_EQ(failureNumber([&] { appendLedger(*t, "x", 20); }, &msg), err::kWriteError);
            EXPECT_NE(msg.find("record 21 was appended but its index keys may be incomplete"),
                      std::string::npos)
                << msg;
            EXPECT_TRUE(plan.acted());
        }
        auto t = openDbf(path, OpenMode::Exclusive);
        EXPECT_EQ(t->recCount(), 21u);
        EXPECT_FALSE(t->verify().empty());
        t->reindex();
        EXPECT_EQ(firstOf(t->verify()), "");
        t->setOrder("seq");
        EXPECT_TRUE(t->seek(Decimal::fromInt(20)));
        EXPECT_EQ(t->recNo(), 21u);
    }
}

// 60 records, every third marked: pack keeps 40.
std::string makePackTable(const TempFolder& dir) {
    const std::string path = makeLedger(dir);
    auto t = openDbf(path);
    for (int i = 1; i <= 60; ++i) {
        appendLedger(*t, "p", i);
        if (i % 3 == 0)
            t->deleteRecord();
    }
    return path;
}

// After a pack stopped anywhere and the next open: no leftovers, and
// either the old table or the new one, each with an index that matches it.
// The steps include the folder syncs after each rename: one that fails
// after the table's rename leaves the new table, never with the old index.
void expectWholeTableAfterPack(const std::string& path) {
    auto t = openDbf(path);
    EXPECT_FALSE(fs::exists(path + ".pack"));
    EXPECT_FALSE(fs::exists(fs::path(path).replace_extension(".cdx").string() + ".pack"));
    const std::uint32_t n = t->recCount();
    ASSERT_TRUE(n == 60 || n == 40) << n;
    t->settings().deletedHidden = false;
    std::vector<std::pair<std::uint32_t, int>> records; // record number, seq
    for (t->goTop(); !t->eof(); t->skip()) {
        records.emplace_back(t->recNo(), static_cast<int>(t->number("seq").toInt()));
        EXPECT_EQ(t->text("note"), "p " + std::to_string(records.back().second));
    }
    ASSERT_EQ(records.size(), n);
    t->setOrder("seq");
    for (const auto& [recno, seq] : records) {
        ASSERT_TRUE(t->seek(Decimal::fromInt(seq))) << seq;
        ASSERT_EQ(t->recNo(), recno) << "seek " << seq;
    }
    t->setOrder("who");
    for (const auto& [recno, seq] : records) {
        ASSERT_TRUE(t->seek("p       " + str(std::int64_t(seq), 8))) << seq;
        ASSERT_EQ(t->recNo(), recno) << "seek " << seq;
    }
    EXPECT_EQ(firstOf(t->verify()), "");
    t.reset();
    // And the next pack finishes what is left to do.
    auto x = openDbf(path, OpenMode::Exclusive);
    EXPECT_EQ(x->pack(), n == 60 ? 20u : 0u);
    EXPECT_EQ(x->recCount(), 40u);
    EXPECT_EQ(firstOf(x->verify()), "");
}

TEST(Integrity, PackKilledOrFailedAtEveryStepLeavesOneWholeTable) {
    for (auto act : {FaultPlan::Act::Kill, FaultPlan::Act::Fail, FaultPlan::Act::Short}) {
        bool finished = false;
        for (int at = 1; !finished && at < 500; ++at) {
            SCOPED_TRACE("act " + std::to_string(static_cast<int>(act)) + " at event " +
                         std::to_string(at));
            TempFolder dir;
            const std::string path = makePackTable(dir);
            if (act == FaultPlan::Act::Kill) {
                pid_t kid = spawn([&] {
                    FaultPlan plan(act, at);
                    ScopedFaultHook hook(&plan);
                    openDbf(path, OpenMode::Exclusive)->pack();
                });
                const int code = waitFor(kid);
                ASSERT_TRUE(code == 0 || code == 128 + SIGKILL) << code;
                finished = code == 0; // the pack had fewer events than `at`
            } else {
                FaultPlan plan(act, at);
                ScopedFaultHook hook(&plan);
                auto t = openDbf(path, OpenMode::Exclusive);
                const int number = failureNumber([&] { t->pack(); });
                finished = !plan.acted();
                EXPECT_EQ(number, finished ? 0 : err::kWriteError);
            }
            expectWholeTableAfterPack(path);
        }
        EXPECT_TRUE(finished);
    }
}

TEST(Integrity, PackHeldAtEachStepKeepsOtherHandlesOut) {
    for (const char* step : {"pack: table copy written", "pack: index copy written",
                             "pack: table in place", "pack: index in place"}) {
        SCOPED_TRACE(step);
        TempFolder dir;
        const std::string path = makePackTable(dir);
        Pipe held, go;
        pid_t kid = spawn([&] {
            FaultPlan plan;
            plan.onPoint = [&](std::string_view p) {
                if (p == step) {
                    signalPipe(held.out());
                    if (!awaitPipe(go.in()))
                        _exit(6);
                }
            };
            ScopedFaultHook hook(&plan);
            openDbf(path, OpenMode::Exclusive)->pack();
        });
        ChildGuard guard{kid};
        held.closeOut();
        ASSERT_TRUE(awaitPipe(held.in()));
        EXPECT_EQ(failureNumber([&] { openDbf(path); }), err::kFilesInUse);
        signalPipe(go.out());
        ASSERT_EQ(waitFor(kid), 0);
        guard.pid = 0;
        expectWholeTableAfterPack(path);
    }
}

TEST(Integrity, CopyOfAnUnfinishedPackGoesAtTheNextOpen) {
    TempFolder dir;
    const std::string path = dir.file("plain.dbf");
    createTable(path, {fieldDef("n", FieldType::Numeric, 4)})
        ->appendFrom({{"n", Decimal::fromInt(7)}});
    writeAll(path + ".pack", "half a table");
    openDbf(path, OpenMode::ReadOnly).reset();
    EXPECT_TRUE(fs::exists(path + ".pack")); // a read-only handle changes no file
    auto t = openDbf(path);
    EXPECT_FALSE(fs::exists(path + ".pack"));
    EXPECT_EQ(t->recCount(), 1u);
}

// Reindex killed, failed or its write cut short at every step (an
// unfinished append at the end for it to cut): the table opens with the old
// index or the new one, each whole (a write cut short in place would lose a
// tag's expression), a second reindex completes, every record is found.
TEST(Integrity, ReindexKilledAtEveryStepIsCompletedByTheNext) {
    for (auto act : {FaultPlan::Act::Kill, FaultPlan::Act::Fail, FaultPlan::Act::Short}) {
        bool finished = false;
        for (int at = 1; !finished && at < 100; ++at) {
            SCOPED_TRACE("act " + std::to_string(static_cast<int>(act)) + " at event " +
                         std::to_string(at));
            TempFolder dir;
            const std::string path = makeLedger(dir);
            {
                auto t = openDbf(path);
                for (int i = 0; i < 300; ++i)
                    appendLedger(*t, "r", i);
            }
            {
                std::string bytes = readAll(path);
                bytes.insert(bytes.size() - 1,
                             std::string(30, 'z')); // half a record, never counted
                writeAll(path, bytes);
            }
            pid_t kid = spawn([&] {
                FaultPlan plan(act, at);
                ScopedFaultHook hook(&plan);
                openDbf(path, OpenMode::Exclusive)->reindex();
            });
            const int code = waitFor(kid);
            ASSERT_TRUE(code == 0 || code == (act == FaultPlan::Act::Kill ? 128 + SIGKILL : 3))
                << code;
            finished = code == 0;
            auto t = openDbf(path, OpenMode::Exclusive);
            EXPECT_FALSE(
                fs::exists(fs::path(path).replace_extension(".cdx").string() + ".reindex"));
            expectEveryRecordOnceInEveryTag(*t); // the old index or the new one, whole
            t->reindex();
            EXPECT_EQ(firstOf(t->verify()), "");
            ASSERT_EQ(t->recCount(), 300u);
            expectEveryRecordOnceInEveryTag(*t);
        }
        EXPECT_TRUE(finished);
    }
}

// Eight writers, each killed at a different write of its own: the table
// opens, reindex leaves it sound, and every append that returned is there.
TEST(Integrity, EightWritersKilledMidWriteLoseNothingCommitted) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempFolder dir;
        const std::string path = makeLedger(dir);
        constexpr int kWriters = 8;
        std::vector<pid_t> kids;
        std::vector<int> reads;
        for (int w = 0; w < kWriters; ++w) {
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            kids.push_back(spawn([&, w, fds] {
                close(fds[0]);
                FaultPlan plan(FaultPlan::Act::Kill, 50 + 211 * w + 97 * round);
                ScopedFaultHook hook(&plan);
                auto t = openDbf(path);
                for (int i = 0;; ++i) {
                    appendLedger(*t, "k" + std::to_string(w), i);
                    if (write(fds[1], &i, sizeof i) != sizeof i)
                        _exit(4);
                }
            }));
            close(fds[1]);
            reads.push_back(fds[0]);
        }
        std::vector<int> last(kWriters, -1);
        for (int w = 0; w < kWriters; ++w) {
            const int code = waitFor(kids[static_cast<std::size_t>(w)]);
            // Killed by its plan, or stopped by damage another's kill left.
            EXPECT_TRUE(code == 128 + SIGKILL || code == 3) << "writer " << w << ": " << code;
            int v;
            while (read(reads[static_cast<std::size_t>(w)], &v, sizeof v) == sizeof v)
                last[static_cast<std::size_t>(w)] = v;
            close(reads[static_cast<std::size_t>(w)]);
        }
        auto t = openDbf(path, OpenMode::Exclusive);
        t->reindex();
        EXPECT_EQ(firstOf(t->verify()), "");
        t->setOrder("who");
        for (int w = 0; w < kWriters; ++w)
            for (int i = 0; i <= last[static_cast<std::size_t>(w)]; ++i)
                ASSERT_TRUE(t->seek(std::string("k") + std::to_string(w) + "      " +
                                    str(std::int64_t(i), 8)))
                    << w << "/" << i;
    }
}

TEST(Integrity, VerifyBesideAWriterReportsNothing) {
    TempFolder dir;
    const std::string path = makeLedger(dir);
    {
        auto t = openDbf(path);
        for (int i = 0; i < 200; ++i)
            appendLedger(*t, "v", i);
    }
    Pipe stop, started;
    pid_t writer = spawn([&] {
        stop.closeOut();
        fcntl(stop.in(), F_SETFL, O_NONBLOCK);
        auto t = openDbf(path);
        char c;
        for (int i = 200; read(stop.in(), &c, 1) < 0; ++i) { // until the pipe closes
            appendLedger(*t, "v", i);
            if (i == 200)
                signalPipe(started.out());
            if (i % 4 == 0) { // and a change of an older record's keys
                t->go(static_cast<std::uint32_t>(i / 2));
                t->replace("text", textFor("u", i));
            }
        }
    });
    ChildGuard guard{writer};
    stop.closeIn();
    started.closeOut();
    ASSERT_TRUE(awaitPipe(started.in()));
    auto t = openDbf(path);
    std::uint32_t firstCount = 0;
    for (int run = 0; run < 60; ++run) {
        auto problems = t->verify();
        ASSERT_EQ(firstOf(problems), "") << "run " << run;
        if (run == 0)
            firstCount = t->recCount();
        // A handle opened in the middle of an update reads its tags whole.
        auto fresh = openDbf(path, OpenMode::ReadOnly);
        fresh->setOrder("text");
        int steps = 0;
        for (fresh->goTop(); !fresh->eof() && steps < 100; fresh->skip())
            ++steps;
        EXPECT_EQ(steps, 100);
        usleep(1000); // room for the writer, whose lock waits back off
    }
    EXPECT_GT(t->recCount(), firstCount); // the writer wrote between the runs
    stop.closeOut();
    ASSERT_EQ(waitFor(writer), 0);
    guard.pid = 0;
    EXPECT_EQ(firstOf(t->verify()), "");
}

// The first leaf of the first tag (the writer lays each tag's leaves out
// right after its header) and its right sibling.
struct LeafLinks {
    std::size_t first = 0, second = 0;
};
LeafLinks firstLeaves(const std::string& cdx) {
    const std::string b = readAll(cdx);
    auto le32 = [&](std::size_t o) {
        return std::uint32_t(static_cast<unsigned char>(b[o])) |
               std::uint32_t(static_cast<unsigned char>(b[o + 1])) << 8 |
               std::uint32_t(static_cast<unsigned char>(b[o + 2])) << 16 |
               std::uint32_t(static_cast<unsigned char>(b[o + 3])) << 24;
    };
    const std::size_t first = 0x600 + 1024;
    EXPECT_EQ(b[first] & 2, 2) << "not a leaf";
    return {first, le32(first + 8)};
}

void putLe32At(std::string& b, std::size_t off, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[off + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
}

TEST(Integrity, LoopingOrUnalignedSiblingEndsTheWalkWithAnError) {
    // A walk without end fails the run here instead of at the test timeout.
    alarm(60);
    struct Disarm {
        ~Disarm() { alarm(0); }
    } disarm;
    TempFolder dir;
    const std::string path = makeLedger(dir);
    {
        auto t = openDbf(path, OpenMode::Exclusive);
        for (int i = 0; i < 600; ++i)
            appendLedger(*t, "s", i);
        t->reindex(); // compact: tag "seq" first, its leaves in a row
    }
    const std::string cdx = fs::path(path).replace_extension(".cdx").string();
    const std::string good = readAll(cdx);
    const LeafLinks leaves = firstLeaves(cdx);
    ASSERT_NE(leaves.second, 0xFFFFFFFFu);
    struct Case {
        const char* name;
        std::size_t at;
        std::uint32_t value;
        bool forward; // damages a forward walk (keyCount) too
    } cases[] = {
        {"leaf is its own right sibling", leaves.first + 8, std::uint32_t(leaves.first), true},
        {"second leaf points back at the first", leaves.second + 8, std::uint32_t(leaves.first),
         true},
        {"right sibling not on a page boundary", leaves.first + 8, std::uint32_t(leaves.second + 7),
         true},
        {"left sibling loops on a backward walk", leaves.second + 4, std::uint32_t(leaves.second),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        putLe32At(bad, c.at, c.value);
        writeAll(cdx, bad);
        auto t = openDbf(path);
        t->setOrder("seq");
        std::string msg;
        EXPECT_EQ(failureNumber(
                      [&] {
                          for (t->goTop(); !t->eof(); t->skip()) {
                          }
                          for (t->goBottom(); !t->bof(); t->skip(-1)) {
                          }
                      },
                      &msg),
                  err::kIndexMismatch);
        EXPECT_NE(msg.find(cdx), std::string::npos) << msg;
        if (c.forward) {
            EXPECT_EQ(failureNumber([&] { t->index()->keyCount(0); }), err::kIndexMismatch);
        }
        EXPECT_FALSE(t->verify().empty());
    }
}

TEST(Integrity, DamagedTagHeaderStillOpensAndReindexRebuildsIt) {
    TempFolder dir;
    const std::string path = makeLedger(dir);
    {
        auto t = openDbf(path, OpenMode::Exclusive);
        for (int i = 0; i < 300; ++i)
            appendLedger(*t, "h", i);
        t->reindex();
    }
    const std::string cdx = fs::path(path).replace_extension(".cdx").string();
    const std::string good = readAll(cdx);
    const std::size_t header = 0x600; // the first tag's ("seq")
    struct Case {
        const char* name;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"root past the end", [&](std::string& b) { putLe32At(b, header, 0x7FFFF000); }},
        {"root not on a page", [&](std::string& b) { putLe32At(b, header, 0xA10); }},
        {"key length zero",
         [&](std::string& b) {
             b[header + 12] = 0;
             b[header + 13] = 0;
         }},
        {"key length past the limit",
         [&](std::string& b) {
             b[header + 12] = '\xF5';
             b[header + 13] = 0x7F;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bad = good;
        c.damage(bad);
        writeAll(cdx, bad);
        {
            auto t = openDbf(path);
            int n = 0; // record order needs no tag
            for (t->goTop(); !t->eof(); t->skip(), ++n)
                ASSERT_EQ(t->number("seq"), Decimal::fromInt(n));
            EXPECT_EQ(n, 300);
            t->setOrder("who"); // the sound tags still serve
            EXPECT_TRUE(t->seek("h       " + str(std::int64_t(7), 8)));
            t->setOrder("seq");
            EXPECT_EQ(failureNumber([&] { t->goTop(); }), err::kIndexMismatch);
            // An append refuses before it writes anything.
            EXPECT_EQ(failureNumber([&] { appendLedger(*t, "h", 300); }), err::kIndexMismatch);
            EXPECT_EQ(t->recCount(), 300u);
            auto problems = t->verify();
            ASSERT_FALSE(problems.empty());
            EXPECT_EQ(problems.front().rfind("index: Tag SEQ: ", 0), 0u) << problems.front();
        }
        auto t = openDbf(path, OpenMode::Exclusive);
        t->reindex();
        EXPECT_EQ(firstOf(t->verify()), "");
        t->setOrder("seq");
        EXPECT_TRUE(t->seek(Decimal::fromInt(123)));
        EXPECT_EQ(t->recNo(), 124u);
    }
}

// A tag of another collation cannot be built here: reindex refuses it and
// leaves the index as it was, instead of building the tag in machine order.
TEST(Integrity, ReindexRefusesATagOfAnotherCollation) {
    TempFolder dir;
    const std::string path = makeLedger(dir);
    {
        auto t = openDbf(path);
        for (int i = 0; i < 20; ++i)
            appendLedger(*t, "c", i);
    }
    const std::string cdx = fs::path(path).replace_extension(".cdx").string();
    std::string bytes = readAll(cdx);
    bytes.replace(0x600 + 494, 7, "GENERAL"); // the first tag's collation name
    writeAll(cdx, bytes);
    auto t = openDbf(path, OpenMode::Exclusive);
    std::string msg;
    EXPECT_EQ(failureNumber([&] { t->reindex(); }, &msg), err::kIndexMismatch);
    EXPECT_NE(msg.find("only MACHINE can be rebuilt"), std::string::npos) << msg;
    EXPECT_EQ(readAll(cdx), bytes);
    EXPECT_FALSE(fs::exists(cdx + ".reindex"));
}

} // namespace
} // namespace cofferly::tablestore::test
