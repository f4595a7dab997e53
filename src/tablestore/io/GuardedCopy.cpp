#include "tablestore/io/GuardedCopy.h"

#include <csignal>
#include <mutex>
#include <sys/mman.h>
#include <unistd.h>

namespace cofferly::tablestore::guard {

constinit thread_local ActiveCopy* t_active = nullptr;
std::atomic<int> g_state{0};

namespace {

// Signal dispositions are per process, so the SIGBUS handler and the
// handler it displaced are the one piece of process-wide state this store
// keeps: the platform offers no per-object way to survive a fault. Written
// once, under g_installing, before the handler can run; only read after.
struct sigaction g_previous {};
std::uintptr_t g_pageSize = 0;
std::mutex g_installing;

void passOn(int sig, siginfo_t* info, void* context) {
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction) {
        g_previous.sa_sigaction(sig, info, context);
        return;
    }
    if (g_previous.sa_handler != SIG_DFL && g_previous.sa_handler != SIG_IGN) {
        g_previous.sa_handler(sig);
        return;
    }
    // The default action: restore it and let the signal come again, either
    // raised here or, for a fault, by the faulting instruction on return.
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(sig, &dfl, nullptr);
    if (info->si_code <= 0) // sent by kill/raise, not by a fault
        raise(sig);
}

// Reads the thread-local record and, for a fault inside the copy it names,
// maps zeros over the missing page (mmap is a bare system call: safe here)
// so the copy can run to its end; any other SIGBUS is passed on.
void onBusError(int sig, siginfo_t* info, void* context) {
    ActiveCopy* c = t_active;
    const auto addr = reinterpret_cast<std::uintptr_t>(info->si_addr);
    const std::uintptr_t mask = ~(g_pageSize - 1);
    // Whole pages: a wide load of memcpy may touch bytes beside the range,
    // never a page it does not overlap.
    if (c && info->si_code > 0 && addr >= (c->from & mask) &&
        addr < ((c->from + c->n - 1) & mask) + g_pageSize) {
        void* page = reinterpret_cast<void*>(addr & mask);
        if (::mmap(page, g_pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            c->faulted = true;
            return; // the load runs again, on zeros
        }
    }
    passOn(sig, info, context);
}

} // namespace

bool install() {
    std::lock_guard lock(g_installing);
    if (g_state.load() == 0) {
        g_pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction sa {};
        sa.sa_sigaction = onBusError;
        sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&sa.sa_mask);
        g_state.store(::sigaction(SIGBUS, &sa, &g_previous) == 0 ? 1 : 2);
    }
    return g_state.load() == 1;
}

} // namespace cofferly::tablestore::guard
