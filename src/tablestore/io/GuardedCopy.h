#pragma once
// Copies out of a read-only shared file mapping that survive the file being
// cut short underneath it. Another process may truncate a mapped file at any
// moment; touching a mapped page that now lies past the end of the file
// raises SIGBUS, which by default kills the process. A guarded copy turns
// that fault into a false answer, so the caller can fall back to pread(2),
// which sees the short file and reports it like any other damage.
//
// How: while a copy runs, this thread's record names the source range. The
// SIGBUS handler, for a fault inside that range, puts a private page of
// zeros in place of the page that is gone, marks the record and returns;
// the copy then finishes on zeros and answers false. The fast path is two
// thread-local stores and a test around the copy, all inline: no system
// call, no jump buffer (a sigsetjmp per record cost a full scan half again
// its time).
//
// After a false answer the faulted pages of that mapping read as zeros:
// the mapping must be made anew before it is trusted again (PosixFile does).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace cofferly::tablestore {

namespace guard {

struct ActiveCopy {
    std::uintptr_t from;
    std::size_t n;
    volatile bool faulted;
};

// Constant-initialised, so it is read without a TLS wrapper call: reading
// it from the signal handler is async-signal-safe.
extern constinit thread_local ActiveCopy* t_active;
// True once the handler is in place (or installing it failed for good).
extern std::atomic<int> g_state; // 0 not yet, 1 installed, 2 refused
bool install();

} // namespace guard

// Copies n bytes from src (inside a file mapping) to dst. True when every
// byte was copied from the file; false when a page of [src, src + n) lay past
// the end of the file (dst then holds an unspecified mix) or no handler
// could be installed. Faults outside the range being copied are passed on to
// whatever handled SIGBUS before.
inline bool copyFromMapping(void* dst, const void* src, std::size_t n) {
    if (guard::g_state.load(std::memory_order_relaxed) != 1 && !guard::install())
        return false; // no recovery possible: pread serves
    guard::ActiveCopy copy{reinterpret_cast<std::uintptr_t>(src), n, false};
    guard::t_active = &copy;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (n == 1)
        *static_cast<unsigned char*>(dst) = *static_cast<const volatile unsigned char*>(src);
    else
        std::memcpy(dst, src, n);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    guard::t_active = nullptr;
    return !copy.faulted;
}

} // namespace cofferly::tablestore
