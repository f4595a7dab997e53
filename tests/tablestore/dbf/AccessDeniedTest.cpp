// A table that is there but may not be read fails as such: "Permission
// denied" with its path, not "File does not exist". The opens run in a child
// process as an unprivileged user, because root reads every file whatever
// its mode (CI runs the tests as root).

#include "TestSupport.h"

#include "support/Unprivileged.h"
#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

namespace cofferly::tablestore::test {
namespace {

constexpr int kNoUnprivilegedUser = 3; // runUnprivileged could not take the account on

// The failure number and message of opening `path`; 0 and "opened" when it opens.
std::pair<int, std::string> openOutcome(const std::string& path) {
    try {
        openTable(path);
        return {0, "opened"};
    } catch (const Failure& e) {
        return {e.number(), e.message()};
    }
}

TEST(OpenFailures, ExistingButUnreadableIsPermissionDeniedWithItsPath) {
    TempFolder dir;
    const std::string readable = dir.file("readable.dbf");
    const std::string unreadable = dir.file("unreadable.dbf");
    fs::create_directory(dir.path() / "closed");
    const std::string inClosed = (dir.path() / "closed" / "wsecfile.dbf").string();
    const std::string missing = dir.file("missing.dbf");
    for (const std::string& p : {readable, unreadable, inClosed})
        createTable(p, {fieldDef("n", FieldType::Numeric, 3)});
    cofferly::testing::handToUnprivileged(dir.path().string(), dir.path().string());
    fs::permissions(readable, fs::perms::all);
    fs::permissions(unreadable, fs::perms::none);
    fs::permissions(dir.path() / "closed", fs::perms::none); // an unreadable data folder

    const int result = cofferly::testing::runUnprivileged([&] {
        const auto opened = openOutcome(readable);
        EXPECT_EQ(opened.first, 0) << opened.second;
        for (const std::string& p : {unreadable, inClosed}) {
            SCOPED_TRACE(p);
            const auto denied = openOutcome(p);
            EXPECT_EQ(denied.first, err::kAccessDenied);
            EXPECT_EQ(denied.second, "Permission denied: " + p + " (open)");
        }
        const auto gone = openOutcome(missing);
        EXPECT_EQ(gone.first, err::kFileNotFound) << "a missing file is still missing";
        EXPECT_EQ(gone.second, "File does not exist: " + missing + " (open)");
    });
    fs::permissions(dir.path() / "closed", fs::perms::owner_all);
    if (result == kNoUnprivilegedUser)
        GTEST_SKIP() << "no unprivileged user to open the files as";
    EXPECT_EQ(result, 0) << "the child's checks failed (its output is above)";
}

} // namespace
} // namespace cofferly::tablestore::test
