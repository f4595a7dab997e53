// Tab-delimited export of a text report, in place.

#include "finance/Export.h"
#include "platform/Dialogs.h"
#include "support/TestSession.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace cofferly::finance {
namespace {

using platform::style::kQuestion;
using testing::TestSession;

// Binary mode leaves tabs and line ends as they are on disk, so a comparison with the expected
// text is byte for byte. A file that cannot be opened reads as an empty string, which differs from
// the expected contents used here.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream is destroyed at the end of the statement, so the text is flushed and the
// file closed before the next step changes its permissions or exports it. An existing file is
// truncated first.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The path appears as the caller passed it, and the count is printed even when it is 0.
std::string createdMessage(const std::string& path, int blocks) {
    return "Tab delimited txt file has been created\nFile is called:\n" + path +
           "\n\nMore info:\n" + std::to_string(blocks) + " blocks of white space were removed";
}

// Each run of three or more blanks becomes one tab, however long it is: the 3 blanks after "Name"
// and the 6 after "Rent" give two tabs and a count of 2. Blanks at the very start or end of the
// text vanish without being counted, so five blanks alone give an empty text and 0. A run before a
// line end is not at the end of the text: "Amount   \n" keeps a tab before the newline.
TEST(TabDelimit, ReplacesRunsOfThreeOrMoreBlanks) {
    struct Case {
        const char* name;
        std::string in, out;
        int blocks;
    } cases[] = {
        {"two columns", "Name   Amount\nRent      500.00", "Name\tAmount\nRent\t500.00", 2},
        {"two blanks stay", "A  B", "A  B", 0},
        {"ends trimmed, line ends kept", "   Name   Amount   \n", "Name\tAmount\t\n", 2},
        {"blank text", "     ", "", 0},
        {"tabs are not blanks", "A\t   B", "A\t\tB", 1},
        {"several runs on a line", "a    b     c d", "a\tb\tc d", 2},
    };
    for (const auto& c : cases) {
        const auto r = tabDelimit(c.in);
        EXPECT_EQ(r.text, c.out) << c.name;
        EXPECT_EQ(r.blocks, c.blocks) << c.name;
    }
}

TEST(MktabFile, RewritesTheExampleFilesInPlace) {
    struct Case {
        std::string in, out;
        int blocks;
    } cases[] = {
        {"Name   Amount\nRent      500.00\n", "Name\tAmount\nRent\t500.00\n", 2},
        {"A  B\n", "A  B\n", 0},
    };
    for (const auto& c : cases) {
        TestSession t;
        const std::string path = t.dataFolder() + "report.txt";
        writeFile(path, c.in);
        namespace fs = std::filesystem;
        // This is mode 0640. With the common umask of 022 a newly created file would get 0644, so
        // the later check notices a rewrite that loses the report's own permissions.
        const auto mode = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
        fs::permissions(path, mode);
        t.dialogs.expect(createdMessage(path, c.blocks), kQuestion, "Information");

        // The result is an optional count. The second case expects 0, which an empty optional
        // would not equal, so "nothing to replace" stays distinct from failure.
        EXPECT_EQ(mktabFile(t.session, path), c.blocks);

        EXPECT_EQ(readFile(path), c.out);
        EXPECT_EQ(fs::status(path).permissions(), mode);
        // Nothing is left beside it.
        int files = 0;
        // Counts every entry of the data folder; a temporary or backup copy left behind would make
        // it 2.
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(t.dataFolder()))
            ++files;
        EXPECT_EQ(files, 1);
    }
}

// The link and its target lie in different folders. The message has to name the link, as passed
// in, while the new text has to arrive in the target.
TEST(MktabFile, ALinkedReportIsRewrittenWhereItLies) {
    namespace fs = std::filesystem;
    TestSession t;
    const std::string target = t.makeFolder("reports") + "report.txt";
    const std::string link = t.dataFolder() + "report.txt";
    writeFile(target, "Name   Amount\n");
    fs::create_symlink(target, link);
    t.dialogs.expect(createdMessage(link, 1), kQuestion, "Information");

    EXPECT_EQ(mktabFile(t.session, link), 1);

    // Renaming a finished copy over the path would put a regular file in place of the link and
    // leave the target unchanged; this check and the next one catch both effects.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(readFile(target), "Name\tAmount\n");
}

TEST(MktabFile, AMissingFileIsReported) {
    TestSession t;
    const std::string path = t.dataFolder() + "none.txt";
    t.dialogs.expect("Unable to make Tabbed file\ntxt File does not exist", kQuestion, "Warning");
    // An optional holding 0 would still convert to true, so this accepts only the empty result.
    EXPECT_FALSE(mktabFile(t.session, path));
    EXPECT_FALSE(std::filesystem::exists(path));

    // Each refused call needs its own expected dialog, so the same text is queued again for the
    // folder.
    t.dialogs.expect("Unable to make Tabbed file\ntxt File does not exist", kQuestion, "Warning");
    EXPECT_FALSE(mktabFile(t.session, t.dataFolder())); // a folder is no text file
}

// The two cases separate the file's permission from the folder's. A read-only file must not be
// replaced even though its folder would allow it, and a writable file must be rewritten even
// though nothing can be created beside it.
TEST(MktabFile, OnlyTheFilesOwnWriteAccessDecides) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        bool lockFolder; // else the file itself is read-only
        bool rewritten;
    } cases[] = {{"read-only file stays as it was", false, false},
                 {"writable file in a read-only folder is rewritten", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestSession t;
        const std::string folder = t.makeFolder("locked");
        const std::string path = folder + "report.txt";
        writeFile(path, "Name   Amount\n");
        testing::handToUnprivileged(folder, t.rootFolder());
        // Read and execute on the folder let its owner list it and reach the file, but not create,
        // rename or remove entries. Only writing into the existing file can then succeed. The
        // other branch leaves the folder writable and takes write access from the file.
        if (c.lockFolder)
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        else
            fs::permissions(path, fs::perms::owner_read);

        // Permissions bind only an unprivileged user: the export runs as one.
        EXPECT_EQ(testing::runUnprivileged([&] {
                      if (c.rewritten)
                          t.dialogs.expect(createdMessage(path, 1), kQuestion, "Information");
                      else
                          t.dialogs.expect("Cannot open or create output file", kQuestion,
                                           "Warning");
                      EXPECT_EQ(mktabFile(t.session, path),
                                c.rewritten ? std::optional<int>(1) : std::nullopt);
                      t.dialogs.verifyDone();
                  }),
                  0);

        // Without write access to the folder an ordinary user cannot delete the file inside it, so
        // the owner's full rights are restored before the session goes out of scope.
        fs::permissions(folder, fs::perms::owner_all);
        EXPECT_EQ(readFile(path), c.rewritten ? "Name\tAmount\n" : "Name   Amount\n");
    }
}

} // namespace
} // namespace cofferly::finance
