// Tables of the data folder (`fipath`): one set of account data.
//
// Width choices where the tables' description gives only a kind or an entry
// length: key numbers (accounts, statements, users, groups, categories) are
// n(6), transaction numbers n(10) because every transaction takes one;
// amounts are n(12,2); text fields are at least the entry length the forms
// allow. Compound keys join numbers as STR() writes them (10 characters).

#include "foundation/TableDefinitionBuilders.h"

namespace cofferly {

using namespace dict;

std::vector<TableDefinition> dataFolderTables() {
    constexpr TableFolder F = TableFolder::Data;
    std::vector<TableDefinition> t;

    // banks: entry lengths 40 (name), 20 (account number), 6 (sort code),
    // 30 (address lines), 8 (post code), 15 (phone); acctype holds "SAVINGS"
    // and is 10 wide like the overview's copy.
    t.push_back(Table("banks", F,
                      {N("bankno", 6),     C("bank_desc", 40),     C("accountno", 20),
                       C("sortcode", 6),   C("acctype", 10),       C("address1", 30),
                       C("address2", 30),  C("address3", 30),      C("postcode", 8),
                       C("phone", 15),     C("moneycode", 3),      N("ovrdrftlmt", 12, 2),
                       N("laststatno", 6), N("zrostatbal", 12, 2), N("statdays", 3),
                       N("payday", 2),     N("days2clear", 2),     L("active"),
                       L("mainbank"),      N("usercd", 6),         D("keepsafedt"),
                       L("usestatref")},
                      {TagOn("bankno"), TagOn("bank_desc")}));

    // bankstat: statref holds a statement number or a month name (at most 14
    // characters, as the month table holds them), a blank and a four-digit
    // year: 20.
    t.push_back(Table("bankstat", F,
                      {N("bankno", 6), N("statno", 6), N("openingbal", 12, 2), L("complete"),
                       D("statdt"), C("statref", 20)},
                      {Tag("BxSno", "STR(bankno)+STR(statno)"),
                       TagDesc("laststatno", "STR(bankno)+STR(statno)")}));

    // trans: cheque numbers and lodgement references are 10-character texts;
    // the BxSno key is only known to begin with the account and statement.
    {
        TableDefinition d =
            Table("trans", F,
                  {N("transno", 10), N("bankno", 6), N("statno", 6), C("cheqno", 10), D("cheqdt"),
                   D("effdt"), N("amount", 12, 2), C("xtype", 1), C("lodgno", 10)},
                  {Tag("BxSno", "STR(bankno)+STR(statno)"), Tag("bxCno", "STR(bankno)+cheqno"),
                   TagOn("cheqdt")});
        d.keyPrefixTags = {"BxSno"};
        t.push_back(std::move(d));
    }

    // expelts: accounting group codes are 10 wide (as in accgrps). `amount`
    // is the part of the transaction's amount on that category, so that a
    // transaction split over several categories sums exactly; tables
    // written without it are still valid (one line per transaction).
    {
        TableDefinition d = Table("expelts", F,
                                  {N("transno", 10), N("bankno", 6), N("catno", 6),
                                   C("accgrpcd", 10), N("amount", 12, 2)},
                                  {Tag("TRxELT", "STR(transno)"), Tag("bankxcheq", "STR(bankno)")});
        d.keyPrefixTags = {"TRxELT", "bankxcheq"};
        d.optionalFields = {"amount"};
        t.push_back(std::move(d));
    }

    // storders: read in record order, no tag. payments up to 3 digits,
    // payincrem a one- or two-digit code.
    t.push_back(Table("storders", F,
                      {N("bankno", 6), N("TFRbankno", 6), C("SOmoneycd", 3), C("FOmoneycd", 3),
                       D("firstdate"), N("payments", 3), N("payincrem", 2), L("repeating"),
                       L("suspended")}));

    // currency: names 20 (as the overview's currency list shows them) and 40.
    t.push_back(Table("currency", F, {C("moneycode", 3), C("moneyname", 20), C("moneyfname", 40)},
                      {TagOn("moneycode")}));

    // wsecfile: user names 25 wide, as the overview's owner column.
    t.push_back(Table("wsecfile", F, {N("usercd", 6), C("username", 25), N("purgedays", 4)},
                      {TagOn("usercd"), TagOn("username")}));

    t.push_back(Table("wsecuser", F,
                      {N("bankno", 6), N("usercd", 6), L("readflag"), L("writeflag"),
                       L("transfers"), L("override")},
                      {Tag("BxUCD", "STR(bankno)+STR(usercd)")}));

    t.push_back(Table("bankgrps", F, {N("bankgrpno", 6), C("bankgrpde", 30), N("usercd", 6)}));

    t.push_back(Table("mybkgrps", F, {N("bankgrpno", 6), N("bankno", 6)},
                      {Tag("BGxBNO", "STR(bankgrpno)+STR(bankno)")}));

    // catcodes: codes 32 wide, as the category lookup copies them; dadcd is
    // the parent's code that reserved categories are added with.
    {
        TableDefinition d = Table("catcodes", F,
                                  {N("catno", 6), C("catcd", 32), C("catde", 40), L("active"),
                                   L("maincd"), C("dadcd", 32)},
                                  {TagOn("catno"), TagOn("catcd")});
        d.optionalFields = {"dadcd"};
        t.push_back(std::move(d));
    }

    t.push_back(Table("catstru", F, {N("catno", 6), N("dadno", 6)}, {TagOn("catno")}));

    // predicts: created by this system when missing, exactly as listed.
    t.push_back(Table("predicts", F, {C("predictcd", 10), M("predictde"), L("usepredict")},
                      {TagOn("predictcd")}));

    return t;
}

} // namespace cofferly
