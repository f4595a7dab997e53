// Linking transaction elements to tax accounting categories.

#include "FinanceTables.h"

#include "finance/TaxLinks.h"
#include "platform/Dialogs.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <map>

namespace cofferly::finance {
namespace {

using testing::addTable;
using testing::day;
using testing::num;
using testing::TestSession;
using testing::text;

// Tax year 2024 maps category 10 to "G24A" and 11 to "G24B"; "G24A" belongs
// to 2024, "OLD23" to 2023. Elements by number (bankno carries the number):
//   1 unlinked, category 10          -> linked
//   2 linked to OLD23, category 11   -> redundant, relinked
//   3 linked to G24A, category 10    -> pre-linked (kept) / refreshed
//   4 unlinked, category 99 unmapped -> left alone
//   5 unlinked, category 10, outside the dates -> left alone
//   6 linked to GONE (no such group), category 11 -> redundant, relinked
struct TaxYearData {
    // Declared before elements, because that reference is bound to a table living in this session
    // and members are initialised in declaration order.
    TestSession t;
    tablestore::Table& elements;

    // Takes the reference to the still empty expelts table first; its rows follow once the tables
    // they refer to are filled.
    TaxYearData() : elements(addTable(t.session, "expelts")) {
        // Transactions 101 and 103 fall exactly on the first and last day of the window 6 April
        // 2024 to 5 April 2025, so both ends must count as inside. Transaction 102, on 1 March
        // 2024, lies before it.
        addTable(t.session, "trans",
                 {{{"transno", num(100)}, {"cheqdt", day(2024, 5, 1)}},
                  {{"transno", num(101)}, {"cheqdt", day(2024, 4, 6)}},
                  {{"transno", num(102)}, {"cheqdt", day(2024, 3, 1)}},
                  {{"transno", num(103)}, {"cheqdt", day(2025, 4, 5)}}});
        // Category 99 has a row, but only under 2023. Element 4 therefore stays unlinked only if
        // the lookup goes by tax year and category together.
        addTable(t.session, "catsxags",
                 {{{"taxyrno", num(2024)}, {"catno", num(10)}, {"accgrpcd", text("G24A")}},
                  {{"taxyrno", num(2024)}, {"catno", num(11)}, {"accgrpcd", text("G24B")}},
                  {{"taxyrno", num(2023)}, {"catno", num(99)}, {"accgrpcd", text("OLD23")}}});
        // An existing link counts as belonging to the year when its group stands here with that
        // year. OLD23 fails on the year, and GONE fails because it has no row at all.
        addTable(t.session, "accgrps",
                 {{{"accgrpcd", text("G24A")}, {"taxyrno", num(2024)}},
                  {{"accgrpcd", text("G24B")}, {"taxyrno", num(2024)}},
                  {{"accgrpcd", text("OLD23")}, {"taxyrno", num(2023)}}});
        element(1, 100, 10, "");
        element(2, 100, 11, "OLD23");
        element(3, 101, 10, "G24A");
        element(4, 101, 99, "");
        element(5, 102, 10, "");
        element(6, 103, 11, "GONE");
    }
    void element(int id, int transno, int catno, const char* link) {
        elements.appendFrom({{"bankno", num(id)},
                             {"transno", num(transno)},
                             {"catno", num(catno)},
                             {"accgrpcd", text(link)}});
    }
    // Reads the links back after a run. Order and position are reset first, since the call under
    // test may have moved them, and keying by bankno makes the comparison independent of the order
    // of the walk.
    std::map<int, std::string> links() {
        std::map<int, std::string> out;
        elements.setOrder("");
        for (elements.goTop(); !elements.eof(); elements.skip())
            out[static_cast<int>(elements.number("bankno").toInt())] = elements.trimmed("accgrpcd");
        return out;
    }
};

// Both modes end with the same links and differ only in how they count. Keeping links, elements 1,
// 2 and 6 are linked, 2 and 6 of them as redundant, and 3 is pre-linked. Overwriting, element 3 is
// linked again too, giving 4, and the earlier links of 2, 3 and 6 count as refreshed instead of
// redundant.
TEST(PandLauto, KeepsLinksOfTheTaxYearUnlessAskedToOverwrite) {
    // The counts are given by position: {3, 2, 1, 0} means linked, redundant, prelinked,
    // refreshed.
    struct Case {
        bool ovrw;
        TaxLinkCounts counts;
        std::map<int, std::string> links;
        const char* summary;
    } cases[] = {
        {false,
         {3, 2, 1, 0},
         {{1, "G24A"}, {2, "G24B"}, {3, "G24A"}, {4, ""}, {5, ""}, {6, "G24B"}},
         "Finished...\n\n3 Transaction elements were linked to Tax Accounting Categories\n"
         "2 redundant Transaction elements were unlinked\n"
         "1 pre-linked Transactions were NOT changed"},
        {true,
         {4, 0, 0, 3},
         {{1, "G24A"}, {2, "G24B"}, {3, "G24A"}, {4, ""}, {5, ""}, {6, "G24B"}},
         "Finished...\n\n4 Transaction elements were linked to Tax Accounting Categories\n"
         "3 pre-linked Transactions were refreshed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ovrw ? "overwrite" : "keep");
        // Built anew for each case, because a run rewrites the links that the next case starts
        // from.
        TaxYearData d;
        // The expected report is registered before the call, since PandLauto shows it while
        // running. Its lines for zero counts are left out, apart from the first one.
        d.t.dialogs.expect(c.summary, platform::style::kInformation, "Processing status report");

        const auto counts = PandLauto(d.t.session, 2024, Date::fromYmd(2024, 4, 6),
                                      Date::fromYmd(2025, 4, 5), c.ovrw);

        EXPECT_EQ(counts.linked, c.counts.linked);
        EXPECT_EQ(counts.redundant, c.counts.redundant);
        EXPECT_EQ(counts.prelinked, c.counts.prelinked);
        EXPECT_EQ(counts.refreshed, c.counts.refreshed);
        EXPECT_EQ(d.links(), c.links);
    }
}

// The same run as the keep case, with the exact compare setting switched on after the tables are
// filled. The counts in the report must not change.
TEST(PandLauto, FindsTheElementsWithExactCompareOn) {
    TaxYearData d;
    d.t.session.tables.settings.exactCompare = true;
    d.t.dialogs.expect(
        "Finished...\n\n3 Transaction elements were linked to Tax Accounting Categories\n"
        "2 redundant Transaction elements were unlinked\n"
        "1 pre-linked Transactions were NOT changed",
        platform::style::kInformation, "Processing status report");

    const auto counts =
        PandLauto(d.t.session, 2024, Date::fromYmd(2024, 4, 6), Date::fromYmd(2025, 4, 5), false);

    EXPECT_EQ(counts.linked, 3);
    EXPECT_EQ(d.links()[1], "G24A");
}

// No transaction is dated in 2026, so even overwriting touches nothing. The report still shows its
// first line with a zero, and no other line.
TEST(PandLauto, AnEmptyWindowLinksNothing) {
    TaxYearData d;
    d.t.dialogs.expect(
        "Finished...\n\n0 Transaction elements were linked to Tax Accounting Categories",
        platform::style::kInformation, "Processing status report");
    const auto counts =
        PandLauto(d.t.session, 2024, Date::fromYmd(2026, 1, 1), Date::fromYmd(2026, 12, 31), true);
    EXPECT_EQ(counts.linked, 0);
    // Element 1 has a mapped category and would be linked in the right window, so its blank link
    // shows that the dates alone held it back.
    EXPECT_EQ(d.links()[1], "");
}

} // namespace
} // namespace cofferly::finance
