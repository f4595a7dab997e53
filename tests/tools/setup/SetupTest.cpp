// The installer: its command line, its text data, the start-up folder it
// writes, and its refusal to replace an installation.

#include "SetupTestSupport.h"

#include "DataFolder.h"
#include "Installer.h"
#include "LocalGuide.h"
#include "SetupOptions.h"
#include "SetupTexts.h"
#include "StagedFolder.h"
#include "StartupFolder.h"

#include "foundation/TableDictionary.h"
#include "runtime/forms/Captions.h"
#include "support/ChildProcess.h"

#include <QImage>
#include <QProcess>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace cofferly::setup {
namespace {

using testing::FixedClock;
using ::testing::HasSubstr;
using testing::readTable;
using testing::Row;
using testing::TempFolder;

// The day shared by the tests below. Those that need a second, different set of tables install
// again for kToday.addDays(40).
const Date kToday = Date::fromYmd(2026, 12, 22);

// A file that cannot be opened reads as an empty string, so a missing guide page fails its
// HasSubstr check instead of throwing.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The lambda keeps its own copy of the map and so outlives the argument. An unset variable comes
// back as an empty string, which the parser cannot tell from one that is set but empty.
EnvLookup envOf(std::map<std::string, std::string> vars) {
    return [vars](const char* name) {
        auto it = vars.find(name);
        return it == vars.end() ? std::string() : it->second;
    };
}

// ---------------------------------------------------------------- options

TEST(SetupOptionsTest, DefaultsFollowTheLocalDataFolderAndTheProgram) {
    // XDG_DATA_HOME wins although HOME is set too. The data folder defaults to data/ inside the
    // start-up folder, and the program folder gets the closing slash that later path joins rely
    // on.
    const auto xdg = parseSetupOptions({}, envOf({{"XDG_DATA_HOME", "/x/share"}, {"HOME", "/h"}}),
                                       "/opt/cof/bin", "/cwd");
    ASSERT_TRUE(xdg.options) << xdg.error;
    EXPECT_EQ(xdg.options->startupFolder, "/x/share/Wendleworks/cofferly 4/");
    EXPECT_EQ(xdg.options->dataFolder, "/x/share/Wendleworks/cofferly 4/data/");
    EXPECT_EQ(xdg.options->programsFolder, "/opt/cof/bin/");
    EXPECT_TRUE(xdg.options->demo);
    EXPECT_FALSE(xdg.options->force);
    EXPECT_FALSE(xdg.options->today);

    // Without XDG_DATA_HOME the base is .local/share under HOME. With neither variable there is no
    // base for the default folders, so the parser returns no options.
    const auto home = parseSetupOptions({}, envOf({{"HOME", "/h"}}), "/p", "/cwd");
    ASSERT_TRUE(home.options);
    EXPECT_EQ(home.options->startupFolder, "/h/.local/share/Wendleworks/cofferly 4/");

    EXPECT_FALSE(parseSetupOptions({}, envOf({}), "/p", "/cwd").options);
}

TEST(SetupOptionsTest, TheDemoCommandLine) {
    // Relative folders are resolved against the last argument, so demo/startup becomes
    // /work/demo/startup/, while /d/data only gains its slash. The environment is empty, which
    // works because both folders are given.
    const auto r =
        parseSetupOptions({"--startup", "demo/startup", "--data", "/d/data", "--demo", "--programs",
                           "build/bin", "--today", "2024-02-29", "--force"},
                          envOf({}), "/p", "/work");
    ASSERT_TRUE(r.options) << r.error;
    EXPECT_EQ(r.options->startupFolder, "/work/demo/startup/");
    EXPECT_EQ(r.options->dataFolder, "/d/data/");
    EXPECT_EQ(r.options->programsFolder, "/work/build/bin/");
    EXPECT_EQ(r.options->today, Date::fromYmd(2024, 2, 29));
    EXPECT_TRUE(r.options->force);
    EXPECT_TRUE(r.options->demo);
    // Demo mode is the default, so --empty is what turns it off.
    EXPECT_FALSE(parseSetupOptions({"--empty"}, envOf({{"HOME", "/h"}}), "/p", "/w").options->demo);
}

TEST(SetupOptionsTest, RefusedCommandLines) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* error;
    };
    // The date 2026-02-30 has the right form but no such day exists. In the last case /a/x/../b/
    // is the same folder as /a/b, so paths must be normalised before they are compared.
    const Case cases[] = {
        {"both modes", {"--demo", "--empty"}, "exclude each other"},
        {"impossible date", {"--today", "2026-02-30"}, "YYYY-MM-DD"},
        {"other date form", {"--today", "22/12/2026"}, "YYYY-MM-DD"},
        {"missing value", {"--startup"}, "needs a value"},
        {"unknown", {"--overwrite"}, "unknown argument"},
        {"one folder for both", {"--startup", "/a/b", "--data", "/a/x/../b/"}, "must differ"},
    };
    for (const Case& c : cases) {
        // HOME is set so that the default folders exist and each line is refused for its own
        // reason, not for want of a folder.
        const auto r = parseSetupOptions(c.args, envOf({{"HOME", "/h"}}), "/p", "/w");
        EXPECT_FALSE(r.options) << c.name;
        EXPECT_THAT(r.error, HasSubstr(c.error)) << c.name;
    }
}

// ---------------------------------------------------------------- texts

TEST(SetupTextsTest, TextTablesUnescapeAndReportBadLines) {
    // The text has a comment, a row ending in CR LF, an empty line and a second row, so two rows
    // remain. A backslash followed by n becomes a line break, and a doubled backslash becomes one.
    const auto rows =
        parseTextTable("# comment\nA\tline one\\nline two\r\n\nB\tback\\\\slash\n", 2, "t.tsv");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1], "line one\nline two");
    EXPECT_EQ(rows[1][1], "back\\slash");
    try {
        // The second line has one field where two are asked for. The error has to name the source
        // and the line, here t.tsv:2, so that an entry can be found in a long table.
        parseTextTable("A\tB\nC\n", 2, "t.tsv");
        FAIL() << "a short line was accepted";
    } catch (const TextDataError& e) {
        EXPECT_THAT(e.what(), HasSubstr("t.tsv:2"));
    }
}

// ---------------------------------------------------------------- start-up folder

// One installation shared by the read-only checks below.
class InstalledStartupTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The tests share the result, so a test that
    // changed a file here would affect those after it.
    static void SetUpTestSuite() {
        s_root = new TempFolder;
        SetupOptions o;
        o.startupFolder = s_root->folder() + "startup/";
        o.dataFolder = s_root->folder() + "data/";
        o.programsFolder = s_root->folder();
        o.today = kToday;
        std::ostringstream out;
        install(o, FixedClock(kToday), out);
    }
    // Runs once after the suite's last test. If the suite is repeated, SetUpTestSuite makes a new
    // folder.
    static void TearDownTestSuite() {
        delete s_root;
        s_root = nullptr;
    }
    static std::string startup() { return s_root->folder() + "startup/"; }
    static std::string data() { return s_root->folder() + "data/"; }

    // Indexes a table by its callcode. Of two rows with the same code the later one wins, so this
    // map does not show duplicates.
    static std::map<std::string, Row> byCode(const std::string& table) {
        std::map<std::string, Row> out;
        for (Row& r : readTable(startup(), table))
            out[r.str("callcode")] = r;
        return out;
    }

    static TempFolder* s_root;
};
TempFolder* InstalledStartupTest::s_root = nullptr;

TEST_F(InstalledStartupTest, EveryTableOpensWithTheDictionarysFieldsAndTags) {
    const TableDictionary& dict = TableDictionary::standard();
    // Applied to the start-up and the data tables alike. The dictionary check compares the
    // structure, and selecting each tag in turn shows that the index can be used under that name.
    auto checkAll = [&](const std::string& folder, const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            SCOPED_TRACE(folder + name);
            auto t = tablestore::openTable(folder + name + ".dbf", tablestore::OpenMode::ReadOnly);
            const TableCheck check = dict.check(*t, name);
            EXPECT_TRUE(check.ok()) << check.describe();
            for (const tablestore::TagDef& tag : t->tags())
                EXPECT_NO_THROW(t->setOrder(tag.name));
        }
    };
    checkAll(startup(), startupTableNames());
    checkAll(data(), dataTableNames());
    // The launcher takes a folder as a start-up folder by these five.
    for (const char* f : {"syspaths", "parametr", "userpref", "wsecfile", "formposn"})
        EXPECT_TRUE(std::filesystem::exists(startup() + f + ".dbf")) << f;
}

TEST_F(InstalledStartupTest, SettingsPointAtTheDataFolder) {
    const auto syspaths = readTable(startup(), "syspaths");
    ASSERT_EQ(syspaths.size(), 1u);
    EXPECT_EQ(syspaths[0].str("fipath"), data());
    EXPECT_EQ(syspaths[0].str("uglocpath"), "../guide/");
    EXPECT_THAT(syspaths[0].str("ugrempath"), HasSubstr("https://"));

    const auto dblist = readTable(startup(), "dblist");
    ASSERT_EQ(dblist.size(), 1u);
    // startdbno names the entry of dblist to open at the start, so the two numbers must agree, and
    // both records must lead to the same data folder.
    EXPECT_EQ(dblist[0].num("dbno"), syspaths[0].num("startdbno"));
    EXPECT_EQ(dblist[0].str("folderpath"), data());
    EXPECT_FALSE(dblist[0].str("trypath").empty()); // full path: no drive letter in front
    // The suite passes kToday both as o.today and to the clock, so this holds whichever of the two
    // supplied the day.
    EXPECT_EQ(dblist[0].day("lastuseddt"), kToday);
    EXPECT_EQ(dblist[0].str("lastusedti"), "09:41");

    const auto parametr = readTable(startup(), "parametr");
    ASSERT_EQ(parametr.size(), 1u);
    EXPECT_EQ(parametr[0].str("datefmt"), "BRITISH");
    // rfind() with position 0 looks at the beginning of the text only and returns 0 exactly when
    // it starts with "CY".
    EXPECT_NE(parametr[0].str("sysissue").rfind("CY", 0), 0u) << "edition with currencies";
    const auto userpref = readTable(startup(), "userpref");
    ASSERT_EQ(userpref.size(), 1u) << "one profile: no profile choice at start-up";
    EXPECT_EQ(userpref[0].num("usercd"), 1);
    EXPECT_EQ(userpref[0].str("userguid"), "L") << "the local guide is installed";

    const auto users = readTable(startup(), "wsecfile");
    // The start-up folder has a wsecfile of its own with just the supervisor, user 1. The demo
    // data folder's table of the same name holds three users.
    ASSERT_EQ(users.size(), 1u);
    EXPECT_EQ(users[0].num("usercd"), 1);
    for (const char* empty : {"formposn", "mydisks", "errfile", "formlist"})
        EXPECT_TRUE(readTable(startup(), empty).empty()) << empty;
}

TEST_F(InstalledStartupTest, MessagesHoldEveryCodeInBothLanguages) {
    std::vector<std::string> codes = {
        "BS-Reports", "BS100S0401", "BS100S0402", "BS403S0201", "BS403S0202", "BS403S0203",
        "BS403S0204", "BS403S0205", "BS403S0206", "BS403S0207", "BS403S0210", "BS403S0401",
        "BL403S0208", "BL403S0209", "BL403S0212", "BL403S0213", "BL403S0214", "BL403S0215",
        "BL403S0401", "BL403S0402", "BL403S0403", "BL403S0404", "BL403S0405", "BLBALLOONS",
        "BLBS000S01", "BLMAINSC01", "BLOPTIONS",  "CALINITS"};
    // Adds twelve codes, BS421S0134 to BS421S0145, one for each month beginning with January.
    // BS421S0136 is therefore March.
    for (int m = 134; m <= 145; ++m)
        codes.push_back("BS421S0" + std::to_string(m));
    for (int d = 1; d <= 7; ++d)
        codes.push_back("CALDAY" + std::to_string(d));
    const auto messages = byCode("messages");
    const auto language = readTable(startup(), "language");
    ASSERT_EQ(language.size(), 1u);
    for (const std::string& code : codes) {
        // Uses find() because messages[code] would insert an empty row for a missing code and hide
        // which of the two went wrong. The text in mesage is English and the one in omesage is
        // German.
        auto it = messages.find(code);
        ASSERT_NE(it, messages.end()) << code;
        EXPECT_FALSE(it->second.str("mesage").empty()) << code;
        EXPECT_FALSE(it->second.str("omesage").empty()) << code;
        EXPECT_EQ(it->second.num("altlangno"), language[0].num("altlangno")) << code;
    }
    // makeMONTHS keeps 14 characters of a month's name.
    EXPECT_EQ(messages.at("BS421S0136").str("mesage"), "March");
    EXPECT_EQ(messages.at("BS421S0136").str("omesage"), "März");
    EXPECT_EQ(messages.at("BS421S0134").str("omesage"), "Januar");
    // The calendar's words: weekday names Sunday first, the initials as one list.
    EXPECT_EQ(messages.at("CALDAY1").str("mesage"), "Sunday");
    EXPECT_EQ(messages.at("CALDAY4").str("omesage"), "Mittwoch");
    EXPECT_EQ(messages.at("CALDAY7").str("omesage"), "Samstag");
    EXPECT_EQ(messages.at("CALINITS").str("mesage"), "S|M|T|W|T|F|S");
    EXPECT_EQ(messages.at("CALINITS").str("omesage"), "So|Mo|Di|Mi|Do|Fr|Sa");
    // Help texts keep their paragraphs.
    EXPECT_THAT(messages.at("BS403S0401").str("mesage"), HasSubstr("\n\n"));
}

TEST_F(InstalledStartupTest, EveryHelpCodeHasItsUserGuidePage) {
    const auto links = byCode("uglinks");
    // These codes are listed by hand because the loop below, which derives page codes from the
    // messages, does not cover them all.
    std::set<std::string> codes = {"UGINFORM01", "UG100S0403", "UG100S0404", "UG217S0101",
                                   "UG403S0201", "UG403S0202", "UG403S0203", "UG403S0204",
                                   "UG403S0205", "UG403S0206", "UG403S0207", "UG403S0210",
                                   "UG403S0211", "UG403S0406", "chkBALLOON"};
    // The help screen links a text help to the page whose code has "UG"
    // in place of its first two letters.
    for (const auto& [code, row] : byCode("messages"))
        if (code.rfind("BS", 0) == 0 && code.rfind("BS421S01", 0) != 0)
            codes.insert("UG" + code.substr(2));
    // By the rule above BS403S0401 asks for UG403S0401. The month names share the prefix BS421S01
    // and are left out, as they are words and not help texts.
    for (const std::string& code : codes) {
        auto it = links.find(code);
        ASSERT_NE(it, links.end()) << code;
        EXPECT_FALSE(it->second.str("ugremurl").empty()) << code;
        EXPECT_FALSE(it->second.str("uglocurl").empty()) << code;
    }
}

TEST_F(InstalledStartupTest, LocalGuideHasEveryPageWithItsHelpText) {
    // uglocpath "../guide/" stands for the start-up folder's guide/.
    for (const auto& [code, link] : byCode("uglinks")) {
        // The local address in uglinks is relative to the guide folder. A missing page reads as
        // empty text and fails on its heading, with the code in the message.
        const std::string page = fileText(startup() + "guide/" + link.str("uglocurl"));
        EXPECT_THAT(page, HasSubstr("<h1>" + link.str("descript") + "</h1>")) << code;
    }
    EXPECT_THAT(fileText(startup() + "guide/accounts-statements.html"),
                HasSubstr("Auszugsnummer und Anfangssaldo"));
    // An empty line separates paragraphs, a single line break turns into a br element, and the
    // characters special to HTML are escaped.
    EXPECT_EQ(htmlParagraphs("a<b & \"c\"\nsame\n\nnext"),
              "<p>a&lt;b &amp; &quot;c&quot;<br>\nsame</p>\n<p>next</p>\n");
}

TEST_F(InstalledStartupTest, ProgramTreeHoldsEveryMenuProgramInTreeOrder) {
    const auto nodes = readTable(startup(), "nodefile");
    // Keeps pointers into nodes, which must therefore stay in scope and unchanged until the
    // favourites are compared.
    std::map<std::string, const Row*> byKey;
    std::map<std::string, int> programCount;
    std::map<std::string, std::string> headingPad;
    for (const Row& n : nodes) {
        SCOPED_TRACE(n.str("key"));
        EXPECT_TRUE(byKey.emplace(n.str("key"), &n).second) << "duplicate key";
        EXPECT_FALSE(n.str("etext").empty());
        EXPECT_FALSE(n.str("otext").empty());
        // A parent of "0_" marks a heading, which has no program of its own. Its pad is stored
        // here so that the programs after it can be compared with it, which works only if the
        // table lists headings first.
        if (n.str("parent") == "0_") {
            EXPECT_TRUE(n.str("progname").empty());
            headingPad[n.str("key")] = n.str("padname");
        } else {
            // A program follows its heading and carries the heading's pad.
            ASSERT_TRUE(headingPad.count(n.str("parent"))) << "parent not read before";
            EXPECT_EQ(n.str("padname"), headingPad[n.str("parent")]);
            ++programCount[n.str("progname")];
        }
    }
    const char* menuPrograms[] = {
        "BS496", "BS426", "BS481", "BS491", "BS495", "BS492", "BS493", "BS494", "BS912", "BS499",
        "BS497", "BS498", "BS428", "BS403", "BS415", "BS420", "BS416", "BS430", "BS423", "BS424",
        "BS414", "BS411", "BS490", "BS404", "BS421", "BS429", "BS412", "BS408", "BS418", "BS427",
        "BS409", "BS410", "BS419", "BS422", "BS425", "BS901", "BS442", "BS443", "BS441", "BS448",
        "BS446", "BS447", "BS402", "BS453", "BS456", "BS400"};
    // A code missing from the tree counts as 0 through operator[], so this finds programs left out
    // as well as those listed twice.
    for (const char* code : menuPrograms)
        EXPECT_EQ(programCount[code], 1) << code;
    std::set<std::string> pads;
    for (const auto& [key, pad] : headingPad)
        pads.insert(pad);
    for (const char* pad :
         {"FILE", "SETUP", "SECURITY", "TRANSACTIONS", "BUSINESS", "TOOLS", "TRANSLATE", "HELP"})
        EXPECT_TRUE(pads.count(pad)) << pad;

    // A heading is a favourite exactly when one of its programs is.
    std::map<std::string, bool> anyFavourite;
    for (const Row& n : nodes)
        if (n.str("parent") != "0_" && n.flag("favourite"))
            anyFavourite[n.str("parent")] = true;
    // For a heading without favourite programs anyFavourite[key] yields false, so the comparison
    // covers both directions of the rule.
    for (const auto& [key, pad] : headingPad)
        EXPECT_EQ(byKey[key]->flag("favourite"), anyFavourite[key]) << key;
    EXPECT_FALSE(anyFavourite.empty());

    // The data-driven menu finds a pad's heading by tag padname.
    auto t = tablestore::openTable(startup() + "nodefile.dbf", tablestore::OpenMode::ReadOnly);
    t->setOrder("padname");
    // The key is filled with blanks to twelve characters because an index on a character field
    // keeps the field's trailing blanks.
    ASSERT_TRUE(t->seek(std::string("SETUP       ")));
    EXPECT_EQ(t->trimmed("etext"), "Setup");
    EXPECT_EQ(t->trimmed("otext"), "Einrichtung");
}

TEST_F(InstalledStartupTest, CaptionsCoverEveryScreenUnderTheRuntimesKeys) {
    const auto rows = readTable(startup(), "captions");
    // A caption is identified by form, parent and control together. The bar between the parts
    // keeps "AB" with "C" apart from "A" with "BC".
    std::set<std::string> forms, keys;
    for (const Row& r : rows) {
        forms.insert(r.str("formcd"));
        EXPECT_TRUE(
            keys.insert(r.str("formcd") + "|" + r.str("dadname") + "|" + r.str("labelname")).second)
            << "duplicate caption key " << r.str("formcd") << " " << r.str("labelname");
        EXPECT_FALSE(r.str("ocaption").empty()) << r.str("labelname");
    }
    for (const char* form : {"MAINFORM", "MAINFRM2", "MUSCREN4", "MUSCREEN", "BS000S07", "BS000S01",
                             "BS100S04", "XH217S01", "BS403S02", "BS403S04"})
        EXPECT_TRUE(forms.count(form)) << form;
    // No caption was cut: every text reads back whole.
    std::size_t n = 0;
    // Relies on the rows standing in the order of captionTexts(), so the row at n belongs to the
    // text at n. The bound is asserted before the row is used.
    for (const CaptionText& c : captionTexts()) {
        ASSERT_LT(n, rows.size());
        EXPECT_EQ(rows[n].str("ecaption"), c.english);
        EXPECT_EQ(rows[n].str("ocaption"), c.german);
        ++n;
    }

    auto t = tablestore::openTable(startup() + "captions.dbf", tablestore::OpenMode::ReadOnly);
    t->setOrder("fcdxlna");
    struct Lookup {
        const char *form, *dad, *control, *german;
    };
    // Three shapes of key: a control inside a group, a form's own title with an empty parent, and
    // a control whose parent is the form itself.
    for (const Lookup& l :
         {Lookup{"BS100S04", "OG1", "Option1", "Das Online-Benutzerhandbuch öffnen"},
          Lookup{"XH217S01", "", "XH217S01", "Startbildschirm"},
          Lookup{"BS403S04", "BS403S04", "chkOverRide", "Geschützte Buchungen übergehen (-o-)"}}) {
        // The key comes from the runtime's own captionKey(), so an index built in another layout
        // fails here and not first in the running program.
        ASSERT_TRUE(t->seek(runtime::captionKey(l.form, l.dad, l.control))) << l.control;
        EXPECT_EQ(t->trimmed("ocaption"), l.german);
    }
    // The launcher reads the language number from the first record.
    const auto language = readTable(startup(), "language");
    EXPECT_EQ(rows.front().num("altlangno"), language[0].num("altlangno"));
}

TEST_F(InstalledStartupTest, FlagsArePicturesOfTheTwoLanguages) {
    const auto language = readTable(startup(), "language");
    ASSERT_EQ(language.size(), 1u);
    EXPECT_EQ(language[0].str("olangname"), "Deutsch");
    std::map<std::int64_t, QImage> flags;
    for (const Row& f : readTable(startup(), "flags")) {
        // Takes the picture straight from the row's values, where std::get throws if the field is
        // not held as a string. The string serves as a byte buffer, so its size is passed along
        // and zero bytes do no harm.
        const std::string bytes = std::get<std::string>(f.values.at("flagstrpic"));
        QImage img;
        ASSERT_TRUE(img.loadFromData(reinterpret_cast<const uchar*>(bytes.data()),
                                     static_cast<int>(bytes.size()), "PNG"));
        flags[f.num("flagno")] = img;
    }
    // The language record names its two flags by number. Both must exist before flags[] is used,
    // which would otherwise add an empty image.
    ASSERT_TRUE(flags.count(language[0].num("oflagno")));
    ASSERT_TRUE(flags.count(language[0].num("eflagno")));
    const QImage& german = flags[language[0].num("oflagno")];
    EXPECT_EQ(german.width(), 60);
    EXPECT_EQ(german.height(), 36);
    // With a height of 36 each of the three stripes takes 12 rows, so rows 2, 18 and 33 fall into
    // the black, the red and the gold one.
    EXPECT_EQ(german.pixel(30, 2), qRgb(0, 0, 0));
    EXPECT_EQ(german.pixel(30, 18), qRgb(221, 0, 0));
    EXPECT_EQ(german.pixel(30, 33), qRgb(255, 206, 0));
    const QImage& english = flags[language[0].num("eflagno")];
    // White near the corner, red in the centre and red at the left edge of the middle row show a
    // red cross on white whose bar runs to the border.
    EXPECT_EQ(english.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(english.pixel(30, 18), qRgb(206, 17, 36));
    EXPECT_EQ(english.pixel(2, 18), qRgb(206, 17, 36));
}

TEST_F(InstalledStartupTest, TheDemoProfileStartsWithOneOfItsOwnJpegPictures) {
    const auto userpref = readTable(startup(), "userpref");
    ASSERT_EQ(userpref.size(), 1u);
    const std::string picture = userpref[0].str("screnimage");
    EXPECT_EQ(picture, startup() + "pictures/dawn.jpg");
    std::set<std::string> sizes;
    for (const char* file : {"dawn.jpg", "noon.jpg", "dusk.jpg"}) {
        const std::string path = startup() + "pictures/" + file;
        const std::string bytes = fileText(path);
        // Looks at the size first, then at the opening bytes, and finally lets Qt decode the file
        // as JPG, so a picture of another format under a .jpg name fails.
        ASSERT_GE(bytes.size(), 3u) << path;
        EXPECT_EQ(bytes.substr(0, 3), std::string("\xFF\xD8\xFF")) << "a JPEG file: " << path;
        QImage img;
        ASSERT_TRUE(img.load(QString::fromStdString(path), "JPG")) << path;
        sizes.insert(std::to_string(img.width()) + "x" + std::to_string(img.height()));
    }
    // A set with one entry means that the three pictures are of the same size.
    EXPECT_EQ(sizes, std::set<std::string>{"800x500"});
}

// ---------------------------------------------------------------- refusing and forcing

TEST(InstallerTest, RefusesAnExistingInstallationUnlessForced) {
    TempFolder root;
    SetupOptions o;
    o.startupFolder = root.folder() + "startup/";
    o.dataFolder = root.folder() + "data/";
    o.programsFolder = root.folder();
    o.today = kToday;
    std::ostringstream out;
    install(o, FixedClock(kToday), out);

    // The temporary stream closes at the end of the statement, so the note is on disk before the
    // next installation. It stands for a user's file among the tables.
    std::ofstream(o.startupFolder + "notes.txt") << "mine";
    const std::string before = fileText(o.dataFolder + "trans.dbf");
    // With another day a second installation would write different tables. If trans.dbf is
    // unchanged afterwards, the refusal came before any data was replaced.
    o.today = kToday.addDays(40);
    try {
        install(o, FixedClock(kToday), out);
        FAIL() << "a second installation was written";
    } catch (const SetupError& e) {
        EXPECT_EQ(e.exitCode(), kExitExists);
        EXPECT_THAT(e.what(), HasSubstr("--force"));
    }
    EXPECT_EQ(fileText(o.dataFolder + "trans.dbf"), before);

    // Only the data folder holds tables: still refused, start-up untouched.
    TempFolder other;
    // Pairs a new start-up folder with the occupied data folder. The start-up folder must not even
    // be created, so both folders are examined before either is written.
    SetupOptions d = o;
    d.startupFolder = other.folder() + "fresh/";
    EXPECT_THROW(install(d, FixedClock(kToday), out), SetupError);
    EXPECT_FALSE(std::filesystem::exists(d.startupFolder));

    // Force replaces the tables but leaves files that are not the installer's own, so the note
    // survives.
    o.force = true;
    install(o, FixedClock(kToday), out);
    EXPECT_NE(fileText(o.dataFolder + "trans.dbf"), before);
    EXPECT_EQ(fileText(o.startupFolder + "notes.txt"), "mine");
    EXPECT_EQ(readTable(o.startupFolder, "syspaths").size(), 1u);
}

// Every file of a folder with its contents, for comparing before and after.
std::map<std::string, std::string> folderFiles(const std::string& folder) {
    // Paths are stored relative to the folder. Empty folders do not appear here, which is why
    // entriesUnder() is used beside it to find leftovers.
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[std::filesystem::relative(e.path(), folder).string()] =
                fileText(e.path().string());
    return files;
}

// A forced reinstallation that fails part way (here: the file-size limit,
// as on a full disk) leaves the old installation whole, and nothing else.
TEST(InstallerTest, FailedForceLeavesTheOldInstallation) {
    TempFolder root;
    SetupOptions o;
    o.startupFolder = root.folder() + "startup/";
    o.dataFolder = root.folder() + "data/";
    o.programsFolder = root.folder();
    o.today = kToday;
    std::ostringstream out;
    install(o, FixedClock(kToday), out);
    const auto startupBefore = folderFiles(o.startupFolder);
    const auto dataBefore = folderFiles(o.dataFolder);
    // Makes sure that there is a real installation to lose, since comparing two nearly empty
    // folders would show little.
    ASSERT_GE(dataBefore.size(), 25u);

    o.force = true;
    o.today = kToday.addDays(40);
    // The limit is set in a child process, because it holds for a whole process and a lowered hard
    // limit cannot normally be raised again. The parent goes on without it.
    const pid_t pid = cofferly::testing::spawn([&] {
        // Writing past the limit raises SIGXFSZ, which ends the process by default. With the
        // signal ignored the write fails with an error, and install() can react as it would to a
        // full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit lim {};
        lim.rlim_cur = lim.rlim_max = 96 * 1024;
        setrlimit(RLIMIT_FSIZE, &lim);
        try {
            std::ostringstream ignored;
            install(o, FixedClock(kToday), ignored);
        } catch (const SetupError& e) {
            // The exit status carries the result to the parent: 0 for the expected failure, 2 for
            // another SetupError. _exit() runs no destructors, so the child does not clean up the
            // folder that the parent still needs.
            _exit(e.exitCode() == kExitFailed ? 0 : 2);
        }
        _exit(1); // written in full under the limit: the test proves nothing
    });
    ASSERT_EQ(cofferly::testing::waitFor(pid), 0);
    EXPECT_EQ(folderFiles(o.startupFolder), startupBefore);
    EXPECT_EQ(folderFiles(o.dataFolder), dataBefore);

    // The same run without the limit replaces the installation.
    install(o, FixedClock(kToday), out);
    EXPECT_NE(folderFiles(o.dataFolder), dataBefore);
    EXPECT_EQ(folderFiles(o.dataFolder).size(), dataBefore.size());
}

// Every entry under `folder` (empty folders too), so leftovers show.
std::set<std::string> entriesUnder(const std::string& folder) {
    // Lists names without contents, folders included, so an empty staging or backup folder counts
    // as a difference.
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder))
        names.insert(std::filesystem::relative(e.path(), folder).string());
    return names;
}

// The swap of new files into place, stopped at a file part way (a failure,
// or a kill that the next run undoes), leaves the old installation whole and
// no staging or backup folder; a swap that completes leaves neither either.
TEST(InstallerTest, SwapStoppedAtAnyFileLeavesTheOldInstallation) {
    TempFolder root;
    SetupOptions o;
    o.startupFolder = root.folder() + "startup/";
    o.dataFolder = root.folder() + "data/";
    o.programsFolder = root.folder();
    o.today = kToday;
    std::ostringstream out;
    install(o, FixedClock(kToday), out);
    std::ofstream(o.dataFolder + "notes.txt") << "mine";
    const auto startupEntries = entriesUnder(o.startupFolder);
    const auto dataEntries = entriesUnder(o.dataFolder);
    // The later comparisons are made against these two lists, so the lists themselves must be free
    // of the installer's working folders.
    for (const std::string& name : startupEntries)
        EXPECT_EQ(name.find(".cofferly-setup"), std::string::npos) << name;
    for (const std::string& name : dataEntries)
        EXPECT_EQ(name.find(".cofferly-setup"), std::string::npos) << name;
    const auto startupBefore = folderFiles(o.startupFolder);
    const auto dataBefore = folderFiles(o.dataFolder);

    o.force = true;
    o.today = kToday.addDays(40);
    int files = 0;
    // The callback is called once for each file moved in. This full run counts the calls, and the
    // stopping points below are derived from the number.
    install(o, FixedClock(kToday), out, [&](const std::string&) { ++files; });
    ASSERT_GT(files, 30);
    EXPECT_NE(folderFiles(o.dataFolder), dataBefore);
    EXPECT_EQ(entriesUnder(o.dataFolder), dataEntries);
    EXPECT_EQ(entriesUnder(o.startupFolder), startupEntries);
    // The first installation again, to stop the swaps of the second.
    o.today = kToday;
    // Installing for the first day again must give the same bytes as before. The assertion matters
    // because startupBefore and dataBefore serve as the reference from here on.
    install(o, FixedClock(kToday), out);
    ASSERT_EQ(folderFiles(o.dataFolder), dataBefore);
    o.today = kToday.addDays(40);

    // Stopped by a failure: the files that moved in go back at once.
    for (int stopAt : {1, 5, files / 3, files / 2 + 1, files - 1, files}) {
        // With 40 files the swap would stop at files 1, 5, 13, 21, 39 and 40. No new installation
        // is needed between the rounds, as each one has to end with the old files in place.
        int n = 0;
        EXPECT_THROW(install(o, FixedClock(kToday), out,
                             [&](const std::string& file) {
                                 // Throws on the call numbered stopAt. install() has to catch the
                                 // file system error, move the files back and report a SetupError
                                 // in its place.
                                 if (++n == stopAt)
                                     throw std::filesystem::filesystem_error(
                                         "stopped", file,
                                         std::make_error_code(std::errc::io_error));
                             }),
                     SetupError)
            << stopAt;
        EXPECT_EQ(folderFiles(o.startupFolder), startupBefore) << stopAt;
        EXPECT_EQ(folderFiles(o.dataFolder), dataBefore) << stopAt;
        EXPECT_EQ(entriesUnder(o.dataFolder), dataEntries) << stopAt;
        EXPECT_EQ(entriesUnder(o.startupFolder), startupEntries) << stopAt;
    }
    // Killed: the next run undoes the half-done swap before it starts.
    for (int stopAt : {1, files / 2, files}) {
        const pid_t pid = cofferly::testing::spawn([&] {
            int n = 0;
            std::ostringstream ignored;
            install(o, FixedClock(kToday), ignored, [&](const std::string&) {
                // _exit() skips stack unwinding, so none of the code that handles a failure runs
                // and the folders stay as a kill would leave them.
                if (++n == stopAt)
                    _exit(0);
            });
            // Reached when the installation ends before the callback has counted to stopAt. The
            // parent then sees status 1 and stops the test.
            _exit(1);
        });
        ASSERT_EQ(cofferly::testing::waitFor(pid), 0);
        EXPECT_NE(folderFiles(o.dataFolder), dataBefore); // half swapped
        SetupOptions check = o;
        // Without force the run may repair but not replace. The refusal that follows shows that
        // the old installation was found again after the undo.
        check.force = false;
        std::ostringstream said;
        EXPECT_THROW(install(check, FixedClock(kToday), said), SetupError); // refused, but undone
        EXPECT_THAT(said.str(), HasSubstr("Undid the interrupted installation in "));
        EXPECT_EQ(folderFiles(o.startupFolder), startupBefore) << stopAt;
        EXPECT_EQ(folderFiles(o.dataFolder), dataBefore) << stopAt;
        EXPECT_EQ(entriesUnder(o.dataFolder), dataEntries) << stopAt;
        EXPECT_EQ(entriesUnder(o.startupFolder), startupEntries) << stopAt;
    }
}

// A first installation and a forced second one whose tables differ, with
// the old files to compare against. The data folder also holds old table
// files the new installation does not write (they go to the backup though
// no new file replaces them).
struct Reinstall {
    // Declared before the members that describe its contents, so the folder outlives them when the
    // struct is destroyed.
    TempFolder root;
    SetupOptions o;
    std::map<std::string, std::string> startupBefore, dataBefore;
    std::set<std::string> startupEntries, dataEntries;
    int files = 0; // files the second run moves in

    // The order counts: the extra table files come before the snapshots, so they belong to the old
    // state, and force and the later day are set last, so each later install(o, ...) is the second
    // run.
    Reinstall() {
        o.startupFolder = root.folder() + "startup/";
        o.dataFolder = root.folder() + "data/";
        o.programsFolder = root.folder();
        o.today = kToday;
        std::ostringstream out;
        install(o, FixedClock(kToday), out);
        // These names differ in case from the tables trans and banks. The installer matches table
        // files without regard to case, so on a case-sensitive file system they are old files
        // beside the regular ones.
        std::ofstream(o.dataFolder + "Trans.fpt") << "old memo";
        std::ofstream(o.dataFolder + "BANKS.CDX") << "old index";
        startupBefore = folderFiles(o.startupFolder);
        dataBefore = folderFiles(o.dataFolder);
        startupEntries = entriesUnder(o.startupFolder);
        dataEntries = entriesUnder(o.dataFolder);
        o.force = true;
        o.today = kToday.addDays(40);
        // Counted on a copy, so the folders keep the first installation.
        TempFolder counting;
        SetupOptions c = o;
        c.startupFolder = counting.folder() + "startup/";
        c.dataFolder = counting.folder() + "data/";
        install(c, FixedClock(kToday), out, [&](const std::string&) { ++files; });
    }

    // The second run killed as the start-up folder's last file moves in: the
    // data folder, which swaps first, has every new file in.
    void killAtLastStartupFile() {
        // Runs in a child because the callback ends its process. Each use needs the old
        // installation in place, which expectUndoneByTheNextRun() provides again afterwards.
        const pid_t pid = cofferly::testing::spawn([&] {
            int n = 0;
            std::ostringstream ignored;
            install(o, FixedClock(kToday), ignored, [&](const std::string&) {
                if (++n == files)
                    _exit(0);
            });
            _exit(1);
        });
        ASSERT_EQ(cofferly::testing::waitFor(pid), 0);
        // Shows that the kill left the data folder changed. Without this the undo that follows
        // might have nothing to do.
        ASSERT_NE(folderFiles(o.dataFolder), dataBefore);
    }

    // The next run, which is refused as a second installation once it has
    // undone the killed one: the old installation is there, whole.
    void expectUndoneByTheNextRun(const std::string& label) {
        // Works on a copy of the options so that o keeps force for the next
        // killAtLastStartupFile().
        SetupOptions check = o;
        check.force = false;
        std::ostringstream said;
        EXPECT_THROW(install(check, FixedClock(kToday), said), SetupError) << label;
        EXPECT_THAT(said.str(), HasSubstr("Undid the interrupted installation in " + o.dataFolder))
            << label;
        EXPECT_EQ(folderFiles(o.dataFolder), dataBefore) << label;
        EXPECT_EQ(folderFiles(o.startupFolder), startupBefore) << label;
        EXPECT_EQ(entriesUnder(o.dataFolder), dataEntries) << label;
        EXPECT_EQ(entriesUnder(o.startupFolder), startupEntries) << label;
    }
};

// The tests build paths from these two names to prepare or count half-done swaps, so they must
// match the names the installer uses. The folder strings end in a slash, and the names are simply
// appended.
const std::string kBackupName = ".cofferly-setup-old";
const std::string kStagingName = ".cofferly-setup-new";

// Files an undo of `folder` moves back (its backup less the list).
int filesToMoveBack(const std::string& folder) {
    // Names starting with .added-files are the swap's own lists and not old files, so they are
    // left out of the count. The prefix also covers the unfinished list ending in .part.
    int n = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder + kBackupName))
        n += e.is_regular_file() && e.path().filename().string().rfind(".added-files", 0) != 0;
    return n;
}

// What a kill leaves that the old per-folder recovery got wrong: the data
// folder's swap finished (its staging gone) while the start-up folder's had
// not, and a recovery itself killed after it had moved some old files back.
// Either way the next run brings back the whole old installation.
TEST(InstallerTest, KillBetweenTheFoldersOrDuringAnUndoLeavesTheOldInstallation) {
    namespace fs = std::filesystem;
    Reinstall r;
    ASSERT_GT(r.files, 30);
    // Each round starts from the old installation: the constructor provides it for the first and
    // the undo at the end of the first for the second.
    for (const bool dataSwapFinished : {true, false}) {
        r.killAtLastStartupFile();
        const fs::path dataBackup = fs::path(r.o.dataFolder) / kBackupName;
        if (dataSwapFinished) {
            // Removing the staging folder imitates a swap that was finished. The backup is still
            // there and is what tells the next run that the old files have to come back.
            fs::remove_all(fs::path(r.o.dataFolder) / kStagingName);
        } else {
            // An undo cut short: some old tables are back, the rest still in
            // the backup.
            int moved = 0;
            // A rename puts the old table over the new one of the same name, as an undo does.
            // After five the loop leaves the rest in the backup, so the folder holds a mixture of
            // old and new.
            for (const auto& e : fs::directory_iterator(dataBackup))
                if (e.path().extension() == ".dbf" && moved < 5) {
                    fs::rename(e.path(), fs::path(r.o.dataFolder) / e.path().filename());
                    ++moved;
                }
            ASSERT_EQ(moved, 5);
        }
        r.expectUndoneByTheNextRun(dataSwapFinished ? "data swap finished" : "undo cut short");
    }
}

// The undo of that state killed at any file, the start-up folder's first
// (its swap was the one left part way) and then the data folder's: above
// all once the start-up folder is back and its marks are gone, while the
// data folder still holds the new files.
TEST(InstallerTest, UndoKilledAtAnyFileIsFinishedByTheNextRun) {
    namespace fs = std::filesystem;
    Reinstall r;
    ASSERT_GT(r.files, 30);
    r.killAtLastStartupFile();
    // Can be counted only after the kill, since the backups exist only while a swap is unfinished.
    const int startupFiles = filesToMoveBack(r.o.startupFolder);
    const int dataFiles = filesToMoveBack(r.o.dataFolder);
    ASSERT_GT(startupFiles, 3);
    ASSERT_GT(dataFiles, 3);
    // With 20 start-up and 30 data files the undo is killed at files 1, 20, 21, 35 and 50. File 20
    // completes the start-up folder and file 21 is the first one of the data folder.
    for (const int stopAt : {1, startupFiles, startupFiles + 1, startupFiles + dataFiles / 2,
                             startupFiles + dataFiles}) {
        // The kill made for counting serves the first round. Later rounds need a new one, because
        // the round before ended with the old installation restored.
        if (stopAt != 1)
            r.killAtLastStartupFile();
        fs::remove_all(fs::path(r.o.dataFolder) / kStagingName); // the data swap had finished
        const pid_t pid = cofferly::testing::spawn([&] {
            int n = 0;
            // Calls the recovery directly, without an installation around it, so that the callback
            // counts the files moved back. A count that ends before stopAt leads to status 1.
            recoverInterruptedSwaps({r.o.startupFolder, r.o.dataFolder}, [&](const std::string&) {
                if (++n == stopAt)
                    _exit(0);
            });
            _exit(1);
        });
        ASSERT_EQ(cofferly::testing::waitFor(pid), 0) << stopAt;
        r.expectUndoneByTheNextRun("undo killed at file " + std::to_string(stopAt));
    }
}

// An undo deletes only the listed new files inside the folder: a list from
// a folder others write to names nothing outside it, and a list cut short
// (never renamed into place) is not read; it does not stay behind either.
TEST(InstallerTest, UndoDeletesOnlyListedFilesInsideTheFolder) {
    namespace fs = std::filesystem;
    TempFolder root;
    const std::string folder = root.folder() + "data/";
    // Builds a half-done swap by hand instead of running the installer, so the list of added files
    // can hold entries that no normal run is expected to write.
    fs::create_directories(folder + kBackupName);
    fs::create_directories(folder + kStagingName);
    std::ofstream(root.folder() + "outside.txt") << "keep";
    std::ofstream(folder + "notes.txt") << "keep";
    std::ofstream(folder + "new.dbf") << "new";
    // The same name exists in the folder with new contents and in the backup with old ones, so the
    // undo has to put the old one over it.
    std::ofstream(folder + "old.dbf") << "new";
    std::ofstream(folder + kBackupName + "/old.dbf") << "old";
    // Three entries lead to outside.txt: by a parent step, by an absolute path, and by sub/../../,
    // which first goes down and then climbs out. Only new.dbf lies inside the folder and may be
    // deleted.
    std::ofstream(folder + kBackupName + "/.added-files")
        << "../outside.txt\n"
        << root.folder() << "outside.txt\nsub/../../outside.txt\nnew.dbf\n";
    // The unfinished list names notes.txt. If it were read, the note would be missing from the
    // result below.
    std::ofstream(folder + kBackupName + "/.added-files.part") << "notes.txt\n";
    // The function returns the folders in which it undid a swap.
    EXPECT_EQ(recoverInterruptedSwaps({folder}), std::vector<std::string>{folder});
    EXPECT_EQ(fileText(root.folder() + "outside.txt"), "keep");
    EXPECT_EQ(folderFiles(folder),
              (std::map<std::string, std::string>{{"notes.txt", "keep"}, {"old.dbf", "old"}}));
    // The working folders must be gone too, or the next run would take them for another
    // interrupted swap.
    EXPECT_EQ(entriesUnder(folder), (std::set<std::string>{"notes.txt", "old.dbf"}));
}

// A data folder that cannot be written to is found before the start-up
// folder is written, so the next run is not refused as a second installation.
TEST(InstallerTest, UnwritableDataFolderWritesNothing) {
    TempFolder root;
    // A folder below a plain file cannot be created by any user. Removed write permission would
    // not stop a test that runs as root.
    std::ofstream(root.folder() + "plain-file") << "not a folder";
    SetupOptions o;
    o.startupFolder = root.folder() + "startup/";
    o.dataFolder = root.folder() + "plain-file/data/"; // cannot be created
    o.programsFolder = root.folder();
    o.today = kToday;
    std::ostringstream out;
    try {
        install(o, FixedClock(kToday), out);
        FAIL() << "installed";
    } catch (const SetupError& e) {
        EXPECT_EQ(e.exitCode(), kExitFailed);
        EXPECT_THAT(e.what(), HasSubstr("cannot create the data folder"));
    }
    EXPECT_FALSE(std::filesystem::exists(o.startupFolder));
    o.dataFolder = root.folder() + "data/";
    // The first attempt must have left nothing behind, because this run is made without force and
    // would otherwise be refused.
    install(o, FixedClock(kToday), out); // not refused
    EXPECT_EQ(readTable(o.dataFolder, "wsecfile").size(), 3u);
}

// Folders that are missing or no folders are bad command lines (exit 2),
// found before anything is written.
TEST(InstallerTest, MissingOrPlainFileFoldersAreUsageErrors) {
    TempFolder root;
    std::ofstream(root.folder() + "plain-file") << "x";
    SetupOptions base;
    base.startupFolder = root.folder() + "s/";
    base.dataFolder = root.folder() + "d/";
    base.programsFolder = root.folder();
    base.today = kToday;
    // Each copy differs from the valid options in a single folder, so its error can come from that
    // folder alone.
    SetupOptions noPrograms = base, startupIsFile = base, dataIsFile = base;
    noPrograms.programsFolder = root.folder() + "no-such-folder/";
    startupIsFile.startupFolder = root.folder() + "plain-file";
    dataIsFile.dataFolder = root.folder() + "plain-file";
    for (const SetupOptions* o : {&noPrograms, &startupIsFile, &dataIsFile}) {
        std::ostringstream out;
        try {
            install(*o, FixedClock(kToday), out);
            // ADD_FAILURE reports and continues, so the remaining cases still run. FAIL would
            // return from the test.
            ADD_FAILURE() << "installed";
        } catch (const SetupError& e) {
            EXPECT_EQ(e.exitCode(), kExitUsage) << e.what();
        }
        // Looks at the valid folders of base: a bad folder must stop the run before its good
        // neighbour is created.
        EXPECT_FALSE(std::filesystem::exists(base.startupFolder));
        EXPECT_FALSE(std::filesystem::exists(base.dataFolder));
    }
}

TEST(InstallerTest, TableFilesAreFoundWithoutRegardToCase) {
    TempFolder root;
    for (const char* f : {"SYSPATHS.DBF", "syspaths.CDX", "Banks.fpt", "bankstat.txt", "other.dbf"})
        std::ofstream(root.folder() + f) << "x";
    // Name and extension are matched in any case, while bankstat.txt and other.dbf stay out. The
    // result is sorted by character code, in which capitals come before small letters: B, S, s.
    EXPECT_EQ(tableFilesIn(root.folder(), {"syspaths", "banks"}),
              (std::vector<std::string>{"Banks.fpt", "SYSPATHS.DBF", "syspaths.CDX"}));
    // A folder that does not exist gives an empty list and no error, so a first installation can
    // ask before its folders are there.
    EXPECT_TRUE(tableFilesIn(root.folder() + "missing/", {"banks"}).empty());
}

TEST(InstallerTest, EmptyDataFolderHoldsOnlyTheSupervisorAndTheCurrencies) {
    TempFolder root;
    SetupOptions o;
    o.startupFolder = root.folder() + "s/";
    o.dataFolder = root.folder() + "d/";
    o.programsFolder = root.folder();
    // The day is left unset here.
    o.demo = false;
    std::ostringstream out;
    install(o, FixedClock(kToday), out);
    EXPECT_FALSE(std::filesystem::exists(o.startupFolder + "pictures")) << "pictures: demo only";
    EXPECT_EQ(readTable(o.startupFolder, "userpref")[0].str("screnimage"), "");
    // Goes through the names of all data tables, so a table added later must be empty in this mode
    // or get a branch of its own.
    for (const std::string& name : dataTableNames()) {
        const auto rows = readTable(o.dataFolder, name);
        if (name == "wsecfile") {
            ASSERT_EQ(rows.size(), 1u);
            EXPECT_EQ(rows[0].num("usercd"), 1);
        } else if (name == "currency") {
            EXPECT_GE(rows.size(), 3u);
        } else {
            EXPECT_TRUE(rows.empty()) << name;
        }
    }
}

TEST(InstallerProgramTest, RunsTheDemoCommandLineOnceThenRefuses) {
    TempFolder root;
    const QString program = QStringLiteral(COFFERLY_BINARY_DIR "/bin/cofferly-setup");
    // The folders are given without a closing slash. The path stored in syspaths must have one, so
    // the check below also covers how the program completes its arguments.
    const QStringList args = {"--startup",
                              QString::fromStdString(root.folder() + "startup"),
                              "--data",
                              QString::fromStdString(root.folder() + "data"),
                              "--demo",
                              "--programs",
                              QStringLiteral(COFFERLY_BINARY_DIR "/bin"),
                              "--today",
                              "2025-03-31"};
    QProcess p;
    p.start(program, args);
    // waitForFinished() returns false after two minutes or if the program could not be started, so
    // the exit code is read only after a real run.
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), kExitOk) << p.readAllStandardError().toStdString();
    EXPECT_THAT(p.readAllStandardOutput().toStdString(), HasSubstr("up to 2025-03-31"));
    EXPECT_EQ(readTable(root.folder() + "startup/", "syspaths")[0].str("fipath"),
              root.folder() + "data/");

    // The same arguments once more, still without --force, must be refused with the exit code for
    // an existing installation.
    p.start(program, args);
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), kExitExists);
    EXPECT_THAT(p.readAllStandardError().toStdString(), HasSubstr("already holds"));

    // A word in place of a YYYY-MM-DD date makes the command line invalid, which has an exit code
    // different from that of a refused installation.
    p.start(program, {"--today", "tomorrow"});
    ASSERT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), kExitUsage);
}

} // namespace
} // namespace cofferly::setup
