// Tables of the start-up folder (`stpath`): settings, texts, window
// positions and the program tree.
//
// Width choices: folders and addresses c(200); form and screen names c(8)
// (screen names have at most eight characters, "MENUSIZE" included); user
// and profile names c(25); font names c(40); codes of messages and
// user-guide pages c(10); window coordinates n(6) (a left edge may be
// negative on a second monitor); font sizes n(3); language and picture
// numbers n(3) and n(4). Help and message texts are memos: they run to
// several paragraphs.

#include "foundation/TableDefinitionBuilders.h"

namespace cofferly {

using namespace dict;

namespace {

// The settings that parametr holds and every profile of userpref copies.
std::vector<FieldDef> sharedSettingFields() {
    return {C("datefmt", 10), L("pa_altlang"),   L("showflag"),  L("helper"),     L("wendleguy"),
            L("invoicmode"),  L("usetags"),      L("uselodges"), L("usesubcats"), L("usautosodd"),
            L("easyadd"),     L("useclassic"),   L("usebnkdt"),  L("showcurr"),   L("shoprgnams"),
            L("devmode"),     L("windowshad"),   L("clickout"),  L("chgfont"),    C("userfont", 40),
            L("userfontbo"),  N("userfontsz", 3)};
}

} // namespace

std::vector<TableDefinition> startupFolderTables() {
    constexpr TableFolder F = TableFolder::Startup;
    std::vector<TableDefinition> t;

    // syspaths: one record. Other modules may add fields (dktpath,
    // autodrive); the launcher copies whatever fields the record has.
    // puconvaddr is the currency converter's scheme and host, a setting of
    // this system's own that older tables lack.
    {
        TableDefinition d =
            Table("syspaths", F,
                  {C("fipath", 200), N("startdbno", 4), C("ugrempath", 200), C("uglocpath", 200),
                   C("prglogpath", 200), C("puconvaddr", 200)});
        d.optionalFields = {"puconvaddr"};
        t.push_back(std::move(d));
    }

    // dblist: lastusedti is "HH:MM".
    t.push_back(Table("dblist", F,
                      {N("dbno", 4), C("cdrvletter", 1), C("folderpath", 200), C("trypath", 200),
                       D("lastuseddt"), C("lastusedti", 5), L("nowopen")},
                      {TagOn("dbno")}));

    // mydisks: drive types are 1 to 6; serial numbers eight hex digits.
    t.push_back(Table("mydisks", F,
                      {C("mydiskname", 30), C("drvletter", 1), N("devicetype", 1),
                       C("vserialno", 8), C("trypath", 200)}));

    // parametr: one record; sysissue holds edition codes such as "CY".
    {
        std::vector<FieldDef> f = sharedSettingFields();
        f.push_back(L("uskeepsafe"));
        f.push_back(L("bkoverride"));
        f.push_back(C("sysissue", 10));
        f.push_back(C("userguid", 1));
        t.push_back(Table("parametr", F, std::move(f)));
    }

    // userpref: one record per profile; screnimage is a full path (or one
    // beginning "<LOCALAPPDATA>") and is missing in older tables.
    {
        std::vector<FieldDef> f = {N("usercd", 6),   C("username", 25),    C("userword", 20),
                                   L("lastlogin"),   C("screnimage", 200), L("uskeepsafe"),
                                   C("userguid", 1), L("nagger")};
        for (FieldDef& s : sharedSettingFields())
            f.push_back(std::move(s));
        TableDefinition d = Table("userpref", F, std::move(f), {TagOn("usercd")});
        d.optionalFields = {"screnimage"};
        t.push_back(std::move(d));
    }

    t.push_back(Table("formposn", F,
                      {N("usercd", 6), C("formname", 8), N("t", 6), N("l", 6), N("w", 6), N("h", 6),
                       L("balloons"), L("usepredict"), C("userfont", 40), N("userfontsz", 3),
                       L("userfontbo")},
                      {Tag("UCDxFNM", "STR(usercd)+formname")}));

    // captions: the key parts are 8, 40 and 15 wide; captions up to 100.
    t.push_back(Table("captions", F,
                      {C("formcd", 8), C("dadname", 40), C("labelname", 15), C("ecaption", 100),
                       C("ocaption", 100), L("canvary"), N("altlangno", 3)},
                      {Tag("fcdxlna", "formcd+dadname+labelname")}));

    t.push_back(Table("language", F,
                      {N("altlangno", 3), C("olangname", 30), N("oflagno", 4), N("eflagno", 4),
                       C("progvertxt", 30), C("pendingmsg", 100)},
                      {TagOn("altlangno")}));

    // flags: the picture file's bytes, kept unconverted.
    t.push_back(Table("flags", F, {N("flagno", 4), MBinary("flagstrpic")}, {TagOn("flagno")}));

    t.push_back(
        Table("messages", F,
              {C("callcode", 10), M("mesage"), M("omesage"), N("altlangno", 3), C("descript", 60)},
              {TagOn("callcode")}));

    t.push_back(
        Table("uglinks", F,
              {C("callcode", 10), C("ugremurl", 200), C("uglocurl", 200), C("descript", 60)},
              {TagOn("callcode")}));

    t.push_back(Table("balloons", F, {C("formname", 8), L("showthem")}, {TagOn("formname")}));

    // formlist: created by this system when missing, exactly as listed.
    t.push_back(Table("formlist", F, {C("formname", 8), L("chgshowing")}, {TagOn("formname")}));

    // nodefile: the full structure that the program tree and the data-driven
    // menu read (node texts 60 wide).
    t.push_back(Table("nodefile", F,
                      {C("key", 4), C("parent", 4), C("etext", 60), C("otext", 60),
                       C("progname", 8), L("favourite"), L("showprognm"), C("padname", 12)},
                      {TagOn("key"), TagOn("padname"), TagOn("progname")}));

    // errfile: texts cut to 100 characters; errtime "HH:MM:SS"; progname
    // holds a program or screen name or a module file ("BS421.exe");
    // procedure names such as "xh217s01.cmdedit.click" need 60.
    t.push_back(Table("errfile", F,
                      {C("progname", 20), N("errnum", 6), C("ermesage", 100), N("linenumb", 6),
                       C("progcode", 100), C("progproc", 60), D("errdate"), C("errtime", 8)}));

    return t;
}

std::vector<TableDefinition> callerSuppliedTables() {
    constexpr TableFolder F = TableFolder::CallerSupplied;
    std::vector<TableDefinition> t;

    // Opened by other modules for the shared procedures; only the fields the
    // procedures use. The tax-year field of catsxags is named like that of
    // accgrps.
    t.push_back(Table("accgrps", F, {C("accgrpcd", 10), N("taxyrno", 4)}, {TagOn("accgrpcd")}));
    t.push_back(Table("catsxags", F, {C("accgrpcd", 10), N("taxyrno", 4), N("catno", 6)},
                      {Tag("TYRxCATNO", "STR(taxyrno)+STR(catno)")}));
    t.push_back(Table("translog", F, {T("viewdtti")}));

    // errlog, in the folder `comonpath`: ercode cut to 200 characters, xtime
    // "HH:MM:SS".
    t.push_back(Table("errlog", F,
                      {C("erprog", 20), C("snippet", 100), C("ercode", 200), C("ermess", 200),
                       C("statmsg", 100), N("errorno", 6), N("erline", 6), N("usercode", 6),
                       D("xdate"), C("xtime", 8)}));

    // monthend, in the folder `venuspath`: the last day of each accounting
    // month of a year.
    t.push_back(Table("monthend", F,
                      {N("acc_ccyy", 4), D("jan"), D("feb"), D("mar"), D("apr"), D("may"), D("jun"),
                       D("jul"), D("aug"), D("sep"), D("oct"), D("nov"), D("dec")},
                      {TagOn("acc_ccyy")}));
    return t;
}

} // namespace cofferly
