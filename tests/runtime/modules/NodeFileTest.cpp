/*
 * Tests the runtime functions that create, fill and open the nodefile and formlist tables. Each
 * test makes its own TestSession, calls a runtime function, then reads the table back through the
 * session's tables and compares the rows. The count of dialogs shown tells a creation, which gives
 * a notice, from a plain open. Steps within a test build on each other, so the order of opens,
 * closes and deletions matters.
 */
#include "runtime/modules/NodeFile.h"

#include "support/TestSession.h"
#include "tablestore/Table.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace cofferly;
using namespace cofferly::testing;

namespace {

struct Node {
    std::string key, parent, text, progname;
    bool operator==(const Node&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and prints nodes readably when a comparison
// fails.
std::ostream& operator<<(std::ostream& os, const Node& n) {
    return os << "{" << n.key << "," << n.parent << "," << n.text << "," << n.progname << "}";
}

// Changes the table's order and leaves it at end of file, so callers must set both again before
// relying on them.
std::vector<Node> readNodes(tablestore::Table& t) {
    std::vector<Node> out;
    t.setOrder("");
    for (t.goTop(); !t.eof(); t.skip())
        out.push_back(
            {t.trimmed("key"), t.trimmed("parent"), t.trimmed("etext"), t.trimmed("progname")});
    return out;
}

TEST(NodeFile, OpenNodefileCreatesExactlyTheSeedRowsOnce) {
    TestSession t;
    t.dialogs.expectNotice("Creating table nodefile");
    runtime::openNodefile(t.session);
    EXPECT_EQ(t.dialogs.last().timeoutMs, 2000);
    ASSERT_TRUE(t.session.tables.isOpen("nodefile"));
    tablestore::Table& nodes = t.session.tables.table("nodefile");
    const std::vector<Node> seed = {
        {"1_", "0_", "Programs", ""},
        {"2_", "0_", "Tools", ""},
        {"3_", "1_", "Import Transactions", "BS421"},
        {"4_", "1_", "Transaction analyser", "BS408"},
        {"5_", "2_", "Import QIF files", "BS419"},
    };
    EXPECT_EQ(readNodes(nodes), seed);
    for (nodes.goTop(); !nodes.eof(); nodes.skip()) {
        EXPECT_FALSE(nodes.logical("favourite"));
        EXPECT_FALSE(nodes.logical("showprognm"));
    }
    // readNodes has replaced the order, so the key order is selected before seek looks up the key
    // of "Tools".
    nodes.setOrder("key");
    EXPECT_TRUE(nodes.seek(tablestore::FieldValue(std::string("2_"))));

    // Open already: nothing happens. Closed but present: opened, no notice.
    runtime::openNodefile(t.session);
    t.session.tables.close("nodefile");
    runtime::openNodefile(t.session);
    // Still five rows: seeding again on either later open would have made ten.
    EXPECT_EQ(readNodes(t.session.tables.table("nodefile")).size(), 5u);
    EXPECT_EQ(t.dialogs.shown().size(), 1u);
}

TEST(NodeFile, MkNodefileAppendsFolderAndProgramNodesOnOneCounter) {
    TestSession t;
    t.dialogs.allowNotices();
    const std::string logPath = t.dataFolder() + "proglog.dbf";
    {
        // The log is local to this block, and its rows are flushed before mkNodefile is given the
        // path.
        auto log = tablestore::createTable(
            logPath,
            {{"MENUTAB", tablestore::FieldType::Character, 12},
             {"SEQ", tablestore::FieldType::Numeric, 4},
             {"PROGDESC", tablestore::FieldType::Character, 40},
             {"PROGNAME", tablestore::FieldType::Character, 8}},
            {tablestore::TagDef{"TABXSEQ", "menutab+str(seq,4)", "", false, false, false}});
        const auto row = [&](const char* tab, int seq, const char* desc, const char* prog) {
            log->appendFrom({{"menutab", tablestore::FieldValue(std::string(tab))},
                             {"seq", tablestore::FieldValue(Decimal::fromInt(seq))},
                             {"progdesc", tablestore::FieldValue(std::string(desc))},
                             {"progname", tablestore::FieldValue(std::string(prog))}});
        };
        // Physical order differs from the tag's.
        row("SETUP", 2, "Account Groups", "BS415");
        row("FILE", 1, "Backup", "BS491");
        // With a blank menutab, this row must yield neither a folder nor a program node, and it
        // uses up no key.
        row("", 1, "Hidden", "BS999");
        row("SETUP", 1, "My Accounts", "BS403");
        log->flush();
    }
    runtime::openNodefile(t.session);
    tablestore::Table& nodes = t.session.tables.table("nodefile");
    for (nodes.goTop(); !nodes.eof(); nodes.skip())
        nodes.deleteRecord(); // start from an empty tree
    // Two folders plus three programs make 5. The tag sorts by menutab, then seq, so FILE precedes
    // SETUP and BS403 (seq 1) precedes BS415 (seq 2), though BS415 was appended first.
    EXPECT_EQ(runtime::mkNodefile(t.session, logPath), 5);
    // Folders and programs share the numbering: FILE takes 1_, its program 2_, so SETUP gets 3_
    // and its programs name 3_ as parent.
    const std::vector<Node> expected = {
        {"1_", "0_", "FILE", ""},
        {"2_", "1_", "Backup", "BS491"},
        {"3_", "0_", "SETUP", ""},
        {"4_", "3_", "My Accounts", "BS403"},
        {"5_", "3_", "Account Groups", "BS415"},
    };
    EXPECT_EQ(readNodes(nodes), expected);
}

TEST(FormList, CreatedWhenMissingAndRowsDeletedByName) {
    TestSession t;
    t.dialogs.expectNotice("Creating table formlist");
    runtime::openformlist(t.session, "SH");
    EXPECT_EQ(t.dialogs.last().timeoutMs, 2000);
    tablestore::Table& fl = t.session.tables.table("formlist");
    fl.appendFrom({{"formname", tablestore::FieldValue(std::string("BS403S02"))}});
    fl.appendFrom({{"formname", tablestore::FieldValue(std::string("XH217S01"))},
                   {"chgshowing", tablestore::FieldValue(true)}});
    fl.flush();

    runtime::closformlist(t.session, "XH217S01");
    // A name with no row must leave the other rows alone.
    runtime::closformlist(t.session, "NOSUCH");
    EXPECT_EQ(fl.order(), "");
    std::vector<std::string> left;
    for (fl.goTop(); !fl.eof(); fl.skip())
        left.push_back(fl.trimmed("formname"));
    EXPECT_EQ(left, std::vector<std::string>{"BS403S02"});

    // Present now: reopening shows no notice.
    runtime::openformlist(t.session, "SH");
    EXPECT_EQ(t.dialogs.shown().size(), 1u);
    t.session.tables.close("formlist");
    // Nothing is asserted here; the test passes as long as the call does not throw.
    runtime::closformlist(t.session, "BS403S02"); // not open: nothing
}

// "SH" opens the form list shared; anything else opens it for this session
// alone, so that a second open of the file is refused while it is open.
TEST(FormList, OpenedSharedOrExclusiveAsAsked) {
    TestSession t;
    t.dialogs.expectNotice("Creating table formlist");
    const std::string path = t.startupFolder() + "formlist.dbf";
    struct Case {
        const char* exorsh;
        // The match is exact: lower-case "sh" counts as anything else and opens exclusively.
        bool othersMayOpen;
    } cases[] = {{"SH", true}, {"EX", false}, {"", false}, {"sh", false}};
    // Only the first pass creates the table, so one expected notice covers all four cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exorsh);
        runtime::openformlist(t.session, c.exorsh);
        bool opened = true;
        try {
            // The result is discarded at once, so this second open does not outlast the statement
            // and get in the way of the next pass.
            tablestore::openTable(path, tablestore::OpenMode::Shared);
        } catch (const Failure&) {
            opened = false;
        }
        EXPECT_EQ(opened, c.othersMayOpen);
        // Without this close the next pass would find the list already open, still in the previous
        // mode.
        t.session.tables.close("formlist");
    }
}

} // namespace
