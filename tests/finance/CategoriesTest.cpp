// The category lookup with its path texts, the category choice lists and
// the system categories.

#include "FinanceTables.h"

#include "finance/Categories.h"
#include "finance/CategoryLookup.h"
#include "finance/Transfers.h"
#include "platform/Dialogs.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::finance {
namespace {

using testing::addTable;
using testing::flag;
using testing::num;
using testing::TestSession;
using testing::text;

// Strips blanks at both ends. The test for npos is needed because an all-blank text has no start
// for `substr`; otherwise a last non-blank surely exists, as in " ab ", where 2 - 1 + 1 gives two
// characters.
std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, s.find_last_not_of(' ') - b + 1);
}

constexpr const char* kBrokenFiles = "There are critical errors in your Category files\n\n"
                                     "These files should be fixed before proceeding with an import";

// Categories by (number, code, parent number); `noTree` leaves the category
// without a `catstru` record.
struct Cat {
    int catno;
    std::string code;
    // Zero stands for no parent, which makes the category top-level.
    int dadno = 0;
    bool active = true;
    bool maincd = false;
    bool noTree = false;
};

// Records are appended in list order, so a category's record number is its place in the list,
// counted from 1; several tests rely on that. Calling it again starts over with fresh tables.
void addCategories(Session& s, const std::vector<Cat>& cats) {
    auto& codes = addTable(s, "catcodes");
    auto& tree = addTable(s, "catstru");
    for (const auto& c : cats) {
        codes.appendFrom({{"catno", num(c.catno)},
                          {"catcd", text(c.code)},
                          {"active", flag(c.active)},
                          {"maincd", flag(c.maincd)}});
        if (!c.noTree)
            tree.appendFrom({{"catno", num(c.catno)}, {"dadno", num(c.dadno)}});
    }
}

// Holds trimmed copies of one record, so rows can be compared after the table has moved on to
// other records.
struct LookupRow {
    std::string code, catstring, catstring8, catcolumn8, catcol4213;
    int tlacatno, dadno, seq;
};

// The lookup rows in tree order.
std::vector<LookupRow> lookupRows(Session& s) {
    auto& l = s.tables.table("catlookup");
    return testing::column(l, [](auto& r) {
        return LookupRow{r.trimmed("catcd"),
                         r.trimmed("catstring"),
                         r.trimmed("catstring8"),
                         r.trimmed("catcolumn8"),
                         r.trimmed("catcol4213"),
                         static_cast<int>(r.number("tlacatno").toInt()),
                         static_cast<int>(r.number("dadno").toInt()),
                         static_cast<int>(r.number("seq").toInt())};
    });
}

// The list is out of order on purpose: Fruit comes before its parent Groceries, which comes before
// Food. The paths must therefore not depend on parents being stored first.
TEST(MkCatLookup, BuildsThePathsOfAThreeLevelTree) {
    TestSession t;
    addCategories(
        t.session,
        {{30, "Fruit", 20}, {20, "Groceries", 10}, {10, "Food"}, {5, "Bills"}, {40, "Fish", 20}});

    const auto result = mkcatlookup(t.session);

    EXPECT_EQ(result.structureErrors + result.codeErrors, 0);
    EXPECT_EQ(t.session.tables.table("catlookup").order(), "CATSTRFULL");
    const auto rows = lookupRows(t.session);
    ASSERT_EQ(rows.size(), 5u);
    std::vector<std::string> order;
    for (const auto& r : rows)
        order.push_back(r.code);
    // A parent stands directly before its own subtree, and siblings are sorted by code, so Fish
    // precedes Fruit although it was added last.
    EXPECT_EQ(order, (std::vector<std::string>{"Bills", "Food", "Groceries", "Fish", "Fruit"}));
    // `seq` numbers the rows from 1 in this same order.
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].seq, static_cast<int>(i) + 1);

    const LookupRow& fruit = rows[4];
    // `catstring` is in capitals with a blank on each side of the colon, while `catstring8` keeps
    // the code's own case and uses a bare colon.
    EXPECT_EQ(fruit.catstring, "FOOD : GROCERIES : FRUIT");
    EXPECT_EQ(fruit.catstring8, "Food:Groceries:Fruit");
    EXPECT_EQ(fruit.catcolumn8, "Food:Groceries:Fruit");
    // The top-level number is found by climbing the parents, 30 to 20 to 10. A top-level category
    // names itself here and has parent 0, as Food shows below.
    EXPECT_EQ(fruit.tlacatno, 10);
    EXPECT_EQ(fruit.dadno, 20);
    const LookupRow& food = rows[1];
    EXPECT_EQ(food.catstring, "FOOD");
    EXPECT_EQ(food.catcolumn8, "Food");
    EXPECT_EQ(food.tlacatno, 10);
    EXPECT_EQ(food.dadno, 0);

    // The top-level code and the record number come along.
    auto& l = t.session.tables.table("catlookup");
    l.setOrder("catno");
    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(30))));
    EXPECT_EQ(l.trimmed("tlacatcd"), "Food");
    // Fruit has number 30 but was appended first, so this is its record number and not its
    // category number.
    EXPECT_EQ(l.number("recnum"), Decimal::fromInt(1));
    EXPECT_TRUE(l.logical("active"));
}

// Two separate limits are covered: a path too long for the narrower column, and a path with too
// many levels, which is cut however short it is.
TEST(MkCatLookup, ColumnTextsOfLongAndDeepPaths) {
    TestSession t;
    const std::string parent(29, 'P'); // "PPP...P:" + 10 characters = 40
    addCategories(t.session, {{1, parent},
                              {2, "TenLetters", 1},
                              {11, "L1"},
                              {12, "L2", 11},
                              {13, "L3", 12},
                              {14, "L4", 13},
                              {15, "L5", 14}});

    mkcatlookup(t.session);

    auto& l = t.session.tables.table("catlookup");
    l.setOrder("catno");
    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(2))));
    const std::string path = parent + ":TenLetters";
    // Pins the length that the cut texts below are worked out from.
    ASSERT_EQ(path.size(), 40u);
    // The cut text is 33 characters long: 20 of the parent, two dots, the colon and the 10 of the
    // own code. The wider column still takes all 40 characters.
    EXPECT_EQ(l.trimmed("catcolumn8"), path.substr(0, 20) + "..:TenLetters");
    EXPECT_EQ(l.trimmed("catcolumn8").size(), 33u);
    EXPECT_EQ(l.trimmed("catcol4213"), path);

    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(15))));
    // Five levels leave just the own code after a colon in both columns, although the whole path
    // has only 14 characters. The full path stays in `catstring8`, and four levels are still
    // written out.
    EXPECT_EQ(l.trimmed("catcolumn8"), ":L5");
    EXPECT_EQ(l.trimmed("catcol4213"), ":L5");
    EXPECT_EQ(l.trimmed("catstring8"), "L1:L2:L3:L4:L5");
    EXPECT_EQ(l.number("tlacatno"), Decimal::fromInt(11));
    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(14))));
    EXPECT_EQ(l.trimmed("catcolumn8"), "L1:L2:L3:L4");
}

// A path that fits exactly is left whole, as Top:Own does at width 7. Otherwise the own code is
// kept entire and the parents get the width less the colon and that code; two dots are part of
// this room, so a room of 5 shows three letters. When the room is too small the parents are
// dropped and the colon alone shows that something stood before.
TEST(CategoryColumnText, CutsPathsToTheColumn) {
    struct Case {
        std::vector<std::string> chain;
        int width;
        std::string expected;
    } cases[] = {
        {{"Own"}, 5, "Own"},
        {{"Top", "Own"}, 7, "Top:Own"},
        {{"Top", "Own"}, 6, ":Own"},                          // room 6 - 1 - 3 = 2: no room
        {{"Toplevel", "Own"}, 9, "Top..:Own"},                // room 9 - 1 - 3 = 5
        {{"A", "B", "C", "LongOwnCode"}, 13, ":LongOwnCode"}, // room 1
        {{"A", "B", "C", "D", "E"}, 66, ":E"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(categoryColumnText(c.chain, c.width), c.expected) << c.width;
}

// Broken categories must not stop the run: each one still gets its lookup row, and a sound
// category beside them gets its normal path.
TEST(MkCatLookup, BrokenTreesWarnOnceAndKeepBlankPaths) {
    TestSession t;
    addCategories(t.session, {{1, "Orphan", 77},                  // parent not in catcodes
                              {2, "Loose", 0, true, false, true}, // no catstru record
                              {3, "LoopA", 4},
                              {4, "LoopB", 3},
                              {5, "Fine"}});
    // A single warning is set up for the whole run, although four of the five categories are
    // broken.
    t.dialogs.expect(kBrokenFiles, platform::style::kQuestion, "Warning");

    const auto result = mkcatlookup(t.session);

    // The counts agree with the data: one parent without a code record, then one missing structure
    // record and two members of a loop.
    EXPECT_EQ(result.codeErrors, 1);
    EXPECT_EQ(result.structureErrors, 3);
    auto& l = t.session.tables.table("catlookup");
    l.setOrder("catno");
    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(1))));
    // The row is there but its path is blank, since the climb ends at a parent that does not
    // exist.
    EXPECT_EQ(l.trimmed("catstring"), "");
    EXPECT_EQ(l.trimmed("catcolumn8"), "");
    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(2))));
    EXPECT_EQ(l.trimmed("catstring"), "LOOSE"); // a missing structure record keeps one level
    EXPECT_EQ(l.number("dadno"), Decimal());
    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(3))));
    // The climb from 3 goes to 4 and back to 3, so it never reaches a top level and no path can be
    // given.
    EXPECT_EQ(l.trimmed("catstring"), "");
    ASSERT_TRUE(l.seek(tablestore::FieldValue(Decimal::fromInt(5))));
    EXPECT_EQ(l.trimmed("catstring"), "FINE");
}

// Of six categories four are listed: Groceries has a parent and Bills is inactive.
TEST(FillCats, ListsActiveTopLevelCategoriesByCode) {
    TestSession t;
    addCategories(t.session, {{1, "Food"},
                              {2, "Groceries", 1, true, true},
                              {3, "Bills", 0, false},
                              {4, "TRANSFER"},
                              {5, "apple"},
                              {6, "Broken Xfr"}});

    const auto rows = fillCATS(t.session);

    std::vector<std::string> codes;
    for (const auto& r : rows)
        codes.push_back(trimmed(r.code));
    // Sorting goes by character code, which puts every capital before the small letters, so apple
    // comes after TRANSFER.
    EXPECT_EQ(codes, (std::vector<std::string>{"Broken Xfr", "Food", "TRANSFER", "apple"}));
    EXPECT_EQ(rows[1].catno, Decimal::fromInt(1));
    EXPECT_EQ(rows[1].recnum, 1u);
    // The code keeps the trailing blanks of its field, so it must be trimmed before it is
    // compared.
    EXPECT_EQ(rows[1].code.size(), 32u); // as stored
    // The default is the category marked `maincd`. It is found even though, being a child, it is
    // not in the list itself.
    EXPECT_EQ(t.session.vars.number("defxcatno"), Decimal::fromInt(2));
    EXPECT_EQ(trimmed(t.session.vars.text("defxcatcd")), "Groceries");
    EXPECT_EQ(t.session.vars.number("xfercatno"), Decimal::fromInt(4));
    // The mixed-case spelling is recognised here, unlike in `mkCatXFRrecs`, where a lower-case
    // transfer does not count.
    EXPECT_EQ(t.session.vars.number("xfrbrokno"), Decimal::fromInt(6));

    // The caller's array `cats`: code as stored, catno, record number.
    const auto& cats = t.session.vars.get("cats").array();
    ASSERT_TRUE(cats);
    ASSERT_EQ(cats->rows, 4);
    ASSERT_EQ(cats->cols, 3);
    // Rows and columns of the session's array count from 1, so its row 2 is `rows[1]` of the
    // returned list.
    EXPECT_EQ(trimmed(cats->at(2, 1).text()), "Food");
    EXPECT_EQ(cats->at(2, 1).text().size(), 32u);
    EXPECT_EQ(cats->at(2, 2).number(), Decimal::fromInt(1));
    EXPECT_EQ(cats->at(2, 3).number(), Decimal::fromInt(1));
    EXPECT_EQ(trimmed(cats->at(4, 1).text()), "apple");
    EXPECT_EQ(cats->at(4, 3).number(), Decimal::fromInt(5));
}

// The one category is inactive, so the list would be empty. Callers get a row all the same, and it
// can be told apart by its number, which is the session's `initno`, and by record number 0.
TEST(FillCats, WithoutCategoriesOnlyThePlaceholder) {
    TestSession t;
    addCategories(t.session, {{3, "Inactive", 0, false}});
    const auto rows = fillCATS(t.session);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].code, "No categories");
    EXPECT_EQ(rows[0].catno, t.session.vars.number("initno"));
    EXPECT_EQ(t.session.vars.number("defxcatno"), Decimal());
    const auto& cats = t.session.vars.get("cats").array();
    ASSERT_TRUE(cats);
    ASSERT_EQ(cats->rows, 1);
    EXPECT_EQ(cats->at(1, 1).text(), "No categories");
    EXPECT_EQ(cats->at(1, 2).number(), t.session.vars.number("initno"));
    EXPECT_EQ(cats->at(1, 3).number(), Decimal());
}

// Unlike `fillCATS`, this list takes in child categories and shows them by path.
TEST(FillCds, ListsEveryCategoryByPath) {
    TestSession t;
    addCategories(t.session,
                  {{1, "Food"}, {2, "Groceries", 1}, {3, "TRANSFER"}, {4, "BROKEN XFR"}});
    // The paths come from the lookup, so it has to be built before the list is filled.
    mkcatlookup(t.session);

    const auto rows = fillCDS(t.session);

    std::vector<std::string> paths;
    for (const auto& r : rows) {
        paths.push_back(r.path);
        EXPECT_EQ(r.key, r.path);
        EXPECT_FALSE(r.selected);
    }
    EXPECT_EQ(paths,
              (std::vector<std::string>{"BROKEN XFR", "FOOD", "FOOD : GROCERIES", "TRANSFER"}));
    EXPECT_EQ(t.session.vars.number("xfercatno"), Decimal::fromInt(3));
    EXPECT_EQ(t.session.vars.number("xfrbrokno"), Decimal::fromInt(4));

    // The caller's array `cds`: path, catno, selection mark, path.
    {
        // The block ends the life of this reference before `fillCDS` fills the variable a second
        // time further down.
        const auto& cds = t.session.vars.get("cds").array();
        ASSERT_TRUE(cds);
        ASSERT_EQ(cds->rows, 4);
        ASSERT_EQ(cds->cols, 4);
        EXPECT_EQ(cds->at(3, 1).text(), "FOOD : GROCERIES");
        EXPECT_EQ(cds->at(3, 2).number(), Decimal::fromInt(2));
        EXPECT_FALSE(cds->at(3, 3).logical());
        EXPECT_EQ(cds->at(3, 4).text(), "FOOD : GROCERIES");
    }

    // Empty tables alone would not do: the lookup must be built again as well, or it would still
    // hold the four old paths.
    addCategories(t.session, {});
    mkcatlookup(t.session);
    const auto none = fillCDS(t.session);
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].path, "No Categories have been set up yet");
    const auto& cds = t.session.vars.get("cds").array();
    ASSERT_EQ(cds->rows, 1);
    EXPECT_EQ(cds->at(1, 1).text(), "No Categories have been set up yet");
    // The placeholder row has an empty last column, whereas a real row repeats its path there.
    EXPECT_EQ(cds->at(1, 4).text(), "");
}

// A number once given out is not used again, even when its record is marked as deleted.
TEST(SystemCategories, NewNumbersFollowTheHighestEverUsed) {
    TestSession t;
    addCategories(t.session, {{40, "Food"}, {41, "TRANSFER"}});
    auto& codes = t.session.tables.table("catcodes");
    codes.go(2);
    // The marked record is no longer found as TRANSFER, so a new one is made, yet its 41 still
    // counts as the highest number and the new ones are 42 and 43.
    codes.deleteRecord(); // the highest number belongs to a marked record

    const auto made = mkCatXFRrecs(t.session);

    EXPECT_EQ(made.xfercatno, Decimal::fromInt(42));
    EXPECT_EQ(made.xfrbrokno, Decimal::fromInt(43));
    EXPECT_EQ(t.session.vars.number("xfercatno"), Decimal::fromInt(42));
    EXPECT_EQ(t.session.vars.number("xfrbrokno"), Decimal::fromInt(43));
    codes.setOrder("catno");
    ASSERT_TRUE(codes.seek(tablestore::FieldValue(Decimal::fromInt(42))));
    EXPECT_EQ(codes.trimmed("catcd"), "TRANSFER");
    EXPECT_EQ(codes.trimmed("catde"), "Transfers between accounts");
    EXPECT_TRUE(codes.logical("active"));
    ASSERT_TRUE(codes.seek(tablestore::FieldValue(Decimal::fromInt(43))));
    EXPECT_EQ(codes.trimmed("catde"), "BROKEN XFR");
    auto& tree = t.session.tables.table("catstru");
    tree.setOrder("catno");
    ASSERT_TRUE(tree.seek(tablestore::FieldValue(Decimal::fromInt(43))));
    // The new categories also get structure records, with parent 0, so they stand at the top
    // level.
    EXPECT_EQ(tree.number("dadno"), Decimal());

    // A second run finds them; UNCODED comes next.
    const std::uint32_t records = codes.recCount();
    // The same numbers and an unchanged record count show that existing system categories are
    // reused and not added twice.
    EXPECT_EQ(mkCatXFRrecs(t.session).xfrbrokno, Decimal::fromInt(43));
    EXPECT_EQ(codes.recCount(), records);
    EXPECT_EQ(mkUNCODED(t.session), Decimal::fromInt(44));
    codes.setOrder("catno");
    ASSERT_TRUE(codes.seek(tablestore::FieldValue(Decimal::fromInt(44))));
    EXPECT_EQ(codes.trimmed("catcd"), "UNCODED");
    EXPECT_EQ(codes.trimmed("catde"), "Uncoded Transactions");
    EXPECT_EQ(mkUNCODED(t.session), Decimal::fromInt(44));
    // Two calls of `mkUNCODED` have added one record between them.
    EXPECT_EQ(codes.recCount(), records + 1);
}

// TRANSFERS merely begins with the wanted code and transfer differs in case, so neither is taken.
// A new category gets 4, one above the highest number, while BROKEN XFR matches exactly and keeps
// 3.
TEST(SystemCategories, CodesAreMatchedWholeAndAsWritten) {
    TestSession t;
    addCategories(t.session, {{1, "TRANSFERS"}, {2, "transfer"}, {3, "BROKEN XFR"}});
    const auto made = mkCatXFRrecs(t.session);
    EXPECT_EQ(made.xfercatno, Decimal::fromInt(4));
    EXPECT_EQ(made.xfrbrokno, Decimal::fromInt(3));
}

// The readable text comes first and the one-letter code second, both in the returned rows and in
// the array's columns.
TEST(TransactionTypes, DebitAndCredit) {
    TestSession t;
    const auto rows = fillTTYP(t.session);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text, "Debit");
    EXPECT_EQ(rows[0].code, "D");
    EXPECT_EQ(rows[1].text, "Credit");
    EXPECT_EQ(rows[1].code, "C");
    // The same rows in the session's array, as lists bound to it read them.
    const auto& ttyp = t.session.vars.get("ttyp").array();
    ASSERT_TRUE(ttyp);
    ASSERT_EQ(ttyp->rows, 2);
    ASSERT_EQ(ttyp->cols, 2);
    EXPECT_EQ(ttyp->at(1, 1).text(), "Debit");
    EXPECT_EQ(ttyp->at(1, 2).text(), "D");
    EXPECT_EQ(ttyp->at(2, 1).text(), "Credit");
    EXPECT_EQ(ttyp->at(2, 2).text(), "C");
}

} // namespace
} // namespace cofferly::finance
