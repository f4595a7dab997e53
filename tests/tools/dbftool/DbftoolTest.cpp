// dbftool's commands and their output formats (a stable contract).

#include "Commands.h"
#include "support/TempFolder.h"

#include "tablestore/Table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace cofferly::dbftool {
namespace {

namespace fs = std::filesystem;

struct Result {
    // As the tests below expect it: 0 for success, 1 when verify finds damage, 2 for a bad command
    // line, 3 when the work itself fails.
    int code;
    std::string out;
    std::string err;
};

// Runs a command inside the test process, with input as its standard input and both output streams
// caught as text. The tests of the file-size limit start the real program instead, since that
// limit holds for a whole process.
Result tool(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = run(args, in, out, err);
    return {code, out.str(), err.str()};
}

// googletest builds a new fixture object for each test, so each one starts with a folder of its
// own.
class Dbftool : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return m_folder.file(name); }
    cofferly::testing::TempFolder m_folder;
    // Refers to what m_folder hands out, so m_folder has to stay declared above it: members are
    // initialised in the order of their declaration.
    const fs::path& m_dir = m_folder.path();
};

TEST_F(Dbftool, CreateAppendDumpRoundTrip) {
    const std::string t = file("banks.dbf");
    Result r =
        tool({"create", t, "--field", "bankno:N:5:0", "--field", "bank_desc:C:20", "--field",
              "opened:D", "--field", "active:L", "--field", "notes:M", "--field", "bal:N:12:2",
              "--tag", "bankno:bankno", "--tag", "bydesc:UPPER(bank_desc):desc"});
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string lines =
        "{\"recno\":1,\"deleted\":false,\"BANKNO\":2,\"BANK_DESC\":\"Current "
        "\\\"main\\\"\",\"OPENED\":\"2024-01-15\","
        "\"ACTIVE\":true,\"NOTES\":\"line 1\\nline 2 \\u00e9\",\"BAL\":-12.50}\n"
        "{\"BANKNO\":1,\"BANK_DESC\":\"Savings\",\"OPENED\":null,\"ACTIVE\":false,\"NOTES\":\"\","
        "\"BAL\":0,"
        "\"deleted\":true}\n";
    r = tool({"append", t}, lines);
    ASSERT_EQ(r.code, 0) << r.err;

    r = tool({"dump", t, "--json", "--deleted"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"recno\":1,\"deleted\":false,\"BANKNO\":2,\"BANK_DESC\":\"Current "
              "\\\"main\\\"\",\"OPENED\":"
              "\"2024-01-15\",\"ACTIVE\":true,\"NOTES\":\"line 1\\nline 2 é\",\"BAL\":-12.50}\n"
              "{\"recno\":2,\"deleted\":true,\"BANKNO\":1,\"BANK_DESC\":\"Savings\",\"OPENED\":"
              "null,\"ACTIVE\":false,"
              "\"NOTES\":\"\",\"BAL\":0.00}\n");
    // Without --deleted the marked record is left out; --tag gives tag order.
    r = tool({"dump", t, "--json", "--tag", "bankno"});
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1);
    r = tool({"dump", t, "--tag", "bankno", "--deleted"});
    // Record 2 has BANKNO 1 and so comes before record 1 in tag order. The plain form starts with
    // the record number and the deleted mark, parted by tabs.
    EXPECT_EQ(r.out.substr(0, 4), "2\t*\t");

    r = tool({"tags", t});
    EXPECT_EQ(r.out, "BANKNO\tbankno\t-\tasc\t-\t2\nBYDESC\tUPPER(bank_desc)\t-\tdesc\t-\t2\n");
    r = tool({"info", t});
    // The header is 32 bytes, six field descriptors of 32, one terminator and the 263 bytes that
    // version 0x30 keeps after it: 488. A record is the deleted mark and the field widths, 1 + 5 +
    // 20 + 8 + 1 + 4 + 12 = 51.
    EXPECT_EQ(
        r.out.substr(0, r.out.find("field ")),
        "version 0x30\ncodepage 1252 (mark 0x03)\nrecords 2\nheader 488\nrecord 51\nflags 0x03\n");
    EXPECT_NE(r.out.find("field BAL N 12 2 -\n"), std::string::npos);
    // A memo field takes 4 bytes in the record, which refer to the text in the memo file.
    EXPECT_NE(r.out.find("field NOTES M 4 0 -\n"), std::string::npos);
    EXPECT_EQ(tool({"verify", t}).code, 0);
}

TEST_F(Dbftool, SeekAnswersFoundNearOrEof) {
    const std::string t = file("s.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "name:C:10", "--field", "n:N:4", "--field", "d:D",
                    "--tag", "name:name", "--tag", "n:n", "--tag", "d:d"})
                  .code,
              0);
    // The records are appended against key order, so a record number in the answer shows that the
    // tag was followed: alpha is record 2, beta record 1.
    ASSERT_EQ(tool({"append", t}, "{\"NAME\":\"beta\",\"N\":20,\"D\":\"2024-03-01\"}\n"
                                  "{\"NAME\":\"alpha\",\"N\":10,\"D\":\"2024-01-01\"}\n")
                  .code,
              0);
    struct Case {
        const char* tag;
        const char* key;
        const char* out;
    };
    // A character key may be just the start of a value: "al" finds alpha. "az" falls between alpha
    // and beta, so the next higher key is reported as near; "zz" lies past the last key and gives
    // eof. In the same way 15 is near 20.
    const Case cases[] = {{"name", "alpha", "found 2\n"}, {"name", "al", "found 2\n"},
                          {"name", "b", "found 1\n"},     {"name", "az", "near 1\n"},
                          {"name", "zz", "eof\n"},        {"n", "20", "found 1\n"},
                          {"n", "15", "near 1\n"},        {"d", "2024-01-01", "found 2\n"},
                          {"d", "2025-01-01", "eof\n"}};
    for (const Case& c : cases)
        EXPECT_EQ(tool({"seek", t, c.tag, c.key}).out, c.out) << c.tag << " " << c.key;
    // A key that is no number for a numeric tag is a usage error, not a search that found nothing.
    EXPECT_EQ(tool({"seek", t, "n", "abc"}).code, 2);
}

TEST_F(Dbftool, VerifyReportsAndReindexRepairs) {
    const fs::path fixture = fs::path(COFFERLY_FIXTURES_DIR) / "orders-sample";
    if (!fs::exists(fixture / "categories.dbf"))
        GTEST_SKIP() << "fixture folder missing: " << fixture;
    // The index is copied under its own spelling, so it matches the table's name only when case is
    // ignored.
    for (const char* f : {"categories.dbf", "categories.fpt", "Categories.CDX"}) {
        fs::copy_file(fixture / f, m_dir / f);
        // copy_file carries the source's permissions along. If the fixtures are read-only, the
        // copies would be too, and reindex could not write them.
        fs::permissions(m_dir / f, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }
    const std::string t = file("categories.dbf");
    Result r = tool({"verify", t});
    // The index, as it comes with the fixture, disagrees with the table. That is a finding, so the
    // exit code is 1 and the report goes to standard output.
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("CATEGORYID"), std::string::npos) << r.out;
    EXPECT_EQ(tool({"reindex", t}).code, 0);
    r = tool({"verify", t});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(tool({"seek", t, "categoryid", "3"}).out, "found 3\n");
}

TEST_F(Dbftool, UsageAndFailures) {
    EXPECT_EQ(tool({}).code, 2);
    EXPECT_EQ(tool({"frobnicate", file("x.dbf")}).code, 2); // the command line is checked first
    Result r = tool({"info", file("missing.dbf")});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("error 1:"), std::string::npos) << r.err;
    const std::string t = file("a.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "n:N:3"}).code, 0);
    // The first line is good, so the number in the message shows that lines are counted from 1.
    r = tool({"append", t}, "{\"N\":1}\n{\"N\": oops}\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
    // An unknown field in the input is a failure of the data (3), unlike an unknown tag on the
    // command line (2).
    EXPECT_EQ(tool({"append", t}, "{\"NOSUCH\":1}\n").code, 3);
}

} // namespace
} // namespace cofferly::dbftool

namespace cofferly::dbftool {
namespace {

TEST_F(Dbftool, PackRemovesMarkedRecordsAndKeepsMemosAndTags) {
    const std::string t = file("p.dbf");
    ASSERT_EQ(
        tool({"create", t, "--field", "n:N:4", "--field", "memo:M", "--tag", "n:n:desc"}).code, 0);
    std::string lines;
    // The odd numbers are marked as deleted, so pack has to drop records 1, 3 and 5.
    for (int i = 1; i <= 6; ++i)
        lines += "{\"N\":" + std::to_string(i) + ",\"MEMO\":\"memo " + std::to_string(i) +
                 "\",\"deleted\":" + (i % 2 ? "true" : "false") + "}\n";
    ASSERT_EQ(tool({"append", t}, lines).code, 0);
    Result r = tool({"pack", t});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "removed 3\n");
    r = tool({"dump", t, "--deleted", "--tag", "n"});
    // The survivors 2, 4 and 6 are renumbered 1, 2 and 3, and the descending tag lists them from 6
    // down. Each memo still has to belong to its number, which shows that the memo references were
    // carried over rightly.
    EXPECT_EQ(r.out, "3\t \t6\tmemo 6\n2\t \t4\tmemo 4\n1\t \t2\tmemo 2\n");
    EXPECT_EQ(tool({"verify", t}).code, 0);
    EXPECT_FALSE(fs::exists(t + ".pack"));
}

} // namespace
} // namespace cofferly::dbftool

namespace cofferly::dbftool {
namespace {

// Binary mode keeps each byte as it is on disk, which the tests that patch headers depend on. A
// file that cannot be opened reads as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the whole file. The temporary stream is closed at the end of the statement, so a tool
// started next sees all the bytes.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Bad command lines exit 2 before a file is touched, and a create that is
// refused leaves no file behind.
TEST_F(Dbftool, UsageErrorsExitTwoAndLeaveNothingBehind) {
    const std::string t = file("t.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "name:C:10", "--tag", "name:name"}).code, 0);
    // The create cases below share this name, so a file left behind by one of them would also
    // disturb the next.
    const std::string made = file("new.dbf");
    std::vector<std::string> manyTags = {"create", made, "--field", "name:C:10"};
    for (int i = 0; i < 200; ++i) { // names that share no prefix do not compress
        // The pair of letters differs for each i: 0 gives AA, 1 gives BA, 27 gives BB. With the
        // eight letters added below, a name has 10 characters, a length the tool accepts;
        // ELEVENCHARS has 11 and is refused.
        std::string name = {static_cast<char>('A' + i % 26), static_cast<char>('A' + i / 26)};
        name += "QWERTYUI";
        manyTags.push_back("--tag");
        manyTags.push_back(name + ":name");
    }
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* said;
    };
    // A wrong command is reported even if the file it names does not exist, and tag names that
    // differ only in case count as the same name.
    const Case cases[] = {
        {"unknown command", {"frobnicate", t}, "unknown command"},
        {"unknown command, no file", {"frobnicate", file("none.dbf")}, "unknown command"},
        {"extra argument", {"verify", t, "x"}, "unknown command"},
        {"dump, no such tag", {"dump", t, "--tag", "NOSUCH"}, "no tag NOSUCH"},
        {"seek, no such tag", {"seek", t, "NOSUCH", "a"}, "no tag NOSUCH"},
        {"create, tag name too long",
         {"create", made, "--field", "name:C:10", "--tag", "ELEVENCHARS:name"},
         "invalid tag name"},
        {"create, tag named twice",
         {"create", made, "--field", "name:C:10", "--tag", "a:name", "--tag", "A:name"},
         "given twice"},
        {"create, too many tags", manyTags, "tags do not fit"},
        {"create, bad expression",
         {"create", made, "--field", "name:C:10", "--tag", "a:nosuch+1"},
         ""},
        {"create, no field", {"create", made}, "at least one --field"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = tool(c.args);
        EXPECT_EQ(r.code, 2) << r.err;
        EXPECT_TRUE(has(r.err, c.said)) << r.err;
        EXPECT_TRUE(has(r.err, "usage: dbftool")) << r.err;
        EXPECT_FALSE(fs::exists(made));
        // The index is a second file beside the table, so a refused create must not leave that one
        // either.
        EXPECT_FALSE(fs::exists(file("new.cdx")));
    }
    // Refused creates left the name free.
    EXPECT_EQ(tool({"create", made, "--field", "name:C:10", "--tag", "name:name"}).code, 0);
}

// append never loses input silently: the first line that cannot be written
// in full stops the run with its number, the reason and the count written.
TEST_F(Dbftool, AppendRefusesWhatItWouldCutOrReplace) {
    const std::string t = file("a.dbf");
    ASSERT_EQ(
        tool({"create", t, "--field", "name:C:5", "--field", "n:N:3", "--field", "note:M"}).code,
        0);
    struct Case {
        const char* name;
        const char* line2;
        const char* said;
    };
    const Case cases[] = {
        {"too long", "{\"NAME\":\"abcdef\"}", "line 2: field NAME: 6 characters do not fit in 5"},
        {"not in the code page", "{\"NAME\":\"\\u4e2d\"}",
         "line 2: field NAME: the text holds characters code page 1252 does not have"},
        {"memo not in the code page", "{\"NOTE\":\"\\u0142\"}",
         "line 2: field NOTE: the text holds characters code page 1252 does not have"},
        {"number too wide", "{\"N\":1234}", "line 2: "},
        {"no such field", "{\"NOSUCH\":1}", "line 2: no field NOSUCH"},
        {"not JSON", "{\"N\": oops}", "line 2: "},
    };
    // The table is kept from case to case. Each run adds its good first line and nothing more, so
    // after the third case the dump has three lines.
    std::uint32_t records = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result r = tool({"append", t}, std::string("{\"NAME\":\"ok\",\"NOTE\":\"\\u00e9\"}\n") +
                                           c.line2 + "\n{\"NAME\":\"after\"}\n");
        ++records;
        EXPECT_EQ(r.code, 3);
        EXPECT_TRUE(has(r.err, c.said)) << r.err;
        EXPECT_TRUE(has(r.err, "1 records appended before line 2, nothing from it or after it"))
            << r.err;
        Result d = tool({"dump", t});
        EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), records) << d.out;
        // The good third line must be missing too: append stops at the bad line and does not skip
        // it.
        EXPECT_FALSE(has(d.out, "after"));
    }
    EXPECT_EQ(tool({"verify", t}).code, 0);
}

// Input longer than one batch of the bulk append: the counter numbers every
// record once and in order, deleted marks are kept, and a bad line after the
// first batch still stops right there with every line before it written.
TEST_F(Dbftool, AppendPastOneBatchStopsAtTheBadLineWithEveryLineBeforeIt) {
    const std::string t = file("many.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "id:I:4:0:autoinc", "--field", "name:C:12", "--tag",
                    "name:name"})
                  .code,
              0);
    // With i % 1000 == 3 below, records 3, 1003 and so on up to 12003 are marked, 13 in all and
    // spread over the whole input.
    constexpr int kGood = 12345;
    std::string input;
    for (int i = 1; i <= kGood; ++i)
        input += "{\"NAME\":\"n" + std::to_string(i) + "\"" +
                 (i % 1000 == 3 ? ",\"deleted\":true" : "") + "}\n";
    input += "{\"NAME\":\"much too long here\"}\n{\"NAME\":\"after\"}\n";
    Result r = tool({"append", t}, input);
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(has(r.err, "line 12346: field NAME: 18 characters do not fit in 12")) << r.err;
    EXPECT_TRUE(has(r.err, "12345 records appended before line 12346, nothing from it or after it"))
        << r.err;
    EXPECT_EQ(tool({"verify", t}).code, 0);
    // Read through the library and not with dump, so that the counter, the name and the mark can
    // be checked record by record.
    auto table = cofferly::tablestore::openTable(t, cofferly::tablestore::OpenMode::ReadOnly);
    ASSERT_EQ(table->recCount(), std::uint32_t(kGood));
    // Otherwise the walk would pass over the marked records, and n would fall behind the id from
    // record 3 on.
    table->settings().deletedHidden = false;
    int n = 0;
    for (table->goTop(); !table->eof(); table->skip()) {
        ++n;
        ASSERT_EQ(table->number("id").toInt(), n);
        ASSERT_EQ(table->trimmed("name"), "n" + std::to_string(n));
        ASSERT_EQ(table->deleted(), n % 1000 == 3) << n;
    }
    EXPECT_EQ(n, kGood);
}

// Past the file-size limit the tool says how many records it wrote instead of
// dying from SIGXFSZ; reindex then leaves a sound table.
TEST_F(Dbftool, FileSizeLimitIsReportedWithTheCount) {
    const std::string t = file("big.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "name:C:200", "--tag", "name:name"}).code, 0);
    // A record takes 201 bytes, the deleted mark and 200 characters, so 2000 of them need 402,000
    // bytes. That is well past 128 blocks, whether the shell counts them as 512 or as 1024 bytes.
    std::string input;
    for (int i = 0; i < 2000; ++i)
        input += "{\"NAME\":\"record " + std::to_string(i) + "\"}\n";
    writeFile(file("in.json"), input);
    // The limit is set in a child shell, so it binds the program started there and not the test
    // process. The input file is written before that, and reindex later runs without the limit.
    const std::string cmd = "ulimit -f 128; '" DBFTOOL_BIN "' append '" + t + "' < '" +
                            file("in.json") + "' 2> '" + file("err.txt") + "'";
    const int status = std::system(("sh -c \"" + cmd + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    // If a shell stands between, a death by signal can show up as an exit status above 128 and
    // pass the check before this one; asking for exactly 3 catches that too.
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string err = readFile(file("err.txt"));
    EXPECT_TRUE(has(err, "error 1105")) << err;
    EXPECT_TRUE(has(err, "records appended before line")) << err;
    ASSERT_EQ(tool({"reindex", t}).code, 0);
    EXPECT_EQ(tool({"verify", t}).code, 0);
    // The count said is the count kept: the lines before the refused one
    // (the input is one batch, refused whole and then written line by line).
    const std::size_t said = err.find("dbftool: ", err.find('\n'));
    ASSERT_NE(said, std::string::npos) << err;
    // "dbftool: " has 9 characters; stol reads the digits after it and stops at the blank. A text
    // such as "dbftool: 300 records appended" gives 300.
    const long written = std::stol(err.substr(said + 9));
    EXPECT_GT(written, 0);
    EXPECT_TRUE(has(err, "line " + std::to_string(written + 1) + ": error 1105")) << err;
    Result d = tool({"dump", t});
    EXPECT_EQ(std::count(d.out.begin(), d.out.end(), '\n'), written) << err;
}

// The same limit met by the index first, while the refused batch is written
// again line by line: the record whose index update was refused is in the
// table, counted in what the tool says, and the stop is at the line after it.
TEST_F(Dbftool, FileSizeLimitMetByTheIndexCountsTheRecordWhoseKeysWereRefused) {
    const std::string t = file("keys.dbf");
    std::vector<std::string> args = {"create", t, "--field", "name:C:20"};
    // Six tags on one 20-character field give six keys for each 21-byte record, which makes the
    // index grow much faster than the table.
    for (const char* tag : {"a:name", "b:upper(name)", "c:lower(name)", "d:name:desc",
                            "e:upper(name):desc", "f:lower(name):desc"}) {
        args.push_back("--tag");
        args.push_back(tag);
    }
    ASSERT_EQ(tool(args).code, 0);
    // Keys that share little, so that the index outgrows the table.
    std::string input;
    // A fixed start gives the same names in each run. It must not be zero, because the shifts and
    // xors below would then yield zero forever.
    std::uint64_t x = 88172645463325252ULL;
    for (int i = 0; i < 5000; ++i) {
        std::string name;
        for (int c = 0; c < 20; ++c) {
            // The commas make three steps, each working on the result of the one before. The
            // arithmetic is unsigned, so bits shifted out at the top are simply lost.
            x ^= x << 13, x ^= x >> 7, x ^= x << 17;
            name += static_cast<char>('a' + x % 26);
        }
        input += "{\"NAME\":\"" + name + "\"}\n";
    }
    writeFile(file("in.json"), input);
    const std::string cmd = "ulimit -f 128; '" DBFTOOL_BIN "' append '" + t + "' < '" +
                            file("in.json") + "' 2> '" + file("err.txt") + "'";
    const int status = std::system(("sh -c \"" + cmd + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal";
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string err = readFile(file("err.txt"));
    const std::size_t said = err.find("dbftool: ", err.find('\n'));
    ASSERT_NE(said, std::string::npos) << err;
    const long written = std::stol(err.substr(said + 9));
    ASSERT_GT(written, 0);
    // The index was what ran out.
    EXPECT_TRUE(has(err, "keys.cdx")) << err;
    // The record with the refused keys counts as written, so the line named is the one after it,
    // although that line itself was not at fault.
    EXPECT_TRUE(has(err, "line " + std::to_string(written + 1) + ": error 1105")) << err;
    EXPECT_TRUE(has(err, std::to_string(written) + " records appended before line " +
                             std::to_string(written + 1)))
        << err;
    auto table = cofferly::tablestore::openTable(t, cofferly::tablestore::OpenMode::ReadOnly);
    EXPECT_EQ(table->recCount(), static_cast<std::uint32_t>(written)) << err;
    // Lets go of the table before reindex works on the same files.
    table.reset();
    // The last record is in the table but lacks keys in the index; building the tags again from
    // the records brings them in.
    ASSERT_EQ(tool({"reindex", t}).code, 0);
    EXPECT_EQ(tool({"verify", t}).code, 0);
}

// The JSON form names fields in upper case, whatever the header holds, and
// refuses a table whose two fields share a name.
TEST_F(Dbftool, JsonNamesAreUpperCaseAndUnique) {
    const std::string t = file("j.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "first:C:3", "--field", "second:C:3"}).code, 0);
    ASSERT_EQ(tool({"append", t}, "{\"FIRST\":\"a\",\"SECOND\":\"b\"}\n").code, 0);
    std::string bytes = readFile(t);
    // The field descriptors follow the 32-byte file header, 32 bytes each and starting with the
    // name, so the first name is at 32 and the second at 64. The assertion confirms this before
    // the bytes are changed.
    ASSERT_EQ(bytes.substr(32, 5), "FIRST");
    bytes.replace(32, 5, "First"); // as some writers store it
    writeFile(t, bytes);
    EXPECT_EQ(tool({"dump", t, "--json"}).out,
              "{\"recno\":1,\"deleted\":false,\"FIRST\":\"a\",\"SECOND\":\"b\"}\n");
    // The length 6 is given so that the NUL is part of the string. It overwrites the D of SECOND
    // and ends the name after five letters.
    bytes.replace(64, 6, std::string("FIRST\0", 6)); // the second field renamed FIRST
    writeFile(t, bytes);
    Result r = tool({"dump", t, "--json"});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(has(r.err, "field name FIRST occurs twice")) << r.err;
    // The names are checked before the first record is written, so a refused dump leaves no
    // partial output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(tool({"dump", t}).code, 0); // the plain form names no fields
}

// Twenty-digit numbers key exactly; numbers past what a tag holds have a place.
TEST_F(Dbftool, SeekTakesEveryNumber) {
    const std::string t = file("n.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "big:N:20:0", "--field", "i:I", "--tag", "big:big",
                    "--tag", "i:i"})
                  .code,
              0);
    ASSERT_EQ(tool({"append", t}, "{\"BIG\":99999999999999999999,\"I\":7}\n"
                                  "{\"BIG\":-5,\"I\":-7}\n")
                  .code,
              0);
    // Checks that the value was stored with all its digits before the tag is looked at.
    EXPECT_TRUE(has(tool({"dump", t}).out, "99999999999999999999"));
    EXPECT_EQ(tool({"verify", t}).code, 0);
    // verify runs after append and again after reindex, so keys added with new records and keys
    // built from the whole table are both compared with the data.
    ASSERT_EQ(tool({"reindex", t}).code, 0);
    EXPECT_EQ(tool({"verify", t}).code, 0);
    struct Case {
        const char* tag;
        const char* key;
        const char* out;
    };
    // A number beyond what a key can hold still has an order: above the highest key it gives eof,
    // below the lowest it is near the first key, which is record 2 in both tags. The 39-digit key
    // has more digits than an exact decimal holds, and 1e400 is beyond a double.
    const Case cases[] = {
        {"big", "99999999999999999999", "found 1\n"},
        {"big", "-5", "found 2\n"},
        {"big", "1e400", "eof\n"},
        {"big", "-1e400", "near 2\n"},
        {"big", "123456789012345678901234567890123456789", "eof\n"},
        {"i", "99999999999", "eof\n"},
        {"i", "-99999999999", "near 2\n"},
        {"i", "7", "found 1\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tool({"seek", t, c.tag, c.key}).out, c.out) << c.tag << " " << c.key;
    // Text after the number makes it malformed, which is a usage error, unlike a number that is
    // merely huge.
    EXPECT_EQ(tool({"seek", t, "big", "1e4x"}).code, 2);
}

// A table cut short: dump shows what is left but fails, pack refuses, and
// reindex alone drops the missing records and says how many.
TEST_F(Dbftool, CutTableIsNeverASuccess) {
    const std::string t = file("c.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "n:N:3", "--tag", "n:n"}).code, 0);
    ASSERT_EQ(tool({"append", t}, "{\"N\":1}\n{\"N\":2}\n{\"N\":3}\n{\"N\":4}\n").code, 0);
    std::string bytes = readFile(t);
    // A record is 4 bytes, the mark and three digits. Cut off are the end-of-file byte, record 4
    // and 2 bytes of record 3, so two whole records remain.
    fs::resize_file(t, bytes.size() - 1 - 4 - 2); // half of record 3 is left
    Result r = tool({"dump", t});
    EXPECT_EQ(r.code, 3);
    // The two whole records are still printed, so the exit code and the message are what tell a
    // script that the output is incomplete.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 2);
    EXPECT_TRUE(has(r.err, "the header counts 4 records, the file holds 2")) << r.err;
    r = tool({"pack", t});
    EXPECT_EQ(r.code, 3);
    EXPECT_TRUE(has(r.err, "reindex drops them first")) << r.err;
    EXPECT_EQ(tool({"verify", t}).code, 1);
    r = tool({"reindex", t});
    EXPECT_EQ(r.code, 0) << r.err;
    // The half record counts as dropped, together with record 4.
    EXPECT_EQ(r.out, "dropped 2 records past the end of the file\n");
    EXPECT_EQ(tool({"verify", t}).code, 0);
    EXPECT_EQ(tool({"dump", t}).code, 0);
    // Now that the header and the file agree, pack runs again; nothing is marked, so it removes
    // nothing.
    EXPECT_EQ(tool({"pack", t}).out, "removed 0\n");
}

// A leaf whose right sibling is itself, and a tag whose root lies past the
// end: the walks end with error 114 (no walk without end), record order
// still dumps, and reindex builds both tags anew from their expressions.
TEST_F(Dbftool, LoopingSiblingAndBadTagRootFailOrAreRebuilt) {
    const std::string t = file("loop.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "n:N:6", "--tag", "a:n", "--tag", "b:-n"}).code, 0);
    std::string lines;
    for (int i = 1; i <= 600; ++i)
        lines += "{\"N\":" + std::to_string(i) + "}\n";
    ASSERT_EQ(tool({"append", t}, lines).code, 0);
    // The offsets patched below are those of an index that reindex has just built.
    ASSERT_EQ(tool({"reindex", t}).code, 0);
    const std::string cdx = file("loop.cdx");
    std::string bytes;
    {
        std::ifstream in(cdx, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Writes a number into the copy in memory, lowest byte first, as the index stores it:
    // 0x7FFFF000 becomes 00 F0 FF 7F. The file changes only when save() runs.
    auto putLe32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    // Each tag's header, then its leaves, in name order: tag a's header at
    // 0x600, its first leaf right after it.
    const std::size_t leaf = 0x600 + 1024;
    // Bit 2 in a node's first byte marks a leaf. If the layout ever differs, the test stops here
    // and does not patch some other block.
    ASSERT_EQ(bytes[leaf] & 2, 2);
    // Bytes 8 to 11 of a node hold the offset of its right sibling. With its own offset there, a
    // walk that trusted the link would come back to this leaf for good.
    putLe32(leaf + 8, static_cast<std::uint32_t>(leaf));
    auto save = [&] {
        std::ofstream(cdx, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    save();
    // Both commands walk the leaves of tag a, tags as well as a dump in tag order, so both have to
    // notice the loop.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tags", t}, {"dump", t, "--tag", "a"}}) {
        Result r = tool(args);
        EXPECT_EQ(r.code, 3) << args[0];
        EXPECT_NE(r.err.find("error 114: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("sibling"), std::string::npos) << r.err;
    }
    // Without --tag the records are read in the order of the table, so the damaged index does not
    // matter.
    Result r = tool({"dump", t});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 600);

    // And tag a's root past the end of the file.
    putLe32(0x600, 0x7FFFF000);
    save();
    r = tool({"dump", t});
    EXPECT_EQ(r.code, 0) << r.err;
    // Tag b is keyed on -n, so the key -5 belongs to the record with N 5, which is record 5.
    EXPECT_EQ(tool({"seek", t, "b", "-5"}).out, "found 5\n"); // the sound tag serves
    r = tool({"seek", t, "a", "5"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("error 114: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("root 2147479552 is outside the file"), std::string::npos) << r.err;
    // For verify the bad root is a finding, so it exits with 1 where seek, which needed that tag,
    // fails with 3.
    EXPECT_EQ(tool({"verify", t}).code, 1);
    ASSERT_EQ(tool({"reindex", t}).code, 0);
    EXPECT_EQ(tool({"verify", t}).code, 0);
    EXPECT_EQ(tool({"seek", t, "a", "5"}).out, "found 5\n");
    // A full walk in tag order that ends shows that the sibling link was rebuilt too, and not just
    // the root.
    EXPECT_EQ(tool({"dump", t, "--tag", "a"}).code, 0);
}

} // namespace
} // namespace cofferly::dbftool
