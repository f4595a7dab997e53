#pragma once
// A test's hand on the table store's file I/O: fail or shorten a write,
// fail a sync, or stop at a named step of a multi-write operation (to hold
// one writer between two of its writes while another process acts, or to
// end the process there).
//
// A PosixFile carries the hook that was set for new files when it was
// opened or created (a pointer copied once; without a hook every write and
// sync costs one null test). Only tests set one: a test process calls
// setFaultHookForNewFiles() before it opens the files, and a child process
// made by fork() keeps its parent's hook (or sets its own before opening).
// Product code never sets it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace cofferly::tablestore {

class FaultHook {
public:
    virtual ~FaultHook() = default;

    struct Verdict {
        std::size_t keep; // bytes of the write that reach the file
        int errnum;       // then fails with this errno (0: the write succeeds whole)
    };
    // Before a write of `n` bytes at `off` of `path`.
    virtual Verdict beforeWrite(const std::string& path, std::uint64_t off, std::size_t n) = 0;
    // Before a sync of `path`: 0, or the errno the sync fails with.
    virtual int beforeSync(const std::string& path) = 0;
    // A named step of a multi-write operation on `path` was reached.
    virtual void at(std::string_view point, const std::string& path) = 0;
};

// The hook every PosixFile opened or created from now on carries; nullptr
// for none (the default).
void setFaultHookForNewFiles(FaultHook* hook);
FaultHook* faultHookForNewFiles();

} // namespace cofferly::tablestore
