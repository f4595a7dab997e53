// dbftool's commands and their output formats (a stable contract).

#include "Commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace cofferly::dbftool {
namespace {

namespace fs = std::filesystem;

struct Result {
    int code;
    std::string out;
    std::string err;
};

Result tool(std::vector<std::string> args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    int code = run(args, in, out, err);
    return {code, out.str(), err.str()};
}

class Dbftool : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "dbftool-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        m_dir = tmpl;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    std::string file(const std::string& name) const { return (m_dir / name).string(); }
    fs::path m_dir;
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
    EXPECT_EQ(r.out.substr(0, 4), "2\t*\t");

    r = tool({"tags", t});
    EXPECT_EQ(r.out, "BANKNO\tbankno\t-\tasc\t-\t2\nBYDESC\tUPPER(bank_desc)\t-\tdesc\t-\t2\n");
    r = tool({"info", t});
    EXPECT_EQ(
        r.out.substr(0, r.out.find("field ")),
        "version 0x30\ncodepage 1252 (mark 0x03)\nrecords 2\nheader 488\nrecord 51\nflags 0x03\n");
    EXPECT_NE(r.out.find("field BAL N 12 2 -\n"), std::string::npos);
    EXPECT_NE(r.out.find("field NOTES M 4 0 -\n"), std::string::npos);
    EXPECT_EQ(tool({"verify", t}).code, 0);
}

TEST_F(Dbftool, SeekAnswersFoundNearOrEof) {
    const std::string t = file("s.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "name:C:10", "--field", "n:N:4", "--field", "d:D",
                    "--tag", "name:name", "--tag", "n:n", "--tag", "d:d"})
                  .code,
              0);
    ASSERT_EQ(tool({"append", t}, "{\"NAME\":\"beta\",\"N\":20,\"D\":\"2024-03-01\"}\n"
                                  "{\"NAME\":\"alpha\",\"N\":10,\"D\":\"2024-01-01\"}\n")
                  .code,
              0);
    struct Case {
        const char* tag;
        const char* key;
        const char* out;
    };
    const Case cases[] = {{"name", "alpha", "found 2\n"}, {"name", "al", "found 2\n"},
                          {"name", "b", "found 1\n"},     {"name", "az", "near 1\n"},
                          {"name", "zz", "eof\n"},        {"n", "20", "found 1\n"},
                          {"n", "15", "near 1\n"},        {"d", "2024-01-01", "found 2\n"},
                          {"d", "2025-01-01", "eof\n"}};
    for (const Case& c : cases)
        EXPECT_EQ(tool({"seek", t, c.tag, c.key}).out, c.out) << c.tag << " " << c.key;
    EXPECT_EQ(tool({"seek", t, "n", "abc"}).code, 2);
}

TEST_F(Dbftool, VerifyReportsAndReindexRepairs) {
    const fs::path fixture = fs::path(COFFERLY_FIXTURES_DIR) / "orders-sample";
    if (!fs::exists(fixture / "categories.dbf"))
        GTEST_SKIP() << "fixture folder missing: " << fixture;
    for (const char* f : {"categories.dbf", "categories.fpt", "Categories.CDX"}) {
        fs::copy_file(fixture / f, m_dir / f);
        fs::permissions(m_dir / f, fs::perms::owner_read | fs::perms::owner_write,
                        fs::perm_options::replace);
    }
    const std::string t = file("categories.dbf");
    Result r = tool({"verify", t});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.out.find("CATEGORYID"), std::string::npos) << r.out;
    EXPECT_EQ(tool({"reindex", t}).code, 0);
    r = tool({"verify", t});
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(tool({"seek", t, "categoryid", "3"}).out, "found 3\n");
}

TEST_F(Dbftool, UsageAndFailures) {
    EXPECT_EQ(tool({}).code, 2);
    EXPECT_EQ(tool({"frobnicate", file("x.dbf")}).code, 3); // opening fails first: no such file
    Result r = tool({"info", file("missing.dbf")});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("error 1:"), std::string::npos) << r.err;
    const std::string t = file("a.dbf");
    ASSERT_EQ(tool({"create", t, "--field", "n:N:3"}).code, 0);
    r = tool({"append", t}, "{\"N\":1}\n{\"N\": oops}\n");
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("line 2"), std::string::npos) << r.err;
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
    for (int i = 1; i <= 6; ++i)
        lines += "{\"N\":" + std::to_string(i) + ",\"MEMO\":\"memo " + std::to_string(i) +
                 "\",\"deleted\":" + (i % 2 ? "true" : "false") + "}\n";
    ASSERT_EQ(tool({"append", t}, lines).code, 0);
    Result r = tool({"pack", t});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, "removed 3\n");
    r = tool({"dump", t, "--deleted", "--tag", "n"});
    EXPECT_EQ(r.out, "3\t \t6\tmemo 6\n2\t \t4\tmemo 4\n1\t \t2\tmemo 2\n");
    EXPECT_EQ(tool({"verify", t}).code, 0);
    EXPECT_FALSE(fs::exists(t + ".pack"));
}

} // namespace
} // namespace cofferly::dbftool

namespace cofferly::dbftool {
namespace {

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
    ASSERT_EQ(tool({"reindex", t}).code, 0);
    const std::string cdx = file("loop.cdx");
    std::string bytes;
    {
        std::ifstream in(cdx, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto putLe32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
    };
    // Each tag's header, then its leaves, in name order: tag a's header at
    // 0x600, its first leaf right after it.
    const std::size_t leaf = 0x600 + 1024;
    ASSERT_EQ(bytes[leaf] & 2, 2);
    putLe32(leaf + 8, static_cast<std::uint32_t>(leaf));
    auto save = [&] {
        std::ofstream(cdx, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    save();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"tags", t}, {"dump", t, "--tag", "a"}}) {
        Result r = tool(args);
        EXPECT_EQ(r.code, 3) << args[0];
        EXPECT_NE(r.err.find("error 114: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("sibling"), std::string::npos) << r.err;
    }
    Result r = tool({"dump", t});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 600);

    // And tag a's root past the end of the file.
    putLe32(0x600, 0x7FFFF000);
    save();
    r = tool({"dump", t});
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(tool({"seek", t, "b", "-5"}).out, "found 5\n"); // the sound tag serves
    r = tool({"seek", t, "a", "5"});
    EXPECT_EQ(r.code, 3);
    EXPECT_NE(r.err.find("error 114: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("root 2147479552 is outside the file"), std::string::npos) << r.err;
    EXPECT_EQ(tool({"verify", t}).code, 1);
    ASSERT_EQ(tool({"reindex", t}).code, 0);
    EXPECT_EQ(tool({"verify", t}).code, 0);
    EXPECT_EQ(tool({"seek", t, "a", "5"}).out, "found 5\n");
    EXPECT_EQ(tool({"dump", t, "--tag", "a"}).code, 0);
}

} // namespace
} // namespace cofferly::dbftool
