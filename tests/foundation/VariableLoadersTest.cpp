/*
 * Checks how loadFromRecord carries the current record of a table into the session variables. Each
 * test starts a fresh session, builds a table positioned on its record, loads it and reads the
 * variables back. The LoadSource decides which fields count and which variables they reach, and a
 * DateSettings, when given, takes over the date format in the same call. Loads into one session
 * build on each other, so a profile is loaded after the system settings it overrides.
 */
#include "foundation/VariableLoaders.h"
#include "foundation/TableDictionary.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace cofferly {
namespace {

using tablestore::FieldValue;
using Row = std::vector<std::pair<std::string, FieldValue>>;

// Uses the dictionary's full structure for the named table, so a row needs to list only the fields
// a test cares about. The final goTop puts the table on the appended record, which is the one the
// loader reads. The caller owns the table and must keep it until the load is done.
std::unique_ptr<tablestore::Table> recordOf(std::string_view table, const Row& values) {
    auto t = TableDictionary::standard().createCursor(table);
    t->appendFrom(values);
    t->goTop();
    return t;
}

Decimal n(std::int64_t v) {
    return Decimal::fromInt(v);
}

TEST(VariableLoaders, ParametrSetsEverySystemSetting) {
    Variables vars = Variables::forSession("/p/");
    DateSettings dates;
    // Every value here differs from what the variable holds in a new session, for example "L"
    // against a starting "R", so a field the loader skips shows up as a failure. The text fields
    // carry stray spaces to show that they are trimmed.
    auto t = recordOf("parametr", {{"datefmt", std::string("AMERICAN  ")},
                                   {"pa_altlang", true},
                                   {"showflag", true},
                                   {"useclassic", true},
                                   {"usautosodd", true},
                                   {"shoprgnams", true},
                                   {"windowshad", true},
                                   {"clickout", true},
                                   {"uskeepsafe", true},
                                   {"chgfont", true},
                                   {"userfont", std::string("  Arial ")},
                                   {"userfontbo", true},
                                   {"userfontsz", n(10)},
                                   {"userguid", std::string("L")},
                                   {"wendleguy", true},
                                   {"helper", true},
                                   {"devmode", true},
                                   {"bkoverride", true},
                                   {"sysissue", std::string(" CY ")},
                                   {"invoicmode", true},
                                   {"usetags", true},
                                   {"uselodges", true},
                                   {"usesubcats", true},
                                   {"easyadd", true},
                                   {"usebnkdt", true},
                                   {"showcurr", true}});
    loadFromRecord(vars, *t, LoadSource::Parametr, &dates);

    EXPECT_EQ(vars.text("datefmt"), "AMERICAN");
    EXPECT_EQ(dates.format(), DateFormat::American) << "applied at once";
    EXPECT_EQ(vars.text("puuserfont"), "Arial");
    EXPECT_EQ(vars.number("pufontsize"), n(10));
    EXPECT_EQ(vars.text("puuserguid"), "L");
    EXPECT_EQ(vars.text("sysissue"), "CY");
    // Several variables are not named after their field: useclassic sets puclassic, windowshad
    // sets windowshade and usesubcats sets pusubcats. A new switch needs its pair in both the row
    // above and this list.
    for (const char* name :
         {"pa_altlang", "pushowflag", "puclassic",  "puautosodd", "puprgnams", "windowshade",
          "puclickout", "pukeepsafe", "puchgfont",  "pufontbold", "wendleguy", "helper",
          "devmode",    "bkoverride", "invoicmode", "puusetags",  "puuselodg", "pusubcats",
          "pueasyadd",  "puusebnkdt", "pushowcurr"})
        EXPECT_TRUE(vars.logical(name)) << name;
    EXPECT_TRUE(vars.logical("punagger")) << "parametr does not carry nagger";
}

TEST(VariableLoaders, ProfileFontOverridesOnlyWhenGiven) {
    struct Case {
        const char* name;
        const char* font;
        bool bold;
        int size;
        const char* wantFont;
        bool wantBold;
        int wantSize;
    };
    // Bold follows the font name, while size stands by itself. In the second case the font is only
    // blanks, so Arial and its bold stay although the profile says not bold, yet size 12 is taken.
    // In the third case size 0 counts as not given, so 10 stays while font and bold are replaced.
    const Case cases[] = {
        {"own font, bold and size", "Verdana", false, 12, "Verdana", false, 12},
        {"empty font keeps font and bold", "   ", false, 12, "Arial", true, 12},
        {"size 0 keeps the size", "Verdana", false, 0, "Verdana", false, 10},
    };
    for (const Case& c : cases) {
        Variables vars = Variables::forSession("/p/");
        auto sys = recordOf(
            "parametr",
            {{"userfont", std::string("Arial")}, {"userfontbo", true}, {"userfontsz", n(10)}});
        // The system record has to go in first: it supplies the Arial, bold and 10 that the
        // profile either replaces or leaves standing.
        loadFromRecord(vars, *sys, LoadSource::Parametr);
        auto prof = recordOf("userpref", {{"usercd", n(3)},
                                          {"username", std::string("Jane")},
                                          {"userfont", std::string(c.font)},
                                          {"userfontbo", c.bold},
                                          {"userfontsz", n(c.size)}});
        loadFromRecord(vars, *prof, LoadSource::Userpref);
        EXPECT_EQ(vars.text("puuserfont"), c.wantFont) << c.name;
        EXPECT_EQ(vars.logical("pufontbold"), c.wantBold) << c.name;
        EXPECT_EQ(vars.number("pufontsize"), n(c.wantSize)) << c.name;
        EXPECT_EQ(vars.number("puusercd"), n(3)) << c.name;
    }
}

TEST(VariableLoaders, ProfileLoadsItsOwnSwitchesAndDateFormat) {
    Variables vars = Variables::forSession("/p/");
    DateSettings dates;
    // punagger starts as true, so only a false in the record can prove that the field was read.
    // The lower-case "german" also shows that format names are matched without regard to case.
    auto prof = recordOf("userpref", {{"usercd", n(2)},
                                      {"username", std::string("Bob")},
                                      {"datefmt", std::string("german")},
                                      {"nagger", false},
                                      {"uskeepsafe", true},
                                      {"userguid", std::string("L")}});
    // The returned names are searched below for settings that a profile load must leave out.
    const std::vector<std::string> loaded =
        loadFromRecord(vars, *prof, LoadSource::Userpref, &dates);
    EXPECT_EQ(dates.format(), DateFormat::German);
    EXPECT_FALSE(vars.logical("punagger"));
    EXPECT_TRUE(vars.logical("pukeepsafe"));
    EXPECT_EQ(vars.text("puuserguid"), "L");
    // Only the first three characters are compared, so this does not settle whether padding after
    // the name is kept.
    EXPECT_EQ(vars.text("puusername").substr(0, 3), "Bob");
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "bkoverride"), 0) << "parametr only";
    EXPECT_EQ(std::count(loaded.begin(), loaded.end(), "sysissue"), 0) << "parametr only";

    // An unknown format name leaves the program's format alone.
    auto odd = recordOf("userpref", {{"datefmt", std::string("NOSUCH")}});
    // The variable and the active format can part here: datefmt takes the unknown text while the
    // settings stay on German from the load before.
    loadFromRecord(vars, *odd, LoadSource::Userpref, &dates);
    EXPECT_EQ(vars.text("datefmt"), "NOSUCH");
    EXPECT_EQ(dates.format(), DateFormat::German);
}

TEST(VariableLoaders, FirstProfileRecordSetsOnlyLanguageAndFlag) {
    Variables vars = Variables::forSession("/p/");
    auto prof =
        recordOf("userpref",
                 {{"usercd", n(7)}, {"pa_altlang", true}, {"showflag", true}, {"nagger", false}});
    // The user number 7 and the false nagger in the record are ignored under this source, so
    // puusercd and punagger keep their starting values of 1 and true.
    loadFromRecord(vars, *prof, LoadSource::UserprefFirst);
    EXPECT_TRUE(vars.logical("pa_altlang"));
    EXPECT_TRUE(vars.logical("pushowflag"));
    EXPECT_EQ(vars.number("puusercd"), n(1));
    EXPECT_TRUE(vars.logical("punagger"));
}

TEST(VariableLoaders, AProfileTableWithoutAFieldLeavesItsVariableAlone) {
    Variables vars = Variables::forSession("/p/");
    tablestore::FieldDef cd;
    cd.name = "USERCD";
    cd.type = tablestore::FieldType::Numeric;
    cd.width = 6;
    // Built by hand with a single column, because recordOf would bring in every field of the
    // standard structure. A field that does not exist must differ from one that is blank: the
    // starting true and "R" survive.
    auto t = tablestore::createCursor("userpref", {cd});
    t->appendFrom({{"usercd", n(4)}});
    t->goTop();
    loadFromRecord(vars, *t, LoadSource::Userpref);
    EXPECT_EQ(vars.number("puusercd"), n(4));
    EXPECT_TRUE(vars.logical("punagger"));
    EXPECT_EQ(vars.text("puuserguid"), "R");
}

TEST(VariableLoaders, SyspathsCopiesEveryFieldAndCleansTheFolders) {
    struct Case {
        const char* uglocpath;
        const char* want;
    };
    // A leading parent step, with either slash, is replaced by the start folder, and backslashes
    // turn into slashes: "..\guide\" becomes "/start/" plus "guide/". An absolute folder is only
    // trimmed. In the last case the dots are not at the start, so the text comes through
    // unchanged, backslashes included.
    const Case cases[] = {
        {"..\\guide\\", "/start/guide/"},
        {"../guide/", "/start/guide/"},
        {"  /srv/guide/  ", "/srv/guide/"},
        {"x..\\guide\\", "x..\\guide\\"},
    };
    for (const Case& c : cases) {
        Variables vars = Variables::forSession("/p/");
        // Must be set before the load, since the relative guide folder is resolved against it.
        vars.set("stpath", Value("/start/"));
        auto t = recordOf("syspaths", {{"fipath", std::string("  /data/main/  ")},
                                       {"startdbno", n(2)},
                                       {"ugrempath", std::string(" https://guide.example/ ")},
                                       {"uglocpath", std::string(c.uglocpath)},
                                       {"prglogpath", std::string(" /logs/ ")}});
        loadFromRecord(vars, *t, LoadSource::Syspaths);
        EXPECT_EQ(vars.text("uglocpath"), c.want) << c.uglocpath;
        EXPECT_EQ(vars.text("fipath"), "/data/main/");
        EXPECT_EQ(vars.text("ugrempath"), "https://guide.example/");
        EXPECT_EQ(vars.text("prglogpath"), "/logs/");
        // A new session has no startdbno, so the load itself has to create the variable.
        EXPECT_EQ(vars.number("startdbno"), n(2)) << "copied by field name";
    }
}

TEST(VariableLoaders, LanguageRecordSetsFlagsAndTexts) {
    Variables vars = Variables::forSession("/p/");
    auto t = recordOf("language", {{"altlangno", n(2)},
                                   {"olangname", std::string(" Cymraeg ")},
                                   {"oflagno", n(5)},
                                   {"eflagno", n(6)},
                                   {"progvertxt", std::string(" - Fersiwn:- ")}});
    loadFromRecord(vars, *t, LoadSource::Language);
    EXPECT_EQ(vars.text("olangname"), "Cymraeg");
    EXPECT_EQ(vars.number("oflag"), n(5));
    EXPECT_EQ(vars.number("eflag"), n(6));
    // Only the outer blanks go; the one after the dash stays. The starting text of this variable
    // has blanks at both ends, so a loaded text is spaced differently from the default.
    EXPECT_EQ(vars.text("puverstext"), "- Fersiwn:-");
}

} // namespace
} // namespace cofferly
