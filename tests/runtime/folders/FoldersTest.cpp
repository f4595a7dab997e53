// Special folders, the relative folder settings, volume serials and drive
// types, against the SystemInfo double.

#include "runtime/folders/Folders.h"
#include "platform/Dialogs.h"
#include "platform/SystemInfo.h"
#include "runtime/traps/ErrorTraps.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::runtime {
namespace {

using testing::TestSession;
namespace folder = platform::folder;

// Fills the system double with folder texts in different shapes: plain, with a trailing slash, and
// padded with blanks and line ends. getFOLDER must bring them to one clean form, so these entries
// double as test input.
class Folders : public ::testing::Test {
protected:
    Folders() {
        t.system.folders[folder::kLocalAppData] = "/home/ann/.local/share";
        t.system.folders[folder::kAppData] = "/home/ann/.config/";
        t.system.folders[folder::kCommonAppData] = "/usr/local/share";
        t.system.folders[folder::kDesktop] = "/home/ann/Desktop";
        t.system.folders[folder::kPersonal] = "/home/ann/Documents";
        t.system.folders[folder::kProfile] = " \t/home/ann/\r\n"; // as a host command prints it
        // Ends in a slash because getGoodPath puts it directly in front of the rest of a relative
        // path, and DiskSerial queries it when given an empty path.
        t.system.current = "/opt/cofferly/";
    }
    TestSession t;
};

TEST_F(Folders, GetFolderByNameOrIdentifier) {
    struct Case {
        Value arg;
        std::string expected;
    };
    // A folder is asked for by name in either case or by number: 28 gives the same folder as
    // "localappdata", 5 the same as "PERSONAL". A name with more text behind it still matches.
    const Case cases[] = {
        {Value("localappdata"), "/home/ann/.local/share"},
        {Value(28), "/home/ann/.local/share"},
        {Value("LOCALAPPDATA"), "/home/ann/.local/share"},
        {Value("AppData"), "/home/ann/.config"}, // trailing "/" dropped
        {Value("COMMONAPPDATA"), "/usr/local/share"},
        {Value("desktop folder"), "/home/ann/Desktop"}, // begins with a name
        {Value("PERSONAL"), "/home/ann/Documents"},
        {Value(5), "/home/ann/Documents"},
        {Value(40), "/home/ann"}, // blanks, tabs and line ends around it go too
        {Value(99), ""},          // the system has no such folder
    };
    for (const Case& c : cases)
        EXPECT_EQ(getFOLDER(t.session, c.arg), c.expected);
}

// An unknown name is a user error, not a program error: one dialog appears and the result is
// empty, without a trap being installed.
TEST_F(Folders, GetFolderUnknownNameWarns) {
    t.dialogs.expect("Not programmed for this parametr type", platform::style::kQuestion,
                     "Warning");
    EXPECT_EQ(getFOLDER(t.session, Value("TEMP")), "");
}

TEST_F(Folders, GetFolderInvalidArgumentFailsThroughTheTrap) {
    installErrtrapb(t.session, "TEST");
    for (const Value& v : {Value(false), Value(""), Value(Date::fromYmd(2020, 1, 1))}) {
        // Cleared before each value, so the error text left by the previous one cannot make the
        // next check pass.
        t.session.vars.set("ermesag", Value(""));
        EXPECT_EQ(getFOLDER(t.session, v), "");
        EXPECT_EQ(t.session.vars.text("ermesag"), "Error Number         11");
    }
    // With this trap, the same kind of bad argument brings up two dialogs and then leaves through
    // BackToTopSignal instead of returning an empty text.
    installErrtrap(t.session, "TEST");
    t.dialogs.expectAny().expectAny();
    EXPECT_THROW(getFOLDER(t.session, Value(true)), BackToTopSignal);
}

TEST_F(Folders, GetGoodPath) {
    struct Case {
        std::string given, expected;
    };
    // A path is resolved when it starts with a dot and a separator and also ends in a separator:
    // ".\backup\" becomes "/opt/cofferly/backup/". Without the closing separator, or with two
    // dots, it comes back unchanged.
    const Case cases[] = {
        {".\\", "/opt/cofferly/"},
        {"./", "/opt/cofferly/"},
        {".\\backup\\", "/opt/cofferly/backup/"},
        {"./backup/", "/opt/cofferly/backup/"},
        {"/data/cofferly/", "/data/cofferly/"},
        {".\\backup", ".\\backup"},
        {"..\\", "..\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getGoodPath(t.session, c.given), c.expected) << c.given;
}

TEST_F(Folders, DiskSerialOfAFileSystem) {
    t.system.serials["/"] = 0x1A2B3C4D;
    t.system.serials["/media/usb/"] = 0x00000A0F;
    EXPECT_EQ(DiskSerial(t.session, "/"), "1A2B3C4D");
    // The text is padded to eight hex digits, so 0xA0F keeps its leading zeros.
    EXPECT_EQ(DiskSerial(t.session, "/media/usb/"), "00000A0F");
    EXPECT_EQ(DiskSerial(t.session, ""), "1A2B3C4D"); // the current folder's
    EXPECT_EQ(t.system.serialQueries.back(), "/opt/cofferly/");
}

TEST_F(Folders, DiskSerialWithoutAMedium) {
    // Asked while the double holds no serials at all; "/" is added afterwards to show that "D"
    // does not fall back to the root's serial.
    EXPECT_EQ(DiskSerial(t.session, "/media/cdrom/"), "20202020");
    // A drive letter names no file system here.
    t.system.serials["/"] = 0x11111111;
    EXPECT_EQ(DiskSerial(t.session, "D"), "20202020");
}

TEST_F(Folders, GetSerialOfALocalPathReadsItsOwnFileSystem) {
    t.system.serials["/"] = 0x11111111;
    t.system.serials["/media/usb/"] = 0xFFFFFFFE;
    EXPECT_EQ(GetSerial(t.session, "/media/usb/cofferly/data/"), "FFFFFFFE");
    // No serial is set for this folder, so the one of "/" that contains it is expected.
    EXPECT_EQ(GetSerial(t.session, "/home/ann/"), "11111111");
    EXPECT_EQ(GetSerial(t.session, "D:\\data\\"), "20202020");
}

TEST_F(Folders, GetSerialOfANetworkPathTriesFromTheServerDown) {
    t.system.serials["//srv/share/"] = 0xCAFE0001;
    EXPECT_EQ(GetSerial(t.session, "\\\\srv\\share\\cofferly\\"), "CAFE0001");
    // The query log proves the order: the server alone first, then the share, and no further query
    // once a serial is found.
    EXPECT_EQ(t.system.serialQueries, (std::vector<std::string>{"//srv/", "//srv/share/"}));

    t.system.serialQueries.clear();
    EXPECT_EQ(GetSerial(t.session, "\\\\other\\share\\x\\"), "00000000");
    // Three levels below the leading slashes give three queries, and zeros when none of them
    // answers.
    EXPECT_EQ(t.system.serialQueries.size(), 3u);

    t.system.serialQueries.clear();
    // A server name without a closing separator has no level to ask, so zeros come back without a
    // query.
    EXPECT_EQ(GetSerial(t.session, "\\\\srv"), "00000000");
    EXPECT_TRUE(t.system.serialQueries.empty());
}

TEST_F(Folders, GetnwSerialNO) {
    t.system.serials["//srv/share/"] = 0x80000000; // high bit set: still positive text
    EXPECT_EQ(getnwSerialNO(t.session, "\\\\srv\\share\\"), "80000000");
    EXPECT_EQ(getnwSerialNO(t.session, "\\\\srv\\gone\\"), "00000000");
}

TEST(DiskType, TextByCode) {
    const std::pair<int, const char*> cases[] = {
        {0, "No Type"},
        {1, "No Type"},
        {2, "Flash Disk"},
        {3, "Hard Disk"},
        {4, "Removable Drive or Network Drive"},
        {5, "CD ROM"},
        {6, "RAM Disk"},
        {7, "No Type"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(getDiskType(code), text) << code;
}

} // namespace
} // namespace cofferly::runtime
