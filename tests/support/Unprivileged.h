#pragma once
// File permissions do not bind the super-user, and CI runs as root. Tests
// of what happens when a file cannot be read or written run that part in a
// child process under the unprivileged account "nobody" (or, when the test
// runs unprivileged already, in a child as the same user).

#include <functional>
#include <string>

namespace cofferly::testing {

// Runs `body` in a forked child, as "nobody" when this process is root.
// GoogleTest assertions inside `body` count in the child: the result is 0
// when `body` returned with no failure, 1 when an assertion failed, 2 when
// an exception left it, 3 when the account could not be taken on.
int runUnprivileged(const std::function<void()>& body);

// Makes `path` (a file or a folder, with everything below it) belong to
// "nobody" when this process is root, and lets every user pass through the
// folders above it up to `root`, so that the child of runUnprivileged()
// meets only the permissions the test sets.
void handToUnprivileged(const std::string& path, const std::string& root);

} // namespace cofferly::testing
