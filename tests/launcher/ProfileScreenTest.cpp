/*
 * Checks how a user profile is offered, shown and loaded at start-up, first through ProfileChoice,
 * the logic without a window, and then through ProfileScreen, the dialog over it. Each test writes
 * a userpref table from a list of profiles, opens it in the session, lets the choice or the screen
 * work on it, and compares the session's variables and the table's lastlogin flags with what is
 * expected. The table has to be open before either class is used. Opening clears the lastlogin
 * flags and OK sets the chosen one, so a test that reads them depends on which of these steps have
 * run.
 */
#include "launcher/ProfileScreen.h"
#include "launcher/ProfileChoice.h"

#include "StartupFixture.h"
#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

using namespace cofferly;
using namespace cofferly::testing;
using cofferly::launcher::ProfileChoice;
using cofferly::launcher::ProfileScreen;

namespace {

// Holds a session whose userpref table is shared between the fixture and the class under test.
class ProfileTest : public ::testing::Test {
protected:
    // Also called by the tests that run several cases, so it must work a second time within one
    // test and replace the session left there.
    void SetUp() override {
        ensureQApplication();
        t = std::make_unique<TestSession>();
        t->session.vars = Variables::forSession(t->programsFolder());
        t->session.tables.defaultFolder = t->startupFolder();
    }
    // Writes userpref with `profiles` and opens it as the start-up has it.
    void openProfiles(const std::vector<ProfileSpec>& profiles) {
        StartupSpec spec;
        spec.fipath = t->dataFolder();
        spec.profiles = profiles;
        buildStartupFolder(t->startupFolder(), spec);
        t->session.tables.open("userpref");
    }
    // Gives the names in the order of the rows, which is also what the row numbers passed to
    // choose() refer to.
    std::vector<std::string> names(const ProfileChoice& c) const {
        std::vector<std::string> out;
        for (const auto& r : c.rows())
            out.push_back(r.name);
        return out;
    }
    // Reads the session's own table, not a second copy, and leaves it at its end with its order
    // changed. Call it once the choice has done its work.
    std::vector<bool> lastlogins() {
        std::vector<bool> out;
        tablestore::Table& u = t->session.tables.table("userpref");
        u.setOrder("");
        for (u.goTop(); !u.eof(); u.skip())
            out.push_back(u.logical("lastlogin"));
        return out;
    }
    ProfileSpec profile(int code, const char* name, bool last = false) {
        ProfileSpec p;
        p.usercd = code;
        p.username = name;
        p.lastlogin = last;
        return p;
    }
    std::unique_ptr<TestSession> t;
};

using Names = std::vector<std::string>;

// Capitals come before small letters because their codes are lower: "B" is 66 and "a" is 97, so
// Bob precedes alice, and Zed precedes amy.
TEST_F(ProfileTest, ListIsSortedByCharacterCodes) {
    struct Case {
        std::vector<const char*> stored;
        Names shown;
    };
    const Case cases[] = {
        {{"bob", "Alice"}, {"Alice", "bob"}},
        {{"alice", "Bob"}, {"Bob", "alice"}},
        {{"Zed", "Amy", "amy"}, {"Amy", "Zed", "amy"}},
    };
    for (const Case& c : cases) {
        // The framework has already called SetUp once; this call gives each case a new session,
        // the first case included.
        SetUp();
        std::vector<ProfileSpec> ps;
        int code = 1;
        // Codes follow the stored order, so in the first case bob has code 1 and Alice 2. Alice
        // being shown first proves that names decide and not codes.
        for (const char* n : c.stored)
            ps.push_back(profile(code++, n));
        openProfiles(ps);
        ProfileChoice choice(t->session);
        choice.open();
        EXPECT_EQ(names(choice), c.shown);
        // The tables are closed while the session that holds them still exists.
        t->session.tables.closeAll();
        t.reset();
    }
}

// The rules in order of rank: a lastlogin flag, then user code 1, then the first name in the
// sorted list.
TEST_F(ProfileTest, TheRememberedProfileIsOfferedFirst) {
    struct Case {
        const char* name;
        std::vector<ProfileSpec> profiles;
        const char* offered;
    };
    // Each case is built so that a weaker rule would give another answer. Anna and Cleo are both
    // flagged and the later one wins; Zoe has code 1 though Anna sorts first; Ben sorts first
    // though Max is stored first.
    const Case cases[] = {
        {"last lastlogin wins",
         {profile(1, "Anna", true), profile(2, "Bert"), profile(3, "Cleo", true)},
         "Cleo"},
        {"none set: code 1", {profile(2, "Anna"), profile(1, "Zoe")}, "Zoe"},
        {"none set, no code 1: first name", {profile(2, "Max"), profile(3, "Ben")}, "Ben"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        openProfiles(c.profiles);
        ProfileChoice choice(t->session);
        // The result is an index into the sorted rows and not a user code: Cleo is row 2, Zoe row
        // 1 and Ben row 0.
        const int row = choice.open();
        EXPECT_EQ(choice.rows()[static_cast<std::size_t>(row)].name, c.offered);
        // Offering a profile is not yet a login.
        EXPECT_FALSE(t->session.vars.logical("oklogin"));
        // Every flag is clear while the screen is open.
        for (bool b : lastlogins())
            EXPECT_FALSE(b);
        t->session.tables.closeAll();
        t.reset();
    }
}

// Walks through three profiles whose rows are 0 for Anna, 1 for Bert and 2 for Cleo. Each step
// builds on the one before, since `applied` collects the switches of the whole test.
TEST_F(ProfileTest, ChoosingShowsTheFontBoxesAndTheLanguageSwitches) {
    ProfileSpec a = profile(1, "Anna");
    a.userfont = "Liberation Serif";
    a.userfontsz = 12;
    a.userfontbo = true;
    a.showflag = true;
    a.altlang = true;
    ProfileSpec b = profile(2, "Bert");
    b.showflag = true;
    ProfileSpec c = profile(3, "Cleo"); // no flag
    // The other language is set without the flag, to show that altlang has no effect unless
    // showflag is set too.
    c.altlang = true;
    openProfiles({a, b, c});
    // For these variables only zero against nonzero matters in this test: zero means that the
    // picture is missing.
    t->session.vars.set("oflag", Value(7));
    t->session.vars.set("eflag", Value(3));
    std::vector<bool> applied; // true: the other language
    ProfileChoice choice(t->session, [&](bool other) { applied.push_back(other); });
    choice.open(); // Anna (code 1): the other language
    EXPECT_EQ(choice.fontName(), "Liberation Serif");
    EXPECT_EQ(choice.fontSize(), "Size= 12");
    EXPECT_EQ(choice.fontBold(), "Bold= Yes");
    EXPECT_TRUE(choice.flagVisible());
    EXPECT_TRUE(choice.altlang());
    EXPECT_TRUE(choice.wasChanged());
    EXPECT_EQ(applied, std::vector<bool>{true});
    EXPECT_TRUE(t->session.vars.logical("pa_altlang"));

    choice.choose(1); // Bert, English: back to English captions
    // Bert was given no font size, so the box shows the 0 of an unset one.
    EXPECT_EQ(choice.fontSize(), "Size= 0");
    EXPECT_EQ(choice.fontBold(), "Bold= No");
    EXPECT_EQ(applied, (std::vector<bool>{true, false}));
    EXPECT_FALSE(choice.altlang());
    EXPECT_TRUE(choice.flagVisible());
    EXPECT_FALSE(t->session.vars.logical("pa_altlang"));

    choice.choose(2); // Cleo, no flag: hidden, English again
    EXPECT_FALSE(choice.flagVisible());
    // The switch to English is reported again although Bert had already caused one; repeated calls
    // are not held back.
    EXPECT_EQ(applied, (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(t->session.vars.logical("pushowflag"));

    // Without either flag picture the flag is hidden and nothing switches.
    t->session.vars.set("oflag", Value(0));
    // Anna would need the other language's flag, which is the one just taken away; with Bert below
    // it is the English one.
    choice.choose(0);
    EXPECT_FALSE(choice.flagVisible());
    // Still the three calls from before, so a missing picture leaves the captions as they were.
    EXPECT_EQ(applied.size(), 3u);
    t->session.vars.set("oflag", Value(7));
    t->session.vars.set("eflag", Value(0));
    choice.choose(1);
    EXPECT_FALSE(choice.flagVisible());
    EXPECT_EQ(applied.size(), 3u);
    t->session.vars.set("eflag", Value(3));

    // The flag click does not touch pa_altlang.
    t->session.vars.set("pa_altlang", Value(false));
    choice.flagClick();
    EXPECT_FALSE(t->session.vars.logical("pa_altlang"));
}

TEST_F(ProfileTest, AnEnglishProfileShowsTheEnglishFlagWithoutSwitchingCaptions) {
    ProfileSpec a = profile(1, "Anna");
    a.showflag = true;
    ProfileSpec b = profile(2, "Bert");
    b.showflag = true;
    b.altlang = true;
    openProfiles({a, b});
    t->session.vars.set("oflag", Value(7));
    t->session.vars.set("eflag", Value(3));
    std::vector<bool> switched; // flag and captions; true: the other language
    std::vector<bool> flags;    // the flag picture alone
    // The second callback is for the picture alone. It keeps apart the case where the English flag
    // appears but the captions are English already and need no switch.
    ProfileChoice choice(
        t->session, [&](bool other) { switched.push_back(other); },
        [&](bool other) { flags.push_back(other); });
    choice.open(); // Anna, English
    EXPECT_TRUE(choice.flagVisible());
    EXPECT_FALSE(choice.otherFlagShown());
    EXPECT_EQ(flags, std::vector<bool>{false});
    // Nothing has been switched to the other language so far, so there is nothing to switch back.
    EXPECT_TRUE(switched.empty());

    choice.choose(1); // Bert: the other language
    EXPECT_EQ(switched, std::vector<bool>{true});
    choice.choose(0); // Anna again: the English flag, then back to English
    // One entry from opening and one from the return to Anna; choosing Bert went through the first
    // callback only.
    EXPECT_EQ(flags, (std::vector<bool>{false, false}));
    // This time the captions do go back, because Bert had changed them.
    EXPECT_EQ(switched, (std::vector<bool>{true, false}));
    EXPECT_FALSE(choice.otherFlagShown());
}

// Follows one profile from the list through OK into the session: name, font, classic setting, date
// format and the remembered flag.
TEST_F(ProfileTest, OkLoadsTheProfileAndRemembersIt) {
    ProfileSpec a = profile(1, "Anna", true);
    ProfileSpec b = profile(7, "Bert");
    b.userfont = "Liberation Mono";
    b.userfontsz = 11;
    b.useclassic = true;
    b.datefmt = "AMERICAN";
    openProfiles({a, b});
    ProfileScreen screen(t->session);
    screen.start();
    auto* list = screen.findChild<QComboBox*>("UCDSx");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->currentText(), "Anna");
    EXPECT_EQ(screen.windowTitle(), "Choose Preferences - BS000S07");
    // Modal, centred, a close box, neither minimize nor maximize.
    const Qt::WindowFlags flags = screen.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(screen.windowModality(), Qt::ApplicationModal);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Allows two pixels in all, since halving odd sizes can move the centre slightly.
    EXPECT_LE((screen.geometry().center() - area.center()).manhattanLength(), 2);
    EXPECT_EQ(screen.findChild<QLabel*>("Label5")->text(), "Cofferly");
    EXPECT_EQ(screen.findChild<QLabel*>("Label1")->text(), "To begin, select your User Profile");
    EXPECT_EQ(screen.findChild<QLabel*>("Label6")->text(), "Font and font sizes");
    EXPECT_EQ(screen.findChild<QPushButton*>("cmdOK")->text(), "OK");

    // Changing the list's selection is enough to refresh the font boxes; no click is needed.
    list->setCurrentIndex(1);
    EXPECT_EQ(screen.findChild<QLineEdit*>("pfontna")->text(), "Liberation Mono");
    EXPECT_EQ(screen.findChild<QLineEdit*>("pfontsz")->text(), "Size= 11");
    screen.show();
    QTest::mouseClick(screen.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    // The screen lives on the caller's stack: closing it schedules nothing
    // that would delete it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.accepted());
    EXPECT_FALSE(screen.isVisible());
    EXPECT_EQ(t->session.vars.number("puusercd").toInt(), 7);
    EXPECT_EQ(t->session.vars.text("puusername").substr(0, 5), "Bert "); // as stored
    EXPECT_EQ(t->session.vars.text("puuserfont"), "Liberation Mono");
    EXPECT_EQ(t->session.vars.number("pufontsize").toInt(), 11);
    EXPECT_TRUE(t->session.vars.logical("puclassic"));
    // Loading reaches beyond the variables: the profile's AMERICAN also changes the session's date
    // format.
    EXPECT_EQ(t->session.dates.format(), DateFormat::American);
    // The flag has moved from Anna to Bert, so Bert is the one offered next time.
    EXPECT_EQ(lastlogins(), (std::vector<bool>{false, true}));
}

TEST_F(ProfileTest, TheCloseBoxLoadsNothing) {
    ProfileSpec a = profile(1, "Anna", true);
    ProfileSpec b = profile(2, "Bert");
    b.showflag = true;
    b.altlang = true;
    openProfiles({a, b});
    ProfileScreen screen(t->session);
    screen.start();
    // Moves to Bert, so that the test can tell what merely showing a profile changes from what OK
    // would load.
    screen.findChild<QComboBox*>("UCDSx")->setCurrentIndex(1);
    screen.show();
    screen.close();
    EXPECT_FALSE(screen.accepted());
    EXPECT_EQ(t->session.vars.number("puusercd").toInt(), 1);
    EXPECT_EQ(t->session.vars.text("puusername"), "");
    // Anna's flag was set at the start. Opening cleared it and only OK sets one, so closing leaves
    // no profile remembered.
    EXPECT_EQ(lastlogins(), (std::vector<bool>{false, false}));
    // The switches of the profile shown last stay.
    EXPECT_TRUE(t->session.vars.logical("pa_altlang"));
    EXPECT_TRUE(t->session.vars.logical("pushowflag"));
}

// The login must still work when userpref cannot be written; only remembering the choice is given
// up.
TEST_F(ProfileTest, AReadOnlyTableChangesNoFlag) {
    StartupSpec spec;
    spec.fipath = t->dataFolder();
    spec.profiles = {profile(1, "Anna"), profile(2, "Bert", true)};
    // Builds the folder without openProfiles, which would open the table before its files are made
    // read-only.
    buildStartupFolder(t->startupFolder(), spec);
    namespace fs = std::filesystem;
    for (const char* f : {"userpref.dbf", "userpref.cdx"})
        if (fs::exists(t->startupFolder() + f))
            fs::permissions(t->startupFolder() + f, fs::perms::owner_read | fs::perms::group_read);
    // A user who may write read-only files (root) still meets a table that
    // is opened read-only, as from a medium that cannot be written.
    const bool canWrite = ::access((t->startupFolder() + "userpref.dbf").c_str(), W_OK) == 0;
    // Either way leads to a read-only table: by the open mode for a user who can write regardless,
    // by the file permissions for the others. The assertion below makes sure of it before anything
    // else is tested.
    t->session.tables.open("userpref", "userpref",
                           canWrite ? tablestore::OpenMode::ReadOnly
                                    : tablestore::OpenMode::Shared);
    ASSERT_TRUE(t->session.tables.table("userpref").isReadOnly());
    ProfileChoice choice(t->session);
    const int row = choice.open();
    // Bert is found by his flag, which shows that the flags are read before any attempt to clear
    // them.
    EXPECT_EQ(choice.rows()[static_cast<std::size_t>(row)].name, "Bert");
    choice.choose(0);
    // Loads Anna into the session, while the table goes on naming Bert as the last login.
    choice.ok();
    EXPECT_EQ(t->session.vars.text("puusername").substr(0, 5), "Anna ");
    EXPECT_EQ(lastlogins(), (std::vector<bool>{false, true})); // unchanged
}

} // namespace
