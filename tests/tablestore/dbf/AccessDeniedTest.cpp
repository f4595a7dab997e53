// A table that is there but may not be read fails as such: "Permission
// denied" with its path, not "File does not exist". The opens run in a child
// process as an unprivileged user, because root reads every file whatever
// its mode (CI runs the tests as root).

#include "TestSupport.h"

#include "tablestore/table/DbfTable.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

namespace cofferly::tablestore::test {
namespace {

constexpr uid_t kNobody = 65534;
constexpr int kSkip = 77;

struct Outcome {
    int number = 0;
    std::string message;
};

// Opens each of `paths` in a child as an unprivileged user; one line per
// path, "number message". Empty when the child could not drop to one.
std::vector<Outcome> openAsUnprivileged(const std::vector<std::string>& paths) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 ||
                               setuid(kNobody) != 0 || setuid(0) == 0))
            _exit(kSkip);
        std::string out;
        for (const std::string& p : paths) {
            try {
                openTable(p);
                out += "0 opened\n";
            } catch (const Failure& e) {
                out += std::to_string(e.number()) + " " + e.message() + "\n";
            }
        }
        const ssize_t n = ::write(fds[1], out.data(), out.size());
        _exit(n == static_cast<ssize_t>(out.size()) ? 0 : 1);
    }
    ::close(fds[1]);
    std::string all;
    char buf[512];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        all.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    std::vector<Outcome> outcomes;
    std::istringstream lines(all);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        outcomes.push_back({std::stoi(line.substr(0, space)), line.substr(space + 1)});
    }
    return outcomes;
}

TEST(OpenFailures, ExistingButUnreadableIsPermissionDeniedWithItsPath) {
    TempDir dir;
    // Readable folders for the unprivileged user, down to the table files.
    fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    const std::string readable = dir.file("readable.dbf");
    const std::string unreadable = dir.file("unreadable.dbf");
    fs::create_directory(dir.path() / "closed");
    const std::string inClosed = (dir.path() / "closed" / "wsecfile.dbf").string();
    for (const std::string& p : {readable, unreadable, inClosed})
        createTable(p, {fieldDef("n", FieldType::Numeric, 3)});
    fs::permissions(readable, fs::perms::all);
    fs::permissions(unreadable, fs::perms::none);
    fs::permissions(dir.path() / "closed", fs::perms::none); // an unreadable data folder

    const std::vector<std::string> paths = {readable, unreadable, inClosed,
                                            dir.file("missing.dbf")};
    const std::vector<Outcome> got = openAsUnprivileged(paths);
    fs::permissions(dir.path() / "closed", fs::perms::owner_all);
    if (got.empty())
        GTEST_SKIP() << "no unprivileged user to open the files as";
    ASSERT_EQ(got.size(), paths.size());

    EXPECT_EQ(got[0].number, 0) << got[0].message;
    for (std::size_t i : {1u, 2u}) {
        SCOPED_TRACE(paths[i]);
        EXPECT_EQ(got[i].number, err::kAccessDenied);
        EXPECT_EQ(got[i].message, "Permission denied: " + paths[i] + " (open)");
    }
    EXPECT_EQ(got[3].number, err::kFileNotFound) << "a missing file is still missing";
    EXPECT_EQ(got[3].message, "File does not exist: " + paths[3] + " (open)");
}

} // namespace
} // namespace cofferly::tablestore::test
