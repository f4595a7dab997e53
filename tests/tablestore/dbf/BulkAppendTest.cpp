// Bulk appends (Table::appendBatch): the records and their keys as single
// appends would leave them, a batch counted whole or not at all when the
// writer is killed at any write, and batches beside single appends of
// other processes in one shared table.

#include "FaultPlan.h"
#include "Ledger.h"
#include "TestSupport.h"

#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <unistd.h>

namespace cofferly::tablestore::test {
namespace {

Table::NewRecord ledgerRecord(const std::string& who, int seq, bool withNote = true) {
    Table::NewRecord r{{{"who", who}, {"seq", Decimal::fromInt(seq)}, {"text", textFor(who, seq)}},
                       false};
    if (withNote)
        r.values.emplace_back("note", who + " " + std::to_string(seq));
    return r;
}

std::vector<Table::NewRecord> ledgerBatch(const std::string& who, const std::vector<int>& seqs,
                                          bool withNote = true) {
    std::vector<Table::NewRecord> b;
    for (int s : seqs)
        b.push_back(ledgerRecord(who, s, withNote));
    return b;
}

std::unique_ptr<DbfTable> openDbf(const std::string& path, OpenMode mode = OpenMode::Shared) {
    auto t = DbfTable::open(path, mode, nullptr, {});
    t->setLockTimeout(20000);
    return t;
}

std::string firstOf(const std::vector<std::string>& v) {
    return v.empty() ? std::string() : v.front();
}

// who/seq of every record, each exactly once in each tag and in key order.
std::multiset<std::string> recordsInEveryTag(Table& t) {
    ShowDeleted all(t);
    std::multiset<std::string> byRecord;
    for (t.setOrder(""), t.goTop(); !t.eof(); t.skip())
        byRecord.insert(t.trimmed("who") + "/" + t.number("seq").toString());
    for (const char* tag : {"seq", "who", "text"}) {
        SCOPED_TRACE(tag);
        t.setOrder(tag);
        std::multiset<std::string> inTag;
        std::string last;
        for (t.goTop(); !t.eof(); t.skip()) {
            inTag.insert(t.trimmed("who") + "/" + t.number("seq").toString());
            const std::string key = std::string(tag) == "seq" ? str(t.number("seq").toInt(), 8)
                                    : std::string(tag) == "who"
                                        ? t.text("who") + str(t.number("seq").toInt(), 8)
                                        : t.text("text");
            EXPECT_LE(last, key) << "out of order at record " << t.recNo();
            last = key;
        }
        EXPECT_EQ(inTag, byRecord);
    }
    t.setOrder("");
    return byRecord;
}

TEST(BulkAppend, LeavesWhatSingleAppendsWouldAndRefusesDuplicateCandidatesWhole) {
    TempFolder dir;
    const std::string path = makeLedger(dir);
    auto t = openDbf(path);
    for (int i = 0; i < 300; ++i)
        t->appendFrom(ledgerRecord("a", i * 10).values);
    // Keys that fall between the existing ones, in no order, one marked.
    std::vector<int> seqs(3000);
    std::iota(seqs.begin(), seqs.end(), 0);
    std::shuffle(seqs.begin(), seqs.end(), std::mt19937(7));
    auto batch = ledgerBatch("b", seqs);
    batch[5].deleted = true;
    EXPECT_EQ(t->appendBatch(batch), 301u);
    EXPECT_EQ(t->recNo(), 3300u);
    EXPECT_EQ(t->recCount(), 3300u);
    EXPECT_EQ(t->number("seq").toInt(), seqs.back());
    t.reset();

    auto x = openDbf(path, OpenMode::Exclusive);
    EXPECT_EQ(firstOf(x->verify()), "");
    EXPECT_EQ(recordsInEveryTag(*x).size(), 3300u);
    x->go(301 + 5);
    EXPECT_TRUE(x->deleted());
    x->go(301 + 17);
    EXPECT_EQ(x->text("note"), "b " + std::to_string(seqs[17]));
    x->setOrder("who");
    EXPECT_TRUE(x->seek("b       " + str(std::int64_t(seqs[42]), 8)));
    EXPECT_EQ(x->recNo(), 301u + 42);
    x.reset();

    // A candidate tag: a key already held, or twice in the batch, refuses
    // the whole batch before anything is written.
    const std::string cpath = dir.file("codes.dbf");
    TagDef code = tagDef("code", "code");
    code.candidate = true;
    createTable(cpath, {fieldDef("code", FieldType::Character, 6)}, {code});
    auto c = openDbf(cpath);
    c->appendBatch({{{{"code", std::string("A1")}}}, {{{"code", std::string("A2")}}}});
    for (const char* dup : {"A1", "B1"}) {
        SCOPED_TRACE(dup);
        std::vector<Table::NewRecord> b = {{{{"code", std::string("B1")}}},
                                           {{{"code", std::string(dup)}}}};
        try {
            c->appendBatch(b);
            ADD_FAILURE() << "no failure";
        } catch (const Failure& f) {
            EXPECT_EQ(f.number(), err::kUniquenessViolated);
            EXPECT_NE(f.message().find("uniqueness of index CODE is violated"), std::string::npos)
                << f.message();
        }
        EXPECT_EQ(c->recCount(), 2u);
    }
    EXPECT_EQ(firstOf(c->verify()), "");
}

// Candidate tags under several writers: on the autoincrement number (each
// batch takes many) and on a code that batches of eight processes share in
// part. A batch meeting a code held already is refused whole, before
// anything is written; every code is in the table once, and verify is
// clean (no batch counted with its keys refused).
TEST(BulkAppend, CandidateKeysOfRacingBatchesAreRefusedWhole) {
    TempFolder dir;
    const std::string path = dir.file("codes.dbf");
    FieldDef id = fieldDef("id", FieldType::Integer);
    id.autoinc = true;
    TagDef byId = tagDef("id", "id"), byCode = tagDef("code", "code");
    byId.candidate = byCode.candidate = true;
    createTable(path, {id, fieldDef("code", FieldType::Character, 8)}, {byId, byCode});
    constexpr int kWriters = 8, kBatches = 25, kEach = 40;
    std::vector<pid_t> kids;
    for (int w = 0; w < kWriters; ++w)
        kids.push_back(spawn([&, w] {
            auto t = openDbf(path);
            int accepted = 0;
            for (int b = 0; b < kBatches; ++b) {
                // Batch b of every writer holds codes b*kEach.. (half of them
                // shared with the writer before it), so most of them race.
                std::vector<Table::NewRecord> batch;
                for (int i = 0; i < kEach; ++i)
                    batch.push_back(
                        {{{"code", str(std::int64_t((b * kEach + i) * 10 + (w + i % 2) / 2), 8)}}});
                try {
                    t->appendBatch(batch);
                    ++accepted;
                } catch (const Failure& f) {
                    if (f.number() != err::kUniquenessViolated)
                        _exit(5);
                }
            }
            _exit(accepted);
        }));
    int accepted = 0;
    for (pid_t k : kids)
        accepted += waitFor(k);
    auto t = openDbf(path, OpenMode::Exclusive);
    EXPECT_EQ(firstOf(t->verify()), "");
    EXPECT_EQ(t->recCount(), std::uint32_t(accepted * kEach));
    EXPECT_GE(accepted, kBatches); // the first of each round always gets in
    std::set<std::string> codes;
    std::set<std::int64_t> ids;
    for (t->goTop(); !t->eof(); t->skip()) {
        EXPECT_TRUE(codes.insert(t->text("code")).second) << t->text("code");
        ids.insert(t->number("id").toInt());
    }
    EXPECT_EQ(ids.size(), t->recCount());
    EXPECT_EQ(*ids.rbegin(), std::int64_t(t->recCount())); // numbers given out once each
}

// A writer killed at its Nth write, for every N up to the run that ends
// on its own: the table opens, a batch is counted whole or not at all,
// verify finds nothing wrong only when every tag holds every record, and
// after reindex every record of every batch whose call returned is there.
TEST(BulkAppend, KilledAtEveryWriteLeavesWholeBatchesAndReindexCompletesThem) {
    constexpr int kBatches = 3, kEach = 150;
    bool finished = false;
    for (int at = 1; !finished && at < 400; ++at) {
        SCOPED_TRACE("killed at write " + std::to_string(at));
        TempFolder dir;
        const std::string path = makeLedger(dir);
        {
            auto t = openDbf(path);
            for (int i = 0; i < 200; ++i)
                t->appendFrom(ledgerRecord("pre", i).values);
        }
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t kid = spawn([&] {
            close(fds[0]);
            FaultPlan plan(FaultPlan::Act::Kill, at);
            ScopedFaultHook hook(&plan);
            auto t = openDbf(path);
            std::mt19937 rng(static_cast<unsigned>(at));
            for (int b = 0; b < kBatches; ++b) {
                std::vector<int> seqs;
                for (int i = 0; i < kEach; ++i)
                    seqs.push_back(static_cast<int>(rng() % 100000));
                // Without memo values: their writes are a single append's.
                t->appendBatch(ledgerBatch("b" + std::to_string(b), seqs, false));
                if (write(fds[1], &b, sizeof b) != sizeof b)
                    _exit(4);
            }
        });
        close(fds[1]);
        const int code = waitFor(kid);
        int returned = 0, b;
        while (read(fds[0], &b, sizeof b) == sizeof b)
            returned = b + 1;
        close(fds[0]);
        ASSERT_TRUE(code == 0 || code == 128 + SIGKILL) << code;
        finished = code == 0;
        if (finished) {
            EXPECT_EQ(returned, kBatches);
        }

        auto t = openDbf(path, OpenMode::Exclusive);
        // The header never counts a record the file does not hold whole.
        const std::uint32_t n = t->headerCount();
        EXPECT_EQ(t->recordsMissing(), 0u);
        ASSERT_TRUE(n == 200u + kEach * returned || n == 200u + kEach * (returned + 1)) << n;
        const bool lastCounted = n == 200u + kEach * (returned + 1);
        const auto problems = t->verify();
        if (n == 200u + kEach * returned) {
            // Killed before the header: at most the uncounted bytes are left.
            for (const std::string& p : problems)
                EXPECT_NE(p.find("(an append that did not finish)"), std::string::npos) << p;
        }
        if (problems.empty()) {
            std::multiset<std::string> all = recordsInEveryTag(*t);
            EXPECT_EQ(all.size(), n);
        }
        t->reindex();
        EXPECT_EQ(firstOf(t->verify()), "");
        std::map<std::string, int> perWho;
        for (const std::string& r : recordsInEveryTag(*t))
            ++perWho[r.substr(0, r.find('/'))];
        EXPECT_EQ(perWho["pre"], 200);
        for (int i = 0; i < returned; ++i)
            EXPECT_EQ(perWho["b" + std::to_string(i)], kEach) << "batch " << i;
        // The batch the kill cut short: all of it when it was counted, else none.
        EXPECT_EQ(perWho["b" + std::to_string(returned)], lastCounted ? kEach : 0);
    }
    EXPECT_TRUE(finished);
}

// A write refused or written short at any step of one batch: the batch is
// counted whole or not at all, `counted` says which, a failure after the
// count says the records are in with keys that reindex completes, and
// after reindex the records counted are in every tag.
TEST(BulkAppend, AFailedWriteAtAnyStepLeavesTheBatchWholeOrAbsentAndSaysWhich) {
    constexpr int kEach = 150;
    for (FaultPlan::Act act : {FaultPlan::Act::Fail, FaultPlan::Act::Short}) {
        bool finished = false;
        for (int at = 1; !finished && at < 200; ++at) {
            SCOPED_TRACE((act == FaultPlan::Act::Fail ? "failed write " : "short write ") +
                         std::to_string(at));
            TempFolder dir;
            const std::string path = makeLedger(dir);
            {
                auto pre = openDbf(path);
                for (int i = 0; i < 200; ++i)
                    pre->appendFrom(ledgerRecord("pre", i).values);
            }
            std::vector<int> seqs(kEach);
            for (int i = 0; i < kEach; ++i)
                seqs[i] = (i * 7717) % 1000;
            std::uint32_t counted = 0;
            std::string failure;
            FaultPlan plan(act, at); // outlives the handle that carries it
            std::unique_ptr<DbfTable> t;
            {
                ScopedFaultHook hook(&plan);
                t = openDbf(path);
                try {
                    EXPECT_EQ(t->appendBatch(ledgerBatch("b", seqs, false), &counted), 201u);
                } catch (const Failure& f) {
                    failure = f.message();
                }
                finished = !plan.acted();
            }
            EXPECT_EQ(failure.empty(), finished) << failure;
            const std::uint32_t n = t->headerCount();
            ASSERT_TRUE(n == 200u || n == 200u + kEach) << n;
            EXPECT_EQ(counted, n == 200u ? 0u : 201u);
            if (!failure.empty() && counted != 0) {
                EXPECT_NE(failure.find("; records 201 to 350 were appended but their index keys "
                                       "may be incomplete (verify tells, reindex repairs)"),
                          std::string::npos)
                    << failure;
            }
            t.reset();
            auto x = openDbf(path, OpenMode::Exclusive);
            x->reindex();
            EXPECT_EQ(firstOf(x->verify()), "");
            std::map<std::string, int> perWho;
            for (const std::string& r : recordsInEveryTag(*x))
                ++perWho[r.substr(0, r.find('/'))];
            EXPECT_EQ(perWho["pre"], 200);
            EXPECT_EQ(perWho["b"], counted ? kEach : 0);
        }
        EXPECT_TRUE(finished);
    }
}

// Four processes appending in batches, four one record at a time, into one
// shared table: every record once, in every tag, and verify clean.
TEST(BulkAppend, EightWritersBatchesAndSinglesEveryRecordOnce) {
    TempFolder dir;
    const std::string path = makeLedger(dir);
    constexpr int kWriters = 8, kEach = 600, kBatch = 100;
    std::vector<pid_t> kids;
    for (int w = 0; w < kWriters; ++w)
        kids.push_back(spawn([&, w] {
            auto t = openDbf(path);
            const std::string who = "w" + std::to_string(w);
            for (int i = 0; i < kEach;) {
                if (w % 2 == 0) {
                    std::vector<int> seqs(kBatch);
                    std::iota(seqs.begin(), seqs.end(), i);
                    std::reverse(seqs.begin(), seqs.end());
                    t->appendBatch(ledgerBatch(who, seqs));
                    i += kBatch;
                } else {
                    t->appendFrom(ledgerRecord(who, i++).values);
                }
            }
        }));
    for (pid_t k : kids)
        ASSERT_EQ(waitFor(k), 0);
    auto t = openDbf(path, OpenMode::Exclusive);
    EXPECT_EQ(firstOf(t->verify()), "");
    const std::multiset<std::string> all = recordsInEveryTag(*t);
    ASSERT_EQ(all.size(), std::size_t(kWriters * kEach));
    EXPECT_EQ(std::set<std::string>(all.begin(), all.end()).size(), all.size());
    for (int w = 0; w < kWriters; ++w)
        for (int i = 0; i < kEach; i += 97)
            EXPECT_EQ(all.count("w" + std::to_string(w) + "/" + std::to_string(i)), 1u);
}

} // namespace
} // namespace cofferly::tablestore::test
