#pragma once
// Child processes for tests of sharing and crashes: a writer beside the
// test, a process killed at a chosen step, a limit set for one child only.

#include <cerrno>
#include <cstdio>
#include <exception>

#include <sys/wait.h>
#include <unistd.h>

namespace cofferly::testing {

// Runs `body` in a child process that starts now, beside the caller; the
// child exits 0 when `body` returns and 3 when an exception leaves it (the
// message on standard error). `body` may end the child itself with _exit().
// Wait for it with waitFor().
template <typename F> pid_t spawn(F body) {
    std::fflush(nullptr); // or the child writes the parent's buffered output again
    const pid_t pid = ::fork();
    if (pid == 0) {
        int rc = 0;
        try {
            body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "child: %s\n", e.what());
            rc = 3;
        }
        ::_exit(rc);
    }
    return pid;
}

// The child's exit status, or 128 + the signal that ended it. A signal that
// interrupts the wait (a test's timer) does not end it.
inline int waitFor(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs `body` in a child process and waits for it; its exit status.
template <typename F> int inChild(F body) {
    return waitFor(spawn(body));
}

} // namespace cofferly::testing
