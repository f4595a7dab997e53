/*
 * Checks a directory lookup that ignores ASCII case, using real entries on disk. Each test fills a
 * fresh temporary folder, asks for a name in some spelling and compares the answer with the
 * spelling the folder holds. No match, or no such folder, has to come back as nullopt.
 */
#include "tablestore/io/FileLookup.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace cofferly::tablestore {
namespace {

namespace fs = std::filesystem;
using cofferly::testing::TempFolder;

// The stream is a temporary, so the file is closed when the statement ends and is there for the
// lookup that follows.
void touch(const TempFolder& dir, const std::string& name) {
    std::ofstream(dir.file(name)) << "x";
}

TEST(FileLookup, FindsTheNameAsOnDiskIgnoringAsciiCase) {
    TempFolder dir;
    touch(dir, "PARAMETR.DBF");
    touch(dir, "Categories.CDX");
    EXPECT_EQ(entryNameNoCase(dir.path(), "parametr.dbf"), "PARAMETR.DBF");
    EXPECT_EQ(entryNameNoCase(dir.path(), "categories.cdx", EntryKind::RegularFile),
              "Categories.CDX");
    EXPECT_EQ(entryNameNoCase(dir.path(), "banks.dbf"), std::nullopt);
    EXPECT_EQ(entryNameNoCase(dir.path() / "nosuchfolder", "parametr.dbf"), std::nullopt);
    // Letters beyond ASCII are compared as they are.
    touch(dir, "CAF\xC3\x89.dbf");
    EXPECT_EQ(entryNameNoCase(dir.path(), "caf\xC3\xA9.dbf"), std::nullopt);
    EXPECT_EQ(entryNameNoCase(dir.path(), "caf\xC3\x89.DBF"), "CAF\xC3\x89.dbf");
}

TEST(FileLookup, TheExactNameWinsOverOtherCases) {
    TempFolder dir;
    // Needs a file system that tells case apart; elsewhere these three calls make one file.
    touch(dir, "BANKS.DBF");
    touch(dir, "banks.dbf");
    touch(dir, "Banks.dbf");
    EXPECT_EQ(entryNameNoCase(dir.path(), "banks.dbf"), "banks.dbf");
    EXPECT_EQ(entryNameNoCase(dir.path(), "Banks.dbf"), "Banks.dbf");
}

TEST(FileLookup, RegularFilesOnlyPassOverFolders) {
    TempFolder dir;
    fs::create_directory(dir.path() / "banks.dbf");
    fs::create_directory(dir.path() / "USERS.DBF");
    EXPECT_EQ(entryNameNoCase(dir.path(), "banks.dbf"), "banks.dbf");
    EXPECT_EQ(entryNameNoCase(dir.path(), "users.dbf"), "USERS.DBF");
    EXPECT_EQ(entryNameNoCase(dir.path(), "banks.dbf", EntryKind::RegularFile), std::nullopt);
    // The folder USERS.DBF matches too, so the search has to go on past it to reach the file.
    touch(dir, "Users.dbf");
    EXPECT_EQ(entryNameNoCase(dir.path(), "users.dbf", EntryKind::RegularFile), "Users.dbf");
}

} // namespace
} // namespace cofferly::tablestore
