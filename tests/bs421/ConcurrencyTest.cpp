// Eight processes add transactions to the same account at once: every new
// transaction has a number of its own, all of them are there with their
// category lines, and every table passes dbftool verify afterwards.
#include "LedgerData.h"

#include "bs421/Register.h"

#include <QProcess>

#include <memory>
#include <set>

namespace cofferly::testing {
namespace {

TEST_F(LedgerTest, EightWritersGetDifferentNumbers) {
    constexpr int kWriters = 8;
    constexpr int kEach = 12;
    // The session lets go of its tables before the writers start and opens them again below, so
    // the later checks read what the other processes left in the files.
    t.session.tables.closeAll();
    std::vector<std::unique_ptr<QProcess>> writers;
    for (int i = 0; i < kWriters; ++i) {
        auto p = std::make_unique<QProcess>();
        // Each helper adds 12 debits of 1.00 to account 1, dated 15 June; the writers are started
        // one after another without waiting, so that they overlap.
        p->start(QStringLiteral(COFFERLY_POST_HELPER),
                 {"add", QString::fromStdString(t.dataFolder()), "1", QString::number(kEach)});
        writers.push_back(std::move(p));
    }
    // A multiset keeps repeats, so a number handed out twice makes it larger than the set built
    // from it below.
    std::multiset<std::int64_t> reported;
    for (auto& p : writers) {
        ASSERT_TRUE(p->waitForFinished(120000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        for (const QByteArray& line : p->readAllStandardOutput().split('\n'))
            if (!line.trimmed().isEmpty())
                reported.insert(line.trimmed().toLongLong());
    }
    EXPECT_EQ(reported.size(), static_cast<std::size_t>(kWriters * kEach));
    EXPECT_EQ(std::set<std::int64_t>(reported.begin(), reported.end()).size(), reported.size());

    for (const char* name : {"trans", "expelts"}) {
        std::string out;
        EXPECT_EQ(
            runProgram(binaryDir() + "dbftool", {"verify", t.dataFolder() + name + ".dbf"}, &out),
            0)
            << name << ": " << out;
    }
    for (const char* name : {"banks", "bankstat", "trans", "expelts", "catcodes"})
        t.session.tables.open(t.dataFolder() + name, name);
    const auto numbers = transnos();
    const std::set<std::int64_t> stored(numbers.begin(), numbers.end());
    EXPECT_EQ(stored.size(), numbers.size()) << "a number is stored twice";
    // Four transactions from Ledger plus 8 * 12 = 96 new ones gives 100.
    EXPECT_EQ(numbers.size(), static_cast<std::size_t>(4 + kWriters * kEach));
    for (std::int64_t n : reported) {
        EXPECT_TRUE(stored.count(n)) << n;
        EXPECT_EQ(lines(n).size(), 1u) << n;
    }
    // 100.00 less 96 debits of 1.00 leaves 4.00; a lost or doubled posting would move it. The
    // first overview balance is the details view's current one.
    const Decimal expected = dec("100.00") - Decimal::fromInt(kWriters * kEach);
    EXPECT_EQ(bs421::balanceOn(t.session, 1, kLedgerToday), expected);
    EXPECT_EQ(overviewBalances("Current").at(0), expected);
}

} // namespace
} // namespace cofferly::testing
