// Work tables: temporary tables held in memory for the length of a task.
// Widths are the ones the procedures that make them give; where a list only
// names the columns (wfbunames, wfScrImgs) the names and widths are ours and
// say so below.

#include "foundation/TableDefinitionBuilders.h"

namespace cofferly {

using namespace dict;

std::vector<TableDefinition> workTables() {
    constexpr TableFolder F = TableFolder::Work;
    std::vector<TableDefinition> t;

    // Month names in the user's language, month ends of the current year.
    t.push_back(Table("wfMonths", F, {N("monthno", 2), C("monthname", 14), D("medate")},
                      {TagOn("monthno"), TagOn("monthname")}));

    // The home screen's account lines.
    t.push_back(Table("wfAccounts", F,
                      {N("bankno", 3),         L("active"),          C("activemsg", 16),
                       C("bank_desc", 20),     C("accountno", 20),   C("acctype", 10),
                       C("address", 60),       C("ownername", 25),   N("ovrdrftlmt", 12, 2),
                       N("curbalance", 10, 2), C("moneycode1", 3),   N("balance1", 10, 2),
                       N("balance2", 10, 2),   N("balance3", 10, 2), N("balance4", 10, 2),
                       N("negBalance", 10, 2), D("negdate"),         N("balanceF", 10, 2),
                       C("moneycodeF", 3),     N("recnum", 6)},
                      {Tag("MCDxDESC", "moneycode1+bank_desc")}));

    // One row per currency among the listed accounts.
    t.push_back(Table("wfMCDS", F, {C("moneycode", 3), C("moneyname", 20)}, {TagOn("moneycode")}));

    // Day totals of one balance calculation, by statement and date.
    t.push_back(Table("wfdailyBal", F, {N("statno", 6), D("bankdate"), N("dayTotal", 12, 2)},
                      {Tag("STNOxDT", "STR(statno)+DTOS(bankdate)")}));

    // The category lookup with its path texts.
    t.push_back(Table("catlookup", F,
                      {N("tlacatno", 4), C("tlacatcd", 32), N("dadno", 4), N("catno", 4),
                       C("catcd", 32), C("catstrfull", 192), C("catstring", 192),
                       C("catstring8", 192), C("catcolumn8", 33), C("catcol4213", 66),
                       N("recnum", 6), N("seq", 4), C("flag416", 1), C("inorex", 1), L("active")},
                      {TagOn("catno"), TagOn("tlacatno"), TagOn("catstring"), TagOn("catstrfull"),
                       TagOn("seq")}));

    // Accounting periods: year as four characters, month as two.
    t.push_back(Table(
        "accperds", F,
        {N("acc_ccyy", 4), N("accmonth", 2), C("perddesc", 25), D("startdate"), D("enddate")},
        {Tag("ccyyxmm", "STR(acc_ccyy,4)+STR(accmonth,2)"), TagOn("startdate"), TagOn("enddate")}));

    // Captions of translated controls as first designed.
    t.push_back(Table("wfCaptions", F,
                      {C("foname", 8), C("dadname", 40), C("labelname", 15), M("oecaption"),
                       L("gotcaption"), L("canvary")},
                      {Tag("fonaxlblna", "UPPER(foname+dadname+labelname)")}));

    // The one-row table that a help text is printed from.
    t.push_back(Table("printtop", F, {M("mesage")}));

    // Transactions that a statement undo moves: record number and statement.
    t.push_back(Table("tobemoved", F, {N("recnum", 7), N("statno", 6)}));

    // The classic screen's buttons: name 20, caption 40, short caption 40;
    // the column names are ours.
    t.push_back(Table("wfbunames", F, {C("buname", 20), C("caption", 40), C("shortcap", 40)},
                      {Tag("buname", "UPPER(buname)")}));

    // Pictures of the tree-view screen: folder and file name; the names and
    // widths are ours.
    t.push_back(Table("wfScrImgs", F, {C("folder", 200), C("filename", 100)}));

    // The calendar's month table: a row of weekday initials and seven week
    // rows, seven columns (Sunday to Saturday) of five groups.
    {
        std::vector<FieldDef> f;
        for (int i = 1; i <= 7; ++i)
            f.push_back(C("daynum" + std::to_string(i), 2));
        for (int i = 1; i <= 7; ++i)
            f.push_back(C("overlay" + std::to_string(i), 1));
        for (const char* group : {"overcolor", "daycolor", "backcolor"})
            for (int i = 1; i <= 7; ++i)
                f.push_back(I(group + std::to_string(i)));
        t.push_back(Table("monthcursor", F, std::move(f)));
    }

    // Made by the calling module with fields of its own; these are the
    // fields the shared procedures need of them.
    t.push_back(Table("wflocklist", F, {N("recnum", 10)}));
    t.push_back(Table("wfSODD", F, {D("sodate")}));

    return t;
}

} // namespace cofferly
