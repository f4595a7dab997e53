/*
 * Runs a test body in a forked child without root's rights and turns its outcome into an exit
 * status. handToUnprivileged() prepares the files beforehand, while the parent still has the right
 * to change owners.
 */
#include "support/Unprivileged.h"
#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

namespace cofferly::testing {

namespace fs = std::filesystem;

namespace {

const passwd* nobody() {
    return ::getpwnam("nobody");
}

} // namespace

int runUnprivileged(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid < 0)
        return 3;
    // The child leaves only through _exit(), so it never returns into the test runner or runs the
    // parent's exit handlers.
    if (pid == 0) {
        if (::geteuid() == 0) {
            const passwd* pw = nobody();
            // The groups go first, because after setuid() the process may no longer change them.
            if (!pw || ::setgroups(0, nullptr) != 0 || ::setgid(pw->pw_gid) != 0 ||
                ::setuid(pw->pw_uid) != 0)
                ::_exit(3);
        }
        int status = 0;
        try {
            body();
            status = ::testing::Test::HasFailure() ? 1 : 0;
        } catch (...) {
            status = 2;
        }
        ::_exit(status);
    }
    return waitFor(pid);
}

void handToUnprivileged(const std::string& path, const std::string& root) {
    if (::geteuid() != 0)
        return;
    const passwd* pw = nobody();
    if (!pw)
        return;
    // lchown() changes a symbolic link itself and not its target.
    const auto give = [&](const fs::path& p) { (void)::lchown(p.c_str(), pw->pw_uid, pw->pw_gid); };
    give(path);
    if (fs::is_directory(path))
        for (const auto& e : fs::recursive_directory_iterator(path))
            give(e.path());
    // The folders above it, within the test's own root, let anyone pass.
    const fs::path top = fs::weakly_canonical(root);
    // Climbs from the parent folder to `root`: for root /tmp/r and path /tmp/r/a/f it opens
    // /tmp/r/a, then /tmp/r, and stops.
    for (fs::path p = fs::weakly_canonical(path).parent_path();
         p.string().rfind(top.string(), 0) == 0; p = p.parent_path()) {
        fs::permissions(p, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
        if (p == top)
            break;
    }
}

} // namespace cofferly::testing
