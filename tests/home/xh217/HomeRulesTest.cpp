// The home screen's account rules without the screen: the write right of
// its account actions and the list menu's entries.

#include "OverviewData.h"

#include "home/xh217/HomeRules.h"
#include "tablestore/Table.h"

#include <gtest/gtest.h>

namespace cofferly::testing {
namespace {

// Two table-driven tests check the account rules of the home screen without putting the screen up.
// The first builds a fresh session and data folder for each RightCase, writes account 7 and
// perhaps a rights record for user 1, makes that account current and asks for the write right. It
// also checks that the question leaves the current record and the selected table alone. The second
// passes plain flags to the menu rule and reads back the texts, separators and enabled states.
struct RightCase {
    const char* name;
    bool pwon;
    int owner;        // banks.usercd
    int rightsRecord; // 0 none, 1 read+write, 2 read only, 3 no read
    home::WriteRight expected;
};

TEST(HomeRules, WriteRightOfTheCurrentAccount) {
    using home::WriteRight;
    const RightCase cases[] = {
        {"protection off", false, 0, 3, WriteRight::Write},
        {"owner", true, 1, 3, WriteRight::Write},
        {"no rights record", true, 0, 0, WriteRight::Write},
        {"read and write", true, 0, 1, WriteRight::Write},
        {"read only", true, 0, 2, WriteRight::ReadOnly},
        {"no read right", true, 0, 3, WriteRight::NoAccess},
    };
    for (const RightCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        OverviewData data(t);
        BankSpec s;
        s.bankno = 7;
        s.usercd = c.owner;
        data.bank(s);
        s.bankno = 8;
        const std::uint32_t other = data.bank(s);
        // With 0 no rights record is written. Record 2, for example, becomes read true and write
        // false, which must come out as ReadOnly.
        if (c.rightsRecord != 0)
            data.right(7, 1, c.rightsRecord != 3, c.rightsRecord == 1, false, false);
        t.session.vars.set("pwon", Value(c.pwon));
        t.session.vars.set("dbusercd", Value(1));
        data.selectBank(7);
        const std::uint32_t recno = data.table("banks").recNo();
        EXPECT_EQ(home::accountWriteRight(t.session), c.expected);
        // The rule may look things up, but it has to leave banks selected and on the record of
        // account 7.
        EXPECT_EQ(data.table("banks").recNo(), recno);
        EXPECT_NE(recno, other);
        EXPECT_EQ(t.session.tables.selected(), &data.table("banks"));
    }
}

TEST(HomeRules, ListMenuEntries) {
    struct Case {
        bool account, active, isMain;
        std::array<bool, 3> enabled; // entries 1, 3, 5
        const char* last;
    };
    const Case cases[] = {
        {false, false, false, {false, false, false}, "Set as InActive"},
        {true, true, false, {true, true, true}, "Set as InActive"},
        {true, true, true, {true, false, true}, "Set as InActive"},
        {true, false, false, {true, true, true}, "Set as ACTIVE"},
    };
    for (const Case& c : cases) {
        const auto e = home::listMenuEntries(c.account, c.active, c.isMain);
        ASSERT_EQ(e.size(), 5u);
        EXPECT_EQ(e[0].text, "Edit this item");
        EXPECT_TRUE(e[1].separator);
        EXPECT_EQ(e[2].text, "Set as Main Account");
        EXPECT_TRUE(e[3].separator);
        EXPECT_EQ(e[4].text, c.last);
        // The flags cover indices 0, 2 and 4, as 1 and 3 are separators. The main account has just
        // its middle entry disabled.
        EXPECT_EQ(!e[0].disabled, c.enabled[0]);
        EXPECT_EQ(!e[2].disabled, c.enabled[1]);
        EXPECT_EQ(!e[4].disabled, c.enabled[2]);
    }
}

} // namespace
} // namespace cofferly::testing
