/*
 * Checks how a session opens tables, hands them out by alias and closes them again. The fixture
 * writes two small tables into a temporary folder and makes that folder the session's default, so
 * that bare names can be opened. The tests then follow an alias through opening, replacing,
 * selecting and closing, and compare addresses and paths to tell which table it stands for.
 * Failures are recognised by their error number.
 */
#include "foundation/DataSession.h"
#include "support/FailureNumber.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <functional>

namespace cofferly {
namespace {

using tablestore::FieldDef;
using tablestore::FieldType;

std::vector<FieldDef> oneField() {
    FieldDef f;
    f.name = "NAME";
    f.type = FieldType::Character;
    f.width = 10;
    return {f};
}

// Writes one record and flushes it, so that a session opening the file later finds a value to read
// back.
void makeTable(const std::filesystem::path& path) {
    auto t = tablestore::createTable(path.string(), oneField());
    t->appendFrom({{"name", std::string("first")}});
    t->flush();
}

using cofferly::testing::failureNumber;

class DataSessionTest : public ::testing::Test {
protected:
    // One file name is in lower case and the other in upper case, which lets the tests look up
    // names in a different case from the one on disk.
    void SetUp() override {
        makeTable(dir.path() / "banks.dbf");
        makeTable(dir.path() / "PARAMETR.DBF");
        ds.defaultFolder = dir.folder();
    }
    // Declared before the session, so it is destroyed after it and the folder outlasts the session
    // that uses it.
    testing::TempFolder dir;
    DataSession ds;
};

TEST_F(DataSessionTest, OpensByNameAgainstTheDefaultFolderUnderItsBaseName) {
    tablestore::Table& t = ds.open("banks");
    EXPECT_EQ(t.path(), (dir.path() / "banks.dbf").string());
    EXPECT_TRUE(ds.isOpen("BANKS"));
    // The address is compared, so the alias must lead to the very table that open returned and not
    // to a second one on the same file.
    EXPECT_EQ(&ds.table("Banks"), &t);
    EXPECT_EQ(ds.selected(), &t);
    EXPECT_EQ(t.trimmed("name"), "first");
    // Tables of the session obey the session's settings.
    EXPECT_EQ(&t.settings(), &ds.settings);

    // A full path and a name with its extension open the same file.
    ds.open(dir.folder() + "banks.dbf", "b2");
    EXPECT_TRUE(ds.isOpen("b2"));
}

TEST_F(DataSessionTest, FindsFilesWhoseNamesDifferOnlyInCase) {
    tablestore::Table& t = ds.open("parametr");
    // The path has the spelling found on disk, while the alias works in the case that was asked
    // for.
    EXPECT_EQ(t.path(), (dir.path() / "PARAMETR.DBF").string());
    EXPECT_TRUE(ds.isOpen("parametr"));
}

TEST_F(DataSessionTest, ReopeningAnAliasReplacesTheTableAndAFailedOpenLeavesItClosed) {
    ds.open("banks", "work");
    ds.open("parametr", "work");
    EXPECT_EQ(ds.aliases(), std::vector<std::string>{"work"});
    EXPECT_EQ(ds.table("work").path(), (dir.path() / "PARAMETR.DBF").string());

    // The alias still held parametr before this call. A failed open therefore costs the caller the
    // earlier table, which has to be opened again if it is still needed.
    EXPECT_EQ(failureNumber([&] { ds.open("nosuchtable", "work"); }), err::kFileNotFound);
    EXPECT_FALSE(ds.isOpen("work"));
}

TEST_F(DataSessionTest, UnknownAliasIsFailure13) {
    // Both ways of reaching an alias that must exist fail alike, whereas find returns null and
    // close does nothing.
    for (auto f : std::vector<std::function<void()>>{[&] { (void)ds.table("trans"); },
                                                     [&] { ds.select("trans"); }})
        EXPECT_EQ(failureNumber(f), err::kAliasNotFound);
    try {
        (void)ds.table("trans");
    } catch (const Failure& e) {
        EXPECT_EQ(e.message(), "Alias 'TRANS' is not found.");
    }
    EXPECT_EQ(ds.find("trans"), nullptr);
    ds.close("trans"); // closing what is not open does nothing
}

TEST_F(DataSessionTest, ClosesOneOrAllAndKeepsTheSelectionHonest) {
    ds.open("banks");
    ds.open("parametr");
    ds.select("banks");
    ds.close("PARAMETR");
    EXPECT_FALSE(ds.isOpen("parametr"));
    // Closing a table other than the selected one leaves the selection on banks.
    EXPECT_NE(ds.selected(), nullptr);
    ds.close("banks");
    // The selection must not go on pointing to the table just closed.
    EXPECT_EQ(ds.selected(), nullptr);

    ds.open("banks");
    ds.open("parametr");
    ds.closeAll();
    EXPECT_TRUE(ds.aliases().empty());
    EXPECT_EQ(ds.selected(), nullptr);
}

TEST_F(DataSessionTest, TakesCursorsByAliasUnderUniqueNames) {
    const std::string a = ds.uniqueCursorName("wf");
    ds.add(tablestore::createCursor(a, oneField(), {}, &ds.settings));
    EXPECT_TRUE(ds.isOpen(a));
    EXPECT_TRUE(ds.table(a).isCursor());

    // A name already in use is never handed out, even one the helper did not make.
    const std::string b = ds.uniqueCursorName("wf");
    EXPECT_NE(a, b);
    // Takes the name the helper would probably give next. If b were wf8, substr(2) yields 8 and
    // this cursor occupies wf9, so the next call has to step past it.
    ds.add(tablestore::createCursor("wf" + std::to_string(std::stoi(b.substr(2)) + 1), oneField()));
    const std::string c = ds.uniqueCursorName("wf");
    EXPECT_FALSE(ds.isOpen(c));
    EXPECT_NE(c, b);
}

} // namespace
} // namespace cofferly
