// The module's box texts: the start-up folder's message in the language the
// user prefers, the built-in English without one, "%n" filled in.
#include "LedgerData.h"

#include "bs421/Texts.h"
#include "foundation/TableDictionary.h"
#include "tablestore/Table.h"

namespace cofferly::testing {
namespace {

TEST_F(LedgerTest, TextsComeFromTheMessageTableInThePreferredLanguage) {
    EXPECT_EQ(bs421::say(t.session, bs421::kSplitSum, {"1.00", "2.00"}),
              "The category amounts add up to 1.00, not to the amount of the transaction, "
              "2.00.\n\nNothing was saved.");
    TableDictionary::standard()
        .createTable(t.startupFolder(), "messages", &t.session.tables.settings)
        .reset();
    auto& m = t.session.tables.open(t.startupFolder() + "messages", "messages");
    m.appendFrom({{"callcode", std::string("BS421S0107")},
                  {"mesage", std::string("Lines %1, amount %2")},
                  {"omesage", std::string("Teile %1, Betrag %2")}});
    m.appendFrom({{"callcode", std::string("BS421S0124")},
                  {"mesage", std::string("Warning")},
                  {"omesage", std::string("Warnung")}});
    t.session.tables.close("messages");
    EXPECT_EQ(bs421::say(t.session, bs421::kSplitSum, {"1.00", "2.00"}), "Lines 1.00, amount 2.00");
    t.session.vars.set("pa_altlang", Value(true));
    t.dialogs.expect("Teile 1.00, Betrag 2.00", 32, "Warnung");
    bs421::tell(t.session, bs421::kSplitSum, {"1.00", "2.00"});
    t.dialogs.verifyDone();
    // A message without its other-language text, and one not in the table.
    EXPECT_EQ(bs421::say(t.session, bs421::kNoDate), "Enter the date of the transaction");
}

} // namespace
} // namespace cofferly::testing
