#include "../forms/FormTestKit.h"

#include "runtime/help/UserGuide.h"

using namespace cofferly;
using namespace cofferly::runtime;
using namespace cofferly::testing;

namespace {

class UserGuideTest : public ::testing::Test {
protected:
    void SetUp() override {
        makeTable(t, "uglinks",
                  {{{"callcode", txt("UG403S0201")},
                    {"ugremurl", txt("bankaccount.htm#days")},
                    {"uglocurl", txt("local/bankaccount.htm")}},
                   {{"callcode", txt("UG403S0202")}, {"ugremurl", txt("")},
                    {"uglocurl", txt("x.htm")}}});
        t.session.vars.set("ugrempath", std::string("https://guide.example/ug4"));
        t.session.vars.set("uglocpath", std::string("/opt/cofferly/guide/"));
    }
    TestSession t;
};

TEST(UgCode, FirstTwoLettersReplaced) {
    EXPECT_EQ(ugCode("BS403S0201"), "UG403S0201");
    EXPECT_EQ(ugCode("BS100S0403"), "UG100S0403");
}

TEST_F(UserGuideTest, OpensExactlyBasePlusPageAddress) {
    showUGpage(t.session, "UG403S0201", "R");
    showUGpage(t.session, "UG403S0201", "L");
    showUGpage(t.session, "UG403S0201", "x");
    EXPECT_EQ(t.browser.opened,
              (std::vector<std::string>{"https://guide.example/ug4bankaccount.htm#days",
                                        "/opt/cofferly/guide/local/bankaccount.htm",
                                        "/opt/cofferly/guide/local/bankaccount.htm"}));
    EXPECT_EQ(t.session.vars.text("callcode"), "UG403S0201");
    EXPECT_FALSE(t.session.tables.isOpen("uglinks"));
}

TEST_F(UserGuideTest, MissingRowIsReportedAndNothingOpens) {
    t.session.vars.set("supportcontact", std::string("help@wendleworks.example"));
    t.dialogs.expect("Cannot show Web Page\n\n"
                     "ERROR reference: URL record not found in UGLINKS for UG999S0101\n"
                     "Please report this error to help@wendleworks.example quoting the error "
                     "reference",
                     platform::style::kQuestion, "Warning");
    showUGpage(t.session, "UG999S0101", "R");
    EXPECT_TRUE(t.browser.opened.empty());
    EXPECT_EQ(t.session.vars.text("callcode"), "UG999S0101");
}

TEST_F(UserGuideTest, EmptyOnlineAddressForAUserOpensTheBaseAddress) {
    showUGpage(t.session, "UG403S0202", "R");
    EXPECT_EQ(t.browser.opened, (std::vector<std::string>{"https://guide.example/ug4"}));
}

} // namespace
