// The home screen's own writes to `banks` (the main account, the active
// flag and the main-account rule after a child form) on a shared data
// folder: a table that another session holds gives the in-use box and
// nothing written, and eight sessions changing the main account and other
// fields at once lose nothing and leave exactly one main account.

#include "OverviewData.h"

#include "home/model/WorkTables.h"
#include "home/xh217/HomeRules.h"
#include "platform/Dialogs.h"
#include "runtime/access/RecordLocks.h"
#include "support/ChildProcess.h"
#include "tablestore/Table.h"
#include "tablestore/dbf/FaultPlan.h"
#include "tablestore/io/FaultHook.h"
#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace cofferly::testing {
namespace {

constexpr int kAccounts = 8;

// Accounts 1..8, all active, none main; `banks` on tag bankno.
void eightAccounts(OverviewData& data) {
    for (int b = 1; b <= kAccounts; ++b) {
        BankSpec s;
        s.bankno = b;
        s.desc = "Account " + std::to_string(b);
        data.bank(s);
    }
}

std::uint32_t recordOf(OverviewData& data, int bankno) {
    data.selectBank(bankno);
    return data.table("banks").recNo();
}

int mainAccounts(tablestore::Table& banks) {
    int n = 0;
    for (banks.goTop(); !banks.eof(); banks.skip())
        n += banks.logical("mainbank") ? 1 : 0;
    return n;
}

TEST(HomeSharing, ARecordAnotherSessionHoldsGivesTheBoxAndWritesNothing) {
    struct Case {
        const char* name;
        std::function<bool(Session&, std::uint32_t)> write;
    };
    const Case cases[] = {
        {"Set as Main Account",
         [](Session& s, std::uint32_t r) { return home::setMainAccount(s, r); }},
        {"Set as InActive",
         [](Session& s, std::uint32_t r) { return home::setAccountActive(s, r, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        OverviewData data(t);
        eightAccounts(data);
        t.session.tables.add(home::createWorkTable("wfAccounts", &t.session.tables.settings));
        const std::uint32_t mine = recordOf(data, 2);
        const std::uint32_t theirs = recordOf(data, 5);
        // Another user is changing account 5 in his account form.
        auto other = tablestore::openTable(t.dataFolder() + "banks.dbf");
        ASSERT_TRUE(other->lockRecord(theirs));
        t.dialogs.expect("This record is being changed by another user.\n\n"
                         "Nothing has been saved. Please try again in a moment.",
                         platform::style::kExclamation, "Warning");
        EXPECT_FALSE(c.write(t.session, mine));
        t.dialogs.verifyDone();
        tablestore::Table& banks = data.table("banks");
        EXPECT_EQ(mainAccounts(banks), 0);
        banks.go(mine);
        EXPECT_TRUE(banks.logical("active"));

        other->unlockAll();
        EXPECT_TRUE(c.write(t.session, mine)) << "written once the other let go";
    }
}

TEST(HomeSharing, TheRecountAfterAChildFormLeavesTheMarksToTheNextWhenTheTableIsHeld) {
    TestSession t;
    OverviewData data(t);
    eightAccounts(data);
    auto other = tablestore::openTable(t.dataFolder() + "banks.dbf");
    ASSERT_TRUE(other->lockRecord(1));
    EXPECT_EQ(home::recountActiveAccounts(t.session, true), kAccounts);
    EXPECT_EQ(t.session.vars.number("actrecs"), Decimal::fromInt(kAccounts));
    EXPECT_EQ(mainAccounts(data.table("banks")), 0) << "nothing written past another's lock";
    other->unlockAll();
    EXPECT_EQ(home::recountActiveAccounts(t.session, true), kAccounts);
    EXPECT_EQ(mainAccounts(data.table("banks")), 1);
}

// Runs `other` once, inside the first write to a file whose path holds
// `pathPart`: another session acting while this one is between the
// reading and the writing of a change.
class InterleaveAtFirstWrite final : public tablestore::FaultHook {
public:
    InterleaveAtFirstWrite(std::string pathPart, std::function<void()> other)
        : m_pathPart(std::move(pathPart)), m_other(std::move(other)) {}
    Verdict beforeWrite(const std::string& path, std::uint64_t, std::size_t n) override {
        if (!m_done && path.find(m_pathPart) != std::string::npos) {
            m_done = true;
            m_other();
        }
        return {n, 0};
    }
    int beforeSync(const std::string&) override { return 0; }
    void at(std::string_view, const std::string&) override {}

private:
    std::string m_pathPart;
    std::function<void()> m_other;
    bool m_done = false;
};

TEST(HomeSharing, TwoSessionsSettingTheMainAccountTogetherLeaveOne) {
    TestSession t;
    OverviewData data(t);
    eightAccounts(data);
    const std::uint32_t first = recordOf(data, 3);
    data.table("banks").replace("mainbank", true);
    data.table("banks").flush();
    const std::uint32_t mine = recordOf(data, 2);
    const std::uint32_t theirs = recordOf(data, 6);
    t.session.tables.close("banks");

    TestSession other;
    other.session.tables.open(t.dataFolder() + "banks", "banks");
    bool theirsWritten = true;
    InterleaveAtFirstWrite hook("banks.dbf", [&] {
        other.dialogs.expect("This record is being changed by another user.\n\n"
                             "Nothing has been saved. Please try again in a moment.",
                             platform::style::kExclamation, "Warning");
        theirsWritten = home::setMainAccount(other.session, theirs);
    });
    tablestore::setFaultHookForNewFiles(&hook);
    t.session.tables.open(t.dataFolder() + "banks", "banks");
    tablestore::setFaultHookForNewFiles(nullptr);
    EXPECT_TRUE(home::setMainAccount(t.session, mine));
    EXPECT_FALSE(theirsWritten) << "the other waited for the table and was told";
    other.dialogs.verifyDone();

    tablestore::Table& banks = t.session.tables.table("banks");
    EXPECT_EQ(mainAccounts(banks), 1);
    banks.go(mine);
    EXPECT_TRUE(banks.logical("mainbank"));
    banks.go(first);
    EXPECT_FALSE(banks.logical("mainbank"));
}

// "Set as Main Account" killed at each of its writes in turn: the table
// stays sound and never has two main accounts, and the rule run after the
// next account change leaves exactly one.
TEST(HomeSharing, AMainAccountChangeKilledAtAnyWriteNeverLeavesTwo) {
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed at write " + std::to_string(n));
        ASSERT_LT(n, 40) << "the change never got through";
        TestSession t;
        OverviewData data(t);
        eightAccounts(data);
        recordOf(data, 3);
        data.table("banks").replace("mainbank", true);
        data.table("banks").flush();
        const std::uint32_t mine = recordOf(data, 2);
        t.session.tables.close("banks");

        const pid_t child = spawn([&] {
            TestSession other;
            tablestore::test::FaultPlan plan(tablestore::test::FaultPlan::Act::Kill, n, "banks.");
            tablestore::setFaultHookForNewFiles(&plan);
            other.session.tables.open(t.dataFolder() + "banks", "banks");
            ::_exit(home::setMainAccount(other.session, mine) ? 0 : 7);
        });
        const int status = waitFor(child);
        {
            auto banks = tablestore::DbfTable::open(t.dataFolder() + "banks.dbf",
                                                    tablestore::OpenMode::ReadOnly, nullptr, {});
            EXPECT_EQ(banks->verify(), std::vector<std::string>{});
            EXPECT_LE(mainAccounts(*banks), 1);
            if (status == 0) {
                banks->go(mine);
                EXPECT_TRUE(banks->logical("mainbank"));
                EXPECT_EQ(mainAccounts(*banks), 1);
                EXPECT_GT(n, 2) << "the change writes two records";
                return;
            }
        }
        ASSERT_EQ(status, 128 + SIGKILL);
        t.session.tables.open(t.dataFolder() + "banks", "banks");
        EXPECT_EQ(home::recountActiveAccounts(t.session, true), kAccounts);
        tablestore::Table& banks = t.session.tables.table("banks");
        EXPECT_EQ(mainAccounts(banks), 1);
    }
}

// Holds every write to `banks.dbf` for a moment, so that the clearing and
// the marking of one session's change stand apart in time: without the
// table lock another session's change then lands between them.
class SlowBanksWrites final : public tablestore::FaultHook {
public:
    Verdict beforeWrite(const std::string& path, std::uint64_t, std::size_t n) override {
        if (path.find("banks.dbf") != std::string::npos)
            ::usleep(2000);
        return {n, 0};
    }
    int beforeSync(const std::string&) override { return 0; }
    void at(std::string_view, const std::string&) override {}
};

// Eight sessions at once, each repeatedly making its own account the main
// one, recounting as after a child form, and adding 1 under the record lock
// to the overdraft limit of account 1 (a field the home screen does not
// write); then, once all are through, each makes its account the main one
// at the same moment. Each child's exit status is 100 plus its additions.
TEST(HomeSharing, EightSessionsChangingTheMainAccountAtOnceLeaveExactlyOne) {
    TestSession t;
    OverviewData data(t);
    eightAccounts(data);
    const std::uint32_t counter = recordOf(data, 1);
    constexpr int kRounds = 25;
    int go[2], ready[2], last[2];
    ASSERT_EQ(::pipe(go), 0);
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(last), 0);
    std::vector<pid_t> children;
    for (int i = 1; i <= kAccounts; ++i) {
        children.push_back(spawn([&, i] {
            ::close(go[1]);
            ::close(ready[0]);
            ::close(last[1]);
            int added = 0;
            int code = 3;
            try {
                TestSession other;
                other.session.tables.settings.deletedHidden = true;
                SlowBanksWrites slow;
                tablestore::setFaultHookForNewFiles(&slow);
                other.session.tables.open(t.dataFolder() + "banks", "banks");
                tablestore::Table& banks = other.session.tables.table("banks");
                banks.setOrder("bankno");
                if (!banks.seek(tablestore::FieldValue(Decimal::fromInt(i))))
                    ::_exit(4);
                const std::uint32_t own = banks.recNo();
                char c = 0;
                if (::read(go[0], &c, 1) != 1)
                    ::_exit(5);
                int refused = 0;
                for (int round = 0; round < kRounds; ++round) {
                    if (other.dialogs.pending() == 0)
                        other.dialogs.expectAny(); // the in-use box, when it comes
                    if (!home::setMainAccount(other.session, own))
                        ++refused;
                    home::recountActiveAccounts(other.session, true);
                    runtime::LockSet locks;
                    if (locks.record(banks, counter)) {
                        banks.go(counter);
                        banks.replace("ovrdrftlmt",
                                      banks.number("ovrdrftlmt") + Decimal::fromInt(1));
                        banks.flush();
                        ++added;
                    }
                }
                // All at once: the clearing and the marking of the changes
                // overlap unless the table lock keeps them apart.
                if (::write(ready[1], "r", 1) != 1 || ::read(last[0], &c, 1) != 1)
                    ::_exit(5);
                if (other.dialogs.pending() == 0)
                    other.dialogs.expectAny();
                if (!home::setMainAccount(other.session, own))
                    ++refused;
                home::recountActiveAccounts(other.session, true);
                const bool boxesAreRefusals =
                    other.dialogs.shown().size() == static_cast<std::size_t>(refused);
                code = refused <= kRounds && boxesAreRefusals ? 100 + added : 6;
                ::_exit(code); // before the double checks its script
            } catch (...) {
                code = 3;
            }
            ::_exit(code);
        }));
    }
    ::close(go[0]);
    ::close(ready[1]);
    ::close(last[0]);
    const std::string all(kAccounts, 'g');
    ASSERT_EQ(::write(go[1], all.data(), all.size()), static_cast<ssize_t>(all.size()));
    ::close(go[1]);
    std::string through(kAccounts, ' ');
    for (std::size_t got = 0; got < through.size();) {
        const ssize_t n = ::read(ready[0], through.data() + got, through.size() - got);
        ASSERT_GT(n, 0) << "a session ended before the last change";
        got += static_cast<std::size_t>(n);
    }
    ::close(ready[0]);
    ASSERT_EQ(::write(last[1], all.data(), all.size()), static_cast<ssize_t>(all.size()));
    ::close(last[1]);
    int added = 0;
    for (pid_t pid : children) {
        const int status = waitFor(pid);
        ASSERT_GE(status, 100) << "a session failed: " << status;
        added += status - 100;
    }
    EXPECT_GT(added, 0);

    t.session.tables.close("banks");
    auto banks = tablestore::DbfTable::open(t.dataFolder() + "banks.dbf",
                                            tablestore::OpenMode::ReadOnly, nullptr, {});
    EXPECT_EQ(banks->verify(), std::vector<std::string>{});
    EXPECT_EQ(mainAccounts(*banks), 1) << "exactly one main account";
    banks->go(counter);
    EXPECT_EQ(banks->number("ovrdrftlmt"), Decimal::fromInt(added)) << "no addition lost";
}

} // namespace
} // namespace cofferly::testing
