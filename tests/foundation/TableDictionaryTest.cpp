/*
 * Checks the dictionary that defines the system's tables: their fields, index tags and key
 * expressions. Some tests build each definition as a file or cursor and compare the result with
 * it, while others compare the definitions with lists written out here, so a change to the
 * dictionary must be repeated in those lists. The later tests seek through an index made from a
 * definition and run the check that compares an opened table with its definition. All of them
 * share the one dictionary returned by standard(), looking tables up by name without regard to
 * case.
 */
#include "foundation/TableDictionary.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

namespace cofferly {
namespace {

using tablestore::FieldType;

// The parameter is an unsigned char because toupper is undefined for negative values, which a
// plain char above 127 can have.
std::string upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Compares a table's structure with its definition, field by field and tag by tag.
void expectStructure(const tablestore::Table& t, const TableDefinition& d) {
    // Stops the comparison when the counts differ, since the loop below indexes both lists
    // together. An ASSERT leaves only this helper, so the calling test goes on with the next
    // table.
    ASSERT_EQ(t.fields().size(), d.fields.size()) << d.name;
    for (std::size_t i = 0; i < d.fields.size(); ++i) {
        // Fields are compared by position, so their order is part of the structure. Only the case
        // of the names is ignored.
        const tablestore::FieldDef& have = t.fields()[i];
        const tablestore::FieldDef& want = d.fields[i];
        EXPECT_EQ(upper(have.name), upper(want.name)) << d.name;
        EXPECT_EQ(have.type, want.type) << d.name << "." << want.name;
        EXPECT_EQ(have.width, want.width) << d.name << "." << want.name;
        EXPECT_EQ(have.decimals, want.decimals) << d.name << "." << want.name;
    }
    // Kept in a local so that both iterators of the search below belong to the same vector.
    const std::vector<tablestore::TagDef> tags = t.tags();
    // With equal counts, finding each wanted tag below also means that the table has no extra one.
    ASSERT_EQ(tags.size(), d.tags.size()) << d.name;
    for (const tablestore::TagDef& want : d.tags) {
        // Tags are matched by name, because their order in the index does not matter.
        auto it = std::find_if(tags.begin(), tags.end(), [&](const tablestore::TagDef& x) {
            return upper(x.name) == upper(want.name);
        });
        // Must stop here when the tag is absent, as the iterator is dereferenced next.
        ASSERT_NE(it, tags.end()) << d.name << " tag " << want.name;
        EXPECT_EQ(upper(it->keyExpr), upper(want.keyExpr)) << d.name << " tag " << want.name;
        EXPECT_EQ(it->descending, want.descending) << d.name << " tag " << want.name;
    }
    // The dictionary's own check must agree with the comparison above: a table built from a
    // definition may not be reported as lacking anything. The name is passed so that the result
    // does not depend on the table's alias.
    const TableCheck check = TableDictionary::standard().check(t, d.name);
    EXPECT_TRUE(check.ok()) << check.describe();
}

// Limits that would otherwise show up only when a table is created: a DBF field name holds at most
// 10 characters, and two names differing only in case would be the same field.
TEST(TableDictionary, EveryDefinitionFitsTheFileFormat) {
    for (const TableDefinition& d : TableDictionary::standard().definitions()) {
        ASSERT_FALSE(d.fields.empty()) << d.name;
        std::vector<std::string> seen;
        for (const tablestore::FieldDef& f : d.fields) {
            EXPECT_LE(f.name.size(), 10u) << d.name << "." << f.name;
            // The name is looked up before it is added to the list, so it is not counted against
            // itself.
            EXPECT_EQ(std::count(seen.begin(), seen.end(), upper(f.name)), 0)
                << d.name << "." << f.name;
            seen.push_back(upper(f.name));
        }
        for (const tablestore::TagDef& t : d.tags)
            EXPECT_LE(t.name.size(), 10u) << d.name << " tag " << t.name;
    }
}

// Builds each definition in the form the program uses. Shared tables are compared twice, once as
// created and once after reopening, because writing and reading the file could each lose
// something.
TEST(TableDictionary, CreatesEveryTableAndWorkTableWithItsFieldsAndTags) {
    testing::TempFolder dir;
    const TableDictionary& dict = TableDictionary::standard();
    for (const TableDefinition& d : dict.definitions()) {
        SCOPED_TRACE(d.name);
        // Work tables exist only as cursors, so there is no file to reopen and the rest of the
        // loop is skipped.
        if (d.folder == TableFolder::Work) {
            auto t = dict.createCursor(d.name);
            EXPECT_TRUE(t->isCursor());
            expectStructure(*t, d);
            continue;
        }
        {
            // The inner block ends the life of this table before the file is opened again, so the
            // second comparison sees what reached the disk.
            auto t = dict.createTable(dir.folder(), d.name);
            expectStructure(*t, d);
        }
        // The structure survives on disk: reopen the file.
        auto again = tablestore::openTable((dir.path() / (d.name + ".dbf")).string());
        expectStructure(*again, d);
    }
}

// Splits a list at blanks and puts the words in upper case. An empty list gives an empty vector,
// which is how the cases below say that a table has no tags.
std::vector<std::string> words(const char* list) {
    std::vector<std::string> out;
    std::istringstream in(list);
    for (std::string w; in >> w;)
        out.push_back(upper(w));
    return out;
}

// Every shared table with the fields and index tags its description names,
// written out here from the tables' descriptions: a field that is missing or
// misspelt, or a tag too many or too few, shows up. (Fields beyond the list
// are allowed where the system keeps more than the description names.)
TEST(TableDictionary, EverySharedTableHasItsListedFieldsAndExactlyItsTags) {
    // Both lists are words separated by blanks. A missing field and any difference in the tags are
    // failures, so a new tag in the dictionary also needs an entry here.
    struct Case {
        const char* table;
        const char* fields;
        const char* tags;
    };
    // Long lists are split over several literals that the compiler joins without a separator. Each
    // piece but the last must end in a blank: without it, phone and moneycode would become the
    // single word phonemoneycode.
    const Case cases[] = {
        {"banks",
         "bankno bank_desc accountno sortcode acctype address1 address2 address3 postcode phone "
         "moneycode ovrdrftlmt laststatno zrostatbal statdays payday days2clear active mainbank "
         "usercd keepsafedt usestatref",
         "bankno bank_desc"},
        {"bankstat", "bankno statno openingbal complete statdt statref", "BxSno laststatno"},
        {"trans", "transno bankno statno cheqno cheqdt effdt amount xtype lodgno",
         "BxSno bxCno cheqdt"},
        {"expelts", "transno bankno catno accgrpcd", "TRxELT bankxcheq"},
        {"storders",
         "bankno TFRbankno SOmoneycd FOmoneycd firstdate payments payincrem repeating suspended",
         ""},
        {"currency", "moneycode moneyname moneyfname", "moneycode"},
        {"wsecfile", "usercd username purgedays", "usercd username"},
        {"wsecuser", "bankno usercd readflag writeflag transfers override", "BxUCD"},
        {"bankgrps", "bankgrpno bankgrpde usercd", ""},
        {"mybkgrps", "bankgrpno bankno", "BGxBNO"},
        {"catcodes", "catno catcd catde active maincd", "catno catcd"},
        {"catstru", "catno dadno", "catno"},
        {"predicts", "predictcd predictde usepredict", "predictcd"},
        {"accgrps", "accgrpcd taxyrno", "accgrpcd"},
        {"catsxags", "accgrpcd", "TYRxCATNO"},
        {"translog", "viewdtti", ""},
        {"syspaths", "fipath startdbno ugrempath uglocpath prglogpath puconvaddr", ""},
        {"dblist", "dbno cdrvletter folderpath trypath lastuseddt lastusedti nowopen", "dbno"},
        {"mydisks", "mydiskname drvletter devicetype vserialno trypath", ""},
        {"parametr",
         "datefmt pa_altlang invoicmode usetags uselodges usesubcats uskeepsafe usautosodd "
         "easyadd useclassic usebnkdt showcurr shoprgnams helper wendleguy bkoverride devmode "
         "showflag userfontsz userfontbo chgfont userfont sysissue windowshad clickout userguid",
         ""},
        {"userpref",
         "usercd username userword lastlogin screnimage uskeepsafe userguid nagger datefmt "
         "pa_altlang showflag helper wendleguy invoicmode usetags uselodges usesubcats "
         "usautosodd easyadd useclassic usebnkdt showcurr shoprgnams devmode windowshad "
         "clickout chgfont userfont userfontbo userfontsz",
         "usercd"},
        {"formposn", "usercd formname t l w h balloons usepredict userfont userfontsz userfontbo",
         "UCDxFNM"},
        {"captions", "formcd dadname labelname ecaption ocaption canvary altlangno", "fcdxlna"},
        {"language", "altlangno olangname oflagno eflagno progvertxt pendingmsg", "altlangno"},
        {"flags", "flagno flagstrpic", "flagno"},
        {"messages", "callcode mesage omesage altlangno descript", "callcode"},
        {"uglinks", "callcode ugremurl uglocurl descript", "callcode"},
        {"balloons", "formname showthem", "formname"},
        {"formlist", "formname chgshowing", "formname"},
        {"nodefile", "key parent etext otext progname favourite showprognm padname",
         "key padname progname"},
        {"errfile", "errnum ermesage linenumb progcode progproc errdate errtime", ""},
        {"errlog", "erprog snippet ercode ermess statmsg errorno erline usercode xdate xtime", ""},
        {"monthend", "acc_ccyy jan feb mar apr may jun jul aug sep oct nov dec", "acc_ccyy"},
        {"wfMonths", "monthno monthname medate", "monthno monthname"},
        {"wfAccounts",
         "bankno active activemsg bank_desc accountno acctype address ownername ovrdrftlmt "
         "curbalance moneycode1 balance1 balance2 balance3 balance4 negBalance negdate balanceF "
         "moneycodeF recnum",
         "MCDxDESC"},
        {"catlookup",
         "tlacatno tlacatcd dadno catno catcd catstrfull catstring catstring8 catcolumn8 "
         "catcol4213 recnum seq flag416 inorex active",
         "catno tlacatno catstring catstrfull seq"},
        {"accperds", "acc_ccyy accmonth perddesc startdate enddate", "ccyyxmm startdate enddate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const TableDefinition* d = TableDictionary::standard().find(c.table);
        // Ends the whole test when a table is unknown, since the pointer is used below. The trace
        // set above names the table.
        ASSERT_NE(d, nullptr);
        for (const std::string& f : words(c.fields))
            EXPECT_NE(d->field(f), nullptr) << "field " << f;
        // Collects the tag names in upper case, as words() does for the expected ones, so that
        // case plays no part in the comparison.
        std::vector<std::string> have;
        for (const tablestore::TagDef& t : d->tags)
            have.push_back(upper(t.name));
        std::vector<std::string> want = words(c.tags);
        // Both lists are sorted because the order of tags is free. Comparing them whole then
        // catches a missing, an extra and a repeated tag.
        std::sort(have.begin(), have.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(have, want);
    }
}

// Keys as the tables' descriptions write them, listed here on their own so
// that a changed definition shows up.
TEST(TableDictionary, KeysAreTheListedExpressions) {
    // Covers chosen tags only. The direction is listed with the key, because the two bankstat tags
    // have the same expression and differ in nothing else.
    struct Case {
        const char* table;
        const char* tag;
        const char* key;
        bool descending;
    };
    // Numbers are joined through STR, which pads them on the left to a fixed width so that text
    // order equals number order. In accperds, March 2025 gives "2025 3", which sorts before
    // "202512" for December. Adding the numbers themselves would give a sum and not a combined
    // key.
    const Case cases[] = {
        {"bankstat", "BxSno", "STR(bankno)+STR(statno)", false},
        {"bankstat", "laststatno", "STR(bankno)+STR(statno)", true},
        {"banks", "bankno", "bankno", false},
        {"trans", "bxCno", "STR(bankno)+cheqno", false},
        {"wsecuser", "BxUCD", "STR(bankno)+STR(usercd)", false},
        {"mybkgrps", "BGxBNO", "STR(bankgrpno)+STR(bankno)", false},
        {"formposn", "UCDxFNM", "STR(usercd)+formname", false},
        {"captions", "fcdxlna", "formcd+dadname+labelname", false},
        {"catsxags", "TYRxCATNO", "STR(taxyrno)+STR(catno)", false},
        {"nodefile", "key", "key", false},
        {"nodefile", "padname", "padname", false},
        {"nodefile", "progname", "progname", false},
        {"formlist", "formname", "formname", false},
        {"predicts", "predictcd", "predictcd", false},
        {"wfAccounts", "MCDxDESC", "moneycode1+bank_desc", false},
        {"wfMCDS", "moneycode", "moneycode", false},
        {"wfdailyBal", "STNOxDT", "STR(statno)+DTOS(bankdate)", false},
        {"accperds", "ccyyxmm", "STR(acc_ccyy,4)+STR(accmonth,2)", false},
        {"wfMonths", "monthname", "monthname", false},
        {"catlookup", "catstrfull", "catstrfull", false},
    };
    for (const Case& c : cases) {
        const TableDefinition* d = TableDictionary::standard().find(c.table);
        ASSERT_NE(d, nullptr) << c.table;
        const tablestore::TagDef* t = d->tag(c.tag);
        ASSERT_NE(t, nullptr) << c.table << " " << c.tag;
        // Compared character for character, so even a change of case or spacing shows up here,
        // although check() would accept it.
        EXPECT_EQ(t->keyExpr, c.key) << c.table << " " << c.tag;
        EXPECT_EQ(t->descending, c.descending) << c.table << " " << c.tag;
    }
}

// Pins type, width and decimals of chosen fields. Lookup is by name, so moving a field within its
// table does not matter here.
TEST(TableDictionary, TablesThisSystemCreatesHaveTheirListedFields) {
    struct Case {
        const char* table;
        const char* field;
        FieldType type;
        int width; // 0: not fixed by the description
        int decimals;
    };
    // Memo and integer fields have width 0 here, as do texts and numbers whose width is left open.
    // Their type and decimals are still compared.
    const Case cases[] = {
        {"nodefile", "key", FieldType::Character, 4, 0},
        {"nodefile", "parent", FieldType::Character, 4, 0},
        {"nodefile", "etext", FieldType::Character, 0, 0},
        {"nodefile", "otext", FieldType::Character, 0, 0},
        {"nodefile", "progname", FieldType::Character, 8, 0},
        {"nodefile", "favourite", FieldType::Logical, 1, 0},
        {"nodefile", "showprognm", FieldType::Logical, 1, 0},
        {"nodefile", "padname", FieldType::Character, 12, 0},
        {"formlist", "formname", FieldType::Character, 8, 0},
        {"formlist", "chgshowing", FieldType::Logical, 1, 0},
        {"predicts", "predictcd", FieldType::Character, 10, 0},
        {"predicts", "predictde", FieldType::Memo, 0, 0},
        {"predicts", "usepredict", FieldType::Logical, 1, 0},
        {"errfile", "progname", FieldType::Character, 0, 0},
        {"errfile", "errnum", FieldType::Numeric, 0, 0},
        {"errfile", "ermesage", FieldType::Character, 100, 0},
        {"errfile", "linenumb", FieldType::Numeric, 0, 0},
        {"errfile", "progcode", FieldType::Character, 100, 0},
        {"errfile", "progproc", FieldType::Character, 0, 0},
        {"errfile", "errdate", FieldType::Date, 8, 0},
        {"errfile", "errtime", FieldType::Character, 8, 0},
        {"wfAccounts", "bankno", FieldType::Numeric, 3, 0},
        {"wfAccounts", "ovrdrftlmt", FieldType::Numeric, 12, 2},
        {"wfAccounts", "negBalance", FieldType::Numeric, 10, 2},
        {"wfAccounts", "recnum", FieldType::Numeric, 6, 0},
        {"banks", "ovrdrftlmt", FieldType::Numeric, 12, 2},
        {"banks", "moneycode", FieldType::Character, 3, 0},
        {"bankstat", "openingbal", FieldType::Numeric, 12, 2},
        {"trans", "amount", FieldType::Numeric, 12, 2},
        {"trans", "xtype", FieldType::Character, 1, 0},
        {"dblist", "lastusedti", FieldType::Character, 5, 0},
        {"mydisks", "vserialno", FieldType::Character, 8, 0},
        {"captions", "dadname", FieldType::Character, 40, 0},
        {"wfCaptions", "oecaption", FieldType::Memo, 0, 0},
        {"tobemoved", "recnum", FieldType::Numeric, 7, 0},
        {"monthcursor", "backcolor7", FieldType::Integer, 0, 0},
    };
    for (const Case& c : cases) {
        const TableDefinition* d = TableDictionary::standard().find(c.table);
        ASSERT_NE(d, nullptr) << c.table;
        const tablestore::FieldDef* f = d->field(c.field);
        ASSERT_NE(f, nullptr) << c.table << "." << c.field;
        EXPECT_EQ(f->type, c.type) << c.table << "." << c.field;
        // A width of 0 means there is nothing to compare, so the check is skipped and not made
        // against zero.
        if (c.width) {
            EXPECT_EQ(f->width, c.width) << c.table << "." << c.field;
        }
        EXPECT_EQ(f->decimals, c.decimals) << c.table << "." << c.field;
    }
    // Entry lengths the forms allow fit the chosen widths.
    const TableDefinition& banks = TableDictionary::standard().require("banks");
    // Lower bounds and not exact widths: a wider field still holds the longest entry, while a
    // narrower one would cut it off.
    EXPECT_GE(banks.field("bank_desc")->width, 40);
    EXPECT_GE(banks.field("accountno")->width, 20);
    EXPECT_GE(banks.field("address1")->width, 30);
    // Fixes the number of columns, so adding or removing one in the definition needs a change here
    // as well.
    EXPECT_EQ(TableDictionary::standard().require("monthcursor").fields.size(), 35u);
}

// Shows why bankstat has two tags on the same key. Descending order puts an account's highest
// statement first, so a seek by account alone lands on it without reading the others.
TEST(TableDictionary, LastStatementTagFindsTheHighestStatementOfAnAccount) {
    auto t = TableDictionary::standard().createCursor("bankstat");
    // Account 10 is here beside account 1 because their digits begin alike. Padding on the left
    // keeps their keys apart, so a seek for 1 cannot stop at 10.
    for (auto [bank, stat] : {std::pair{1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 7}, {10, 4}})
        t->appendFrom({{"bankno", Decimal::fromInt(bank)}, {"statno", Decimal::fromInt(stat)}});
    // The tag must be active before seeking, since seek uses the current order.
    t->setOrder("laststatno");
    for (auto [bank, last] : {std::pair{1, 3}, {2, 7}, {10, 4}}) {
        // Only the account part of the key is given, and a match on the leading part is enough.
        // For account 1 the entries run 3, 2, 1, so the first match is statement 3.
        ASSERT_TRUE(t->seek(std::string_view(tablestore::str(bank)))) << bank;
        EXPECT_EQ(t->number("bankno"), Decimal::fromInt(bank));
        EXPECT_EQ(t->number("statno"), Decimal::fromInt(last)) << bank;
    }
    t->setOrder("BxSno");
    // Built the same way as the tag's key, account first and then statement, each padded by str.
    // With both parts given the seek leads to one statement.
    const std::string key = tablestore::str(2) + tablestore::str(7);
    ASSERT_TRUE(t->seek(std::string_view(key)));
    EXPECT_EQ(t->number("statno"), Decimal::fromInt(7));
}

// Builds tables that differ from their definitions in known ways and checks that each difference
// lands in the right list, while harmless differences are accepted.
TEST(TableDictionary, CheckReportsWhatAnOpenedTableLacks) {
    using namespace tablestore;
    // Leaves the decimals at their default, as only the name and the kind of a field matter to
    // these checks.
    auto fd = [](const char* name, FieldType type, int width) {
        FieldDef f;
        f.name = name;
        f.type = type;
        f.width = width;
        return f;
    };
    // Leaves the direction at its default, ascending, which is what makes the LASTSTATNO tag below
    // wrong.
    auto tag = [](const char* name, const char* key) {
        TagDef t;
        t.name = name;
        t.keyExpr = key;
        return t;
    };
    // bankstat with complete as text, no statref, and laststatno ascending.
    auto t =
        createCursor("bankstat",
                     {fd("BANKNO", FieldType::Numeric, 6), fd("STATNO", FieldType::Numeric, 6),
                      fd("OPENINGBAL", FieldType::Float, 12),
                      fd("COMPLETE", FieldType::Character, 1), fd("STATDT", FieldType::Date, 8)},
                     {tag("BXSNO", "str( bankno )+str( statno )"),
                      tag("LASTSTATNO", "STR(bankno)+STR(statno)")});
    // No name is passed, so the definition is found through the cursor's own name, bankstat.
    const TableCheck c = TableDictionary::standard().check(*t);
    // Reported names are in upper case, whatever the spelling in the definition.
    EXPECT_EQ(c.missingFields, std::vector<std::string>{"STATREF"});
    ASSERT_EQ(c.wrongKindFields.size(), 1u) << "a float is a number too";
    EXPECT_EQ(c.wrongKindFields[0], "COMPLETE: logical expected, text found");
    EXPECT_TRUE(c.missingTags.empty());
    // Of the two tags, BXSNO passes although its key is written in lower case with blanks inside
    // the brackets. LASTSTATNO has the right key but the wrong direction, which is reported as
    // well.
    ASSERT_EQ(c.wrongTags.size(), 1u) << "key compares without case and blanks";
    // rfind with position 0 tests whether the text starts with the name. The wording after it is
    // left free.
    EXPECT_EQ(c.wrongTags[0].rfind("LASTSTATNO", 0), 0u);
    EXPECT_FALSE(c.ok());
    EXPECT_NE(c.describe().find("bankstat: missing field STATREF"), std::string::npos);

    // trans: a BxSno key that goes on past the account and statement is
    // right; the missing bxCno tag is reported.
    const TableDefinition& trans = TableDictionary::standard().require("trans");
    // The fields come straight from the definition, so whatever is reported can concern only the
    // tags.
    auto tr = createCursor(
        "trans", trans.fields,
        {tag("BxSno", "STR(bankno)+STR(statno)+DTOS(effdt)"), tag("cheqdt", "cheqdt")});
    const TableCheck ct = TableDictionary::standard().check(*tr);
    // A longer key is accepted because a seek by account and statement needs only the leading part
    // to match. The added date merely orders the entries within a statement.
    EXPECT_TRUE(ct.wrongTags.empty()) << ct.describe();
    EXPECT_EQ(ct.missingTags, std::vector<std::string>{"BXCNO"});

    // userpref without screnimage is a valid profile table.
    const TableDefinition& up = TableDictionary::standard().require("userpref");
    std::vector<FieldDef> fields;
    // Copies the definition's fields without the optional one, so the test follows the definition
    // when other fields are added to it.
    std::copy_if(up.fields.begin(), up.fields.end(), std::back_inserter(fields),
                 [](const FieldDef& f) { return upper(f.name) != "SCRENIMAGE"; });
    // The tags are taken over unchanged, which leaves the absent field as the only difference.
    auto u = createCursor("userpref", fields, up.tags);
    EXPECT_TRUE(TableDictionary::standard().check(*u).ok());
}

// An unknown name is an ordinary answer for find, which returns null, but a failure for
// createCursor, which has nothing to build from. Callers of find must therefore test the result
// before using it.
TEST(TableDictionary, UnknownNamesFail) {
    EXPECT_EQ(TableDictionary::standard().find("nosuch"), nullptr);
    EXPECT_NE(TableDictionary::standard().find("BANKSTAT"), nullptr);
    try {
        (void)TableDictionary::standard().createCursor("nosuch");
        // Reached only when createCursor did not throw, so a missing failure cannot pass
        // unnoticed.
        FAIL();
    } catch (const Failure& e) {
        // The number is the same one a session gives for a table file it cannot find, so a handler
        // for that case covers both.
        EXPECT_EQ(e.number(), err::kFileNotFound);
    }
}

} // namespace
} // namespace cofferly
