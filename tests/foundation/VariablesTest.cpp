#include "foundation/Variables.h"

#include <gtest/gtest.h>

namespace cofferly {
namespace {

// Every session variable and its value at start, written out row by row from
// the list of session variables (not from the implementation's table).
// "F" is logical false, "T" logical true, "N:<n>" a number, "S:<text>" text;
// arrays are checked separately below.
struct Expected {
    const char* name;
    const char* start;
};

const Expected kExpected[] = {
    // folders
    {"stpath", "S:./"},
    {"fipath", "S:./"},
    {"ugrempath", "S:"},
    {"uglocpath", "S:"},
    {"prglogpath", "F"},
    {"dktpath", "F"},
    {"autodrive", "F"},
    // start-up status and error reporting
    {"errtrapd", "F"},
    {"muprogname", "S:MENU"},
    {"progname", "S:MENU"},
    {"oksyspaths", "F"},
    {"okfipath", "F"},
    {"oklogin", "F"},
    {"getoutprog", "F"},
    {"goscreen1", "F"},
    // user profile and database user
    {"puusercd", "N:1"},
    {"puusername", "S:"},
    {"dbusercd", "N:1"},
    {"dbusername", "S:Any User: Password Protection DISABLED"},
    {"pwon", "F"},
    // language
    {"pa_altlang", "F"},
    {"pushowflag", "F"},
    {"oflag", "N:0"},
    {"eflag", "N:0"},
    {"olangname", "S:"},
    {"puverstext", "S: - ProgramVersion:- "},
    // preferences and feature switches
    {"datefmt", "F"},
    {"puclassic", "F"},
    {"puautosodd", "F"},
    {"puprgnams", "F"},
    {"windowshade", "F"},
    {"puclickout", "F"},
    {"pukeepsafe", "F"},
    {"puchgfont", "F"},
    {"puuserfont", "S:"},
    {"pufontbold", "F"},
    {"pufontsize", "N:0"},
    {"puuserguid", "S:R"},
    {"punagger", "T"},
    {"wendleguy", "F"},
    {"helper", "F"},
    {"devmode", "F"},
    {"bkoverride", "F"},
    {"sysissue", "S:xxxxx"},
    {"invoicmode", "F"},
    {"puusetags", "F"},
    {"puuselodg", "F"},
    {"pusubcats", "F"},
    {"pueasyadd", "F"},
    {"puusebnkdt", "F"},
    {"pushowcurr", "F"},
    // help balloons, predictions and window geometry
    {"pshowballoons", "T"},
    {"usepredict", "T"},
    {"scrheight", "N:0"},
    {"scrwidth", "N:0"},
    {"pufirstcycle", "T"},
    {"pudoshutcode", "T"},
    {"punagcount", "N:0"},
    // hand-over between screens and modules
    {"callcode", "S:"},
    {"pugohome", "F"},
    {"pugobankno", "N:0"},
    {"puhomhidact", "T"},
    {"objmainform", "F"},
    {"objthisform", "F"},
    {"objfname", "F"},
    {"objpfrmsx", "F"},
    {"xfercatno", "N:0"},
    {"xfrbrokno", "N:0"},
    {"defxcatno", "N:0"},
    {"defxcatcd", "S:"},
    {"pulogpurged", "F"},
    // placeholders
    {"initchar", "S:xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    {"initno", "N:99999999999999"},
    // kept for the program modules, set only at start
    {"pplusminus", "F"},
    {"pu419s01a", "N:1"},
    {"pu419s02a", "N:0"},
    {"pustatref", "S:"},
    {"puusestatref", "F"},
    {"tutorde", "S:"},
    {"tutorno", "N:0"},
    {"stepno", "N:0"},
    {"tutison", "F"},
    {"altsetting", "N:1"},
    {"hcatsx", "N:0"},
    {"hsubcatsx", "N:0"},
    {"hbksx", "N:0"},
    {"hspenton", "S:"},
    {"punewrecno", "N:0"},
    {"pureptadd", "F"},
    {"puwidecols", "T"},
};

Value expectedValue(std::string_view start) {
    if (start == "F")
        return Value(false);
    if (start == "T")
        return Value(true);
    if (start.substr(0, 2) == "N:")
        return Value(*Decimal::parse(start.substr(2)));
    return Value(std::string(start.substr(2)));
}

TEST(SessionVariables, EveryVariableStartsWithItsListedValue) {
    const Variables v = Variables::forSession("/opt/cofferly/");
    for (const Expected& e : kExpected) {
        ASSERT_TRUE(v.has(e.name)) << e.name;
        EXPECT_EQ(v.get(e.name), expectedValue(e.start)) << e.name;
    }
    EXPECT_EQ(v.text("progspath"), "/opt/cofferly/");

    // The open-form registry: one row of two columns, the selection screen
    // with no pending changes.
    const ArrayRef& pfrms = v.get("pfrms").array();
    ASSERT_EQ(pfrms->rows, 1);
    ASSERT_EQ(pfrms->cols, 2);
    EXPECT_EQ(pfrms->at(1, 1), Value("MAINFORM"));
    EXPECT_EQ(pfrms->at(1, 2), Value(false));

    const ArrayRef& rbks = v.get("rbks").array();
    ASSERT_EQ(rbks->rows, 1);
    ASSERT_EQ(rbks->cols, 3);
    EXPECT_EQ(rbks->at(1, 1), Value("None"));
    EXPECT_EQ(rbks->at(1, 2), v.get("initno"));
    EXPECT_EQ(rbks->at(1, 3), v.get("initno"));

    // Nothing more than the list (and the three the list gives apart).
    EXPECT_EQ(v.size(), std::size(kExpected) + 3) << "progspath, pfrms and rbks";
}

TEST(SessionVariables, EachSessionGetsItsOwnArrays) {
    Variables a = Variables::forSession("/p/");
    const Variables b = Variables::forSession("/p/");
    a.get("pfrms").array()->at(1, 1) = Value("CHANGED");
    EXPECT_EQ(b.get("pfrms").array()->at(1, 1), Value("MAINFORM"));
}

TEST(SessionVariables, DefaultProgramsFolderEndsInASeparator) {
    const std::string p = Variables::forSession().text("progspath");
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.back(), '/');
}

TEST(Variables, NamesIgnoreCase) {
    Variables v;
    v.set("puHomHidAct", Value(true));
    EXPECT_TRUE(v.has("PUHOMHIDACT"));
    EXPECT_TRUE(v.logical("puhomhidact"));
    v.ref("PUhomhidact") = Value(false);
    EXPECT_FALSE(v.logical("puHomHidAct"));
    EXPECT_EQ(v.size(), 1u);
    EXPECT_EQ(v.names(), std::vector<std::string>{"PUHOMHIDACT"});
    v.remove("puhomHIDACT");
    EXPECT_FALSE(v.has("puHomHidAct"));
}

TEST(Variables, MissingNameAndWrongKindFail) {
    Variables v = Variables::forSession("/p/");
    try {
        (void)v.get("nosuchvar");
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(e.number(), err::kVariableNotFound);
        EXPECT_EQ(e.message(), "Variable 'NOSUCHVAR' is not found.");
    }
    EXPECT_THROW((void)v.ref("nosuchvar"), Failure);
    // datefmt starts as logical false: reading it as text is a type mismatch.
    try {
        (void)v.text("datefmt");
        FAIL() << "no failure";
    } catch (const Failure& e) {
        EXPECT_EQ(e.number(), err::kTypeMismatch);
    }
    // Assigning another kind is allowed, as the runtime's variables allow.
    v.set("datefmt", Value("AMERICAN"));
    EXPECT_EQ(v.text("DATEFMT"), "AMERICAN");
}

TEST(Variables, LenientReadsGiveTheFallbackForMissingOrOtherKinds) {
    Variables v;
    v.set("pUText", Value(" two words "));
    v.set("puflag", Value(true));
    v.set("puNumber", Value(*Decimal::parse("12.50")));
    // Present and of the kind asked for: the value, untouched, by any case.
    EXPECT_EQ(v.textOr("PUTEXT", "x"), " two words ");
    EXPECT_TRUE(v.logicalOr("PUFLAG", false));
    EXPECT_EQ(v.numberOr("punumber", Decimal::fromInt(7)), *Decimal::parse("12.50"));
    // Missing.
    EXPECT_EQ(v.textOr("nosuch"), "");
    EXPECT_EQ(v.textOr("nosuch", "fallback"), "fallback");
    EXPECT_FALSE(v.logicalOr("nosuch"));
    EXPECT_TRUE(v.logicalOr("nosuch", true));
    EXPECT_EQ(v.numberOr("nosuch"), Decimal());
    EXPECT_EQ(v.numberOr("nosuch", Decimal::fromInt(7)), Decimal::fromInt(7));
    // Another kind: the fallback, never a type mismatch.
    EXPECT_EQ(v.textOr("puflag", "fallback"), "fallback");
    EXPECT_TRUE(v.logicalOr("putext", true));
    EXPECT_FALSE(v.logicalOr("punumber"));
    EXPECT_EQ(v.numberOr("putext", Decimal::fromInt(3)), Decimal::fromInt(3));
    EXPECT_EQ(v.size(), 3u); // reading creates nothing
}

} // namespace
} // namespace cofferly
