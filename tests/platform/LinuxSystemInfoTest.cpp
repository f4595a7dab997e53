// The Linux answers: special folders from the XDG settings, the system's
// name, the mount table and file-system serials.

#include "platform/LinuxSystemInfo.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <fstream>
#include <map>

namespace cofferly::platform {
namespace {

// Builds an object that sees only the given variables, whatever the machine's real environment
// holds. The lookup captures the map by value because it is called after this function has
// returned. The default release path names no file, so tests that don't pass one get the fallback.
LinuxSystemInfo withEnv(std::map<std::string, std::string> env,
                        std::string osRelease = "/nonexistent") {
    return LinuxSystemInfo(
        [env](const std::string& name) -> std::optional<std::string> {
            auto it = env.find(name);
            // An unset variable is reported as nullopt, which keeps it distinct from one set to an
            // empty string.
            if (it == env.end())
                return std::nullopt;
            return it->second;
        },
        std::move(osRelease));
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller reads it. An existing file is replaced, which lets a test write the same path twice.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

TEST(LinuxSystemInfo, SpecialFoldersFallBackToTheHomeFolder) {
    // HOME ends in a slash here to check that it is dropped: the profile is "/home/ann" and the
    // joined paths have no double slash.
    auto info = withEnv({{"HOME", "/home/ann/"}});
    EXPECT_EQ(info.specialFolder(folder::kLocalAppData), "/home/ann/.local/share");
    EXPECT_EQ(info.specialFolder(folder::kAppData), "/home/ann/.config");
    EXPECT_EQ(info.specialFolder(folder::kCommonAppData), "/usr/local/share");
    EXPECT_EQ(info.specialFolder(folder::kDesktop), "/home/ann/Desktop");
    EXPECT_EQ(info.specialFolder(folder::kPersonal), "/home/ann/Documents");
    EXPECT_EQ(info.specialFolder(folder::kProfile), "/home/ann");
    // An unknown folder number gives an empty string, as does an unknown name below.
    EXPECT_EQ(info.specialFolder(12345), "");
    EXPECT_EQ(info.specialFolderNamed("localappdata"), info.specialFolder(folder::kLocalAppData));
    EXPECT_EQ(info.specialFolderNamed("Personal"), "/home/ann/Documents");
    EXPECT_EQ(info.specialFolderNamed("TEMP"), "");
}

TEST(LinuxSystemInfo, SpecialFoldersFollowTheXdgSettings) {
    QTemporaryDir config;
    const std::string cfg = config.path().toStdString();
    // Covers a comment line to skip, a value starting with $HOME that must be expanded, and an
    // absolute path whose closing slash is dropped.
    write(cfg + "/user-dirs.dirs", "# written by xdg-user-dirs-update\n"
                                   "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                   "XDG_DOCUMENTS_DIR=\"/data/docs/\"\n");
    auto info = withEnv({{"HOME", "/home/ann"},
                         {"XDG_CONFIG_HOME", cfg},
                         {"XDG_DATA_HOME", "/var/ann/data/"},
                         {"XDG_DATA_DIRS", "/opt/share:/usr/share"}});
    EXPECT_EQ(info.specialFolder(folder::kAppData), cfg);
    EXPECT_EQ(info.specialFolder(folder::kLocalAppData), "/var/ann/data");
    // XDG_DATA_DIRS is a colon-separated list, and its first entry is the answer.
    EXPECT_EQ(info.specialFolder(folder::kCommonAppData), "/opt/share");
    EXPECT_EQ(info.specialFolder(folder::kDesktop), "/home/ann/Schreibtisch");
    EXPECT_EQ(info.specialFolder(folder::kPersonal), "/data/docs");

    // Relative XDG values do not count.
    auto relative = withEnv({{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "data"}});
    EXPECT_EQ(relative.specialFolder(folder::kLocalAppData), "/home/ann/.local/share");
}

TEST(LinuxSystemInfo, OsNameFromOsRelease) {
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/os-release";
    write(path, "NAME=\"Debian GNU/Linux\"\nVERSION=\"12 (bookworm)\"\nPRETTY_NAME=\"Debian "
                "GNU/Linux 12 (bookworm)\"\n");
    // PRETTY_NAME wins over NAME and VERSION when it is present.
    EXPECT_EQ(withEnv({}, path).osName(), "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME the answer is NAME and VERSION joined by a space. The values also cover
    // the unquoted and single-quoted forms.
    write(path, "NAME=Fedora\nVERSION='40'\n");
    EXPECT_EQ(withEnv({}, path).osName(), "Fedora 40");
    EXPECT_FALSE(withEnv({}).osName().empty()); // no file: the kernel's name
    EXPECT_FALSE(withEnv({}).osVersion().empty());
}

TEST(LinuxSystemInfo, ParseMountInfo) {
    // The number of optional fields before the lone "-" varies: one, two and none in the first
    // three lines. The type and source must therefore be found from the separator, not by a fixed
    // position. The last two lines have no separator and are skipped, leaving three entries.
    const auto m = parseMountInfo(
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 22 8:17 / /media/ann/MY\\040DISK rw,nosuid shared:5 master:2 - vfat /dev/sdb1 rw\n"
        "41 22 0:52 / /mnt/share rw - cifs //srv/share rw,vers=3.0\n"
        "garbage line\n"
        "42 22 0:53 / /mnt/x rw\n");
    // Stops the test here on a wrong count, since the checks below index up to m[2].
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].major, 8u);
    EXPECT_EQ(m[0].minor, 1u);
    EXPECT_EQ(m[0].fsType, "ext4");
    // The kernel writes a space in a path as the octal escape \040, which has to be decoded.
    EXPECT_EQ(m[1].mountPoint, "/media/ann/MY DISK");
    EXPECT_EQ(m[1].minor, 17u);
    EXPECT_EQ(m[1].source, "/dev/sdb1");
    EXPECT_EQ(m[2].fsType, "cifs");
    EXPECT_EQ(m[2].source, "//srv/share");
}

TEST(LinuxSystemInfo, SerialFromUuid) {
    EXPECT_EQ(serialFromUuid("1A2B-3C4D"), 0x1A2B3C4Du);        // FAT: the serial itself
    EXPECT_EQ(serialFromUuid("0123456789ABCDEF"), 0x89ABCDEFu); // NTFS: low 32 bits
    // For the long form the first eight hex digits count, unlike the 16-digit form above, where
    // the last eight do.
    EXPECT_EQ(serialFromUuid("a1b2c3d4-1111-2222-3333-444455556666"), 0xA1B2C3D4u);
    // The date's digits are read as hex once the hyphens are gone, so 2024-01-01 becomes
    // 0x20240101 and not a decimal number.
    EXPECT_EQ(serialFromUuid("2024-01-01-10-00-00-00"), 0x20240101u); // ISO 9660 date UUID
    EXPECT_EQ(serialFromUuid("not-a-uuid"), std::nullopt);
    EXPECT_EQ(serialFromUuid(""), std::nullopt);
}

TEST(LinuxSystemInfo, DriveTypeOfFileSystemType) {
    const std::pair<const char*, int> cases[] = {
        {"ext4", drive::kFixed},        {"nfs4", drive::kRemote},   {"cifs", drive::kRemote},
        {"fuse.sshfs", drive::kRemote}, {"iso9660", drive::kCdRom}, {"udf", drive::kCdRom},
        {"tmpfs", drive::kRamDisk},     {"vfat", drive::kFixed},
    };
    for (const auto& [type, expected] : cases)
        EXPECT_EQ(driveTypeOfFsType(type), expected) << type;
}

TEST(LinuxSystemInfo, TheLiveSystemAnswersForExistingPathsOnly) {
    LinuxSystemInfo info;
    const auto root = info.volumeSerial("/");
    ASSERT_TRUE(root.has_value());
    QTemporaryDir dir;
    EXPECT_TRUE(info.volumeSerial(dir.path().toStdString()).has_value());
    EXPECT_EQ(info.volumeSerial("/no/such/folder/here"), std::nullopt);
    EXPECT_EQ(info.driveType("/no/such/folder/here"), drive::kNoRoot);
    EXPECT_NE(info.driveType("/"), drive::kNoRoot);
    // A share that isn't mounted must give no serial, rather than that of the root file system.
    EXPECT_EQ(info.volumeSerial("//unmounted-server/share/"), std::nullopt);
    const std::string cur = info.currentFolder();
    EXPECT_EQ(cur.back(), '/');
}

} // namespace
} // namespace cofferly::platform
