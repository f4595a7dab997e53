// The blank transaction variables of a transaction being entered.

#include "FinanceTables.h"

#include "finance/TransactionVars.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::finance {
namespace {

using testing::TestSession;

// Variables are made from the fields of two open tables, trans and expelts, so both must be in the
// session before setpubvars runs. The blank value follows from the type and width of the field.
TEST(SetPubVars, BlankVariablesForEveryTransactionField) {
    TestSession t;
    testing::addTable(t.session, "trans");
    using tablestore::FieldType;
    // Built by hand so that it holds a memo field and also names that trans already has.
    t.session.tables.add(tablestore::createCursor("expelts",
                                                  {{"TRANSNO", FieldType::Numeric, 10, 0},
                                                   {"CATNO", FieldType::Numeric, 6, 0},
                                                   {"AMOUNT", FieldType::Numeric, 12, 2},
                                                   {"ACCGRPCD", FieldType::Character, 10, 0},
                                                   {"NOTES", FieldType::Memo, 4, 0}},
                                                  {}, &t.session.tables.settings));

    // Counted before catno is set, so that catno is one of the twelve new variables.
    const std::size_t before = t.session.vars.size();
    // A leftover value of another type must be replaced by a numeric zero.
    t.session.vars.set("catno", Value("not blank"));

    setpubvars(t.session);

    const Variables& vars = t.session.vars;
    EXPECT_FALSE(vars.has("lodgno"));
    EXPECT_FALSE(vars.logical("chgs"));
    // A character field gives blanks to its full width, while a memo gives an empty text.
    EXPECT_EQ(vars.text("cheqno"), std::string(10, ' '));
    EXPECT_EQ(vars.text("accgrpcd"), std::string(10, ' '));
    EXPECT_EQ(vars.text("notes"), "");
    EXPECT_TRUE(vars.date("cheqdt").isEmpty());
    EXPECT_TRUE(vars.number("amount").isZero());
    EXPECT_TRUE(vars.number("catno").isZero());
    EXPECT_EQ(vars.text("xtype"), " ");
    // chgs, the eight fields of trans but LODGNO, and CATNO, ACCGRPCD, NOTES.
    EXPECT_EQ(vars.size(), before + 12u);
}

} // namespace
} // namespace cofferly::finance
