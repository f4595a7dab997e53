// The overview's long passes report their progress: what they do, their
// steps rising to the end, and never one pass inside another.

#include "OverviewData.h"

#include "home/model/AccountOverview.h"

#include <gtest/gtest.h>

namespace cofferly::testing {
namespace {

using home::AccountOverview;

const Date kToday = ymd(2026, 6, 15);

class ProgressTest : public ::testing::Test {
protected:
    static constexpr int kAccounts = 3;
    static constexpr int kTransPerAccount = 40;

    void SetUp() override { t.clock.set(kToday); }

    // Accounts with two statements each, reconciled (an anchor) or not.
    void build(bool reconciled) {
        for (int b = 1; b <= kAccounts; ++b) {
            BankSpec spec;
            spec.bankno = b;
            spec.desc = "Account " + std::to_string(b);
            data.bank(spec);
            data.statement(b, 1, "100", reconciled, kToday.addDays(-40));
            data.statement(b, 2, "0", false);
            for (int x = 0; x < kTransPerAccount; ++x)
                data.trans(b, 1 + x % 2, kToday.addDays(x - 30), x % 3 ? 'D' : 'C', "1.50");
        }
    }

    // One pass, begun while no other ran, with its steps rising to `total`.
    static void expectWhole(const RecordingProgress::Pass& p, std::uint64_t total) {
        SCOPED_TRACE(p.caption);
        EXPECT_EQ(p.total, total);
        // Steps along the way, not only the end.
        EXPECT_GT(p.values.size(), total > 1 ? 1u : 0u);
        ASSERT_FALSE(p.values.empty());
        for (std::size_t i = 1; i < p.values.size(); ++i)
            EXPECT_LT(p.values[i - 1], p.values[i]);
        EXPECT_EQ(p.values.back(), total);
        EXPECT_TRUE(p.ended);
        EXPECT_EQ(p.depth, 0);
    }

    TestSession t;
    OverviewData data{t};
    // Opens the screen's overview, then the "Potential problems" view, and
    // checks the three passes; the forecast and problem passes take `steps`.
    void expectPasses(std::uint64_t steps) {
        AccountOverview view(t.session);
        view.start();
        view.chooseView("PROBLEMS");
        const auto building = t.progress.passes("Building the list of accounts");
        const auto forecast = t.progress.passes("Calculating the forecast");
        const auto problems = t.progress.passes("Looking for potential problems");
        ASSERT_EQ(building.size(), 1u);
        ASSERT_EQ(forecast.size(), 1u);
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_EQ(t.progress.passes().size(), 3u);
        expectWhole(building.front(), kAccounts);
        expectWhole(forecast.front(), steps);
        expectWhole(problems.front(), steps);
        EXPECT_FALSE(t.progress.running());
    }
};

// Without anchors the passes read every transaction once: their steps are
// the transactions.
TEST_F(ProgressTest, OnePassOverEveryTransactionCountsTransactions) {
    build(false);
    expectPasses(kAccounts * kTransPerAccount);
}

// With anchors they read account by account: their steps are the accounts.
TEST_F(ProgressTest, AnchoredAccountsCountAccounts) {
    build(true);
    expectPasses(kAccounts);
}

} // namespace
} // namespace cofferly::testing
