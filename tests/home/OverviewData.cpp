/*
 * Fills a small set of bank tables that tests then read through the session. Constructing the
 * object creates seven tables in the data folder and opens them; the other methods append one
 * record at a time through table(), which fetches an open table by name. Records are linked by
 * plain numbers such as bankno and bankgrpno, and nothing here checks that the other side exists,
 * so a test must pass matching values.
 */
#include "OverviewData.h"

#include "foundation/TableDictionary.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cofferly::testing {

using tablestore::FieldValue;

Decimal dec(const std::string& text) {
    auto d = Decimal::parse(text);
    if (!d) {
        // ADD_FAILURE only records the failure and lets the code run on; with no Decimal to
        // return, the process has to stop here.
        ADD_FAILURE() << "bad amount literal " << text;
        std::abort();
    }
    return *d;
}

OverviewData::OverviewData(TestSession& t) : m_t(t) {
    auto& settings = t.session.tables.settings;
    // createTable takes a pointer to these settings, so they are filled in before the loop.
    settings.deletedHidden = true;
    settings.nearSearch = true;
    settings.exactCompare = false;
    for (const char* name :
         {"banks", "bankstat", "trans", "currency", "wsecuser", "bankgrps", "mybkgrps"}) {
        // The result of createTable is dropped at once, and the table is then opened through the
        // session under its bare name. The name is joined to the folder text as it stands, with no
        // separator added.
        TableDictionary::standard().createTable(t.dataFolder(), name, &settings).reset();
        t.session.tables.open(t.dataFolder() + name, name);
    }
}

tablestore::Table& OverviewData::table(const std::string& name) {
    return m_t.session.tables.table(name);
}

std::uint32_t OverviewData::bank(const BankSpec& s) {
    auto& banks = table("banks");
    banks.appendFrom({{"bankno", Decimal::fromInt(s.bankno)},
                      {"bank_desc", s.desc},
                      {"accountno", s.accountno},
                      {"acctype", s.acctype},
                      {"moneycode", s.moneycode},
                      {"ovrdrftlmt", dec(s.ovrdrftlmt)},
                      {"active", s.active},
                      {"usercd", Decimal::fromInt(s.usercd)},
                      {"keepsafedt", s.keepsafedt}});
    // Read straight after the append, while the new record is still the current one.
    return banks.recNo();
}

void OverviewData::statement(int bankno, int statno, const std::string& opening, bool complete,
                             Date statdt) {
    table("bankstat")
        .appendFrom({{"bankno", Decimal::fromInt(bankno)},
                     {"statno", Decimal::fromInt(statno)},
                     {"openingbal", dec(opening)},
                     {"complete", complete},
                     {"statdt", statdt},
                     {"statref", std::to_string(statno)}});
}

void OverviewData::trans(int bankno, int statno, Date effdt, char xtype,
                         const std::string& amount) {
    // The counter is raised before use, so the first transno is 1. One date fills both cheqdt and
    // effdt.
    table("trans").appendFrom({{"transno", Decimal::fromInt(++m_transno)},
                               {"bankno", Decimal::fromInt(bankno)},
                               {"statno", Decimal::fromInt(statno)},
                               {"cheqdt", effdt},
                               {"effdt", effdt},
                               {"amount", dec(amount)},
                               {"xtype", std::string(1, xtype)}});
}

void OverviewData::currency(const std::string& code, const std::string& name) {
    table("currency").appendFrom({{"moneycode", code}, {"moneyname", name}, {"moneyfname", name}});
}

void OverviewData::right(int bankno, int usercd, bool read, bool write, bool transfer,
                         bool override) {
    table("wsecuser")
        .appendFrom({{"bankno", Decimal::fromInt(bankno)},
                     {"usercd", Decimal::fromInt(usercd)},
                     {"readflag", read},
                     {"writeflag", write},
                     {"transfers", transfer},
                     {"override", override}});
}

void OverviewData::group(int bankgrpno, const std::string& desc, int usercd) {
    table("bankgrps")
        .appendFrom({{"bankgrpno", Decimal::fromInt(bankgrpno)},
                     {"bankgrpde", desc},
                     {"usercd", Decimal::fromInt(usercd)}});
}

void OverviewData::member(int bankgrpno, int bankno) {
    table("mybkgrps")
        .appendFrom(
            {{"bankgrpno", Decimal::fromInt(bankgrpno)}, {"bankno", Decimal::fromInt(bankno)}});
}

void OverviewData::selectBank(int bankno) {
    auto& banks = table("banks");
    // The order is set first so that the seek matches on bankno, and it stays set on the shared
    // table afterwards. On a miss ASSERT_TRUE leaves only this method; the calling test runs on.
    banks.setOrder("bankno");
    ASSERT_TRUE(banks.seek(FieldValue(Decimal::fromInt(bankno)))) << "no account " << bankno;
}

} // namespace cofferly::testing
