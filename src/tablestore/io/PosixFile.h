#pragma once
// A file descriptor with whole-buffer positional reads and writes and
// open-file-description byte-range locks (F_OFD_SETLK). OFD locks belong to
// this descriptor, not to the process: two handles of one process conflict
// as handles of two processes do, and closing some other descriptor of the
// same file never drops them.

#include "tablestore/io/FaultHook.h"
#include "tablestore/io/GuardedCopy.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace cofferly::tablestore {

class PosixFile {
public:
    enum class Access { ReadWrite, ReadOnly };

    PosixFile() = default;
    ~PosixFile();
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;
    PosixFile(PosixFile&& o) noexcept;
    PosixFile& operator=(PosixFile&& o) noexcept;

    // Opens an existing file; errno-style result: 0 or the errno of open(2).
    int open(const std::string& path, Access access);
    // Creates a new file (O_EXCL); 0 or errno.
    int create(const std::string& path);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    bool writable() const { return m_writable; }
    const std::string& path() const { return m_path; }

    std::uint64_t size() const; // throws 1002
    // Reads up to n bytes at off; returns the count read (short at end of file).
    std::size_t readAt(std::uint64_t off, void* buf, std::size_t n) const;
    // Writes all n bytes at off; throws 1105 (or 111 on a read-only handle).
    void writeAt(std::uint64_t off, const void* buf, std::size_t n);
    void truncate(std::uint64_t size);
    void sync();

    // A named step of a multi-write operation on this file, for the fault
    // hook (FaultHook.h); nothing without one.
    void faultPoint(std::string_view point) {
        if (m_faults) [[unlikely]]
            m_faults->at(point, m_path);
    }

    // Renames `from` to `to` (replacing it) and syncs the folder, so the
    // new name survives a crash; throws 1105. The two steps apart, for a
    // caller that must know whether the rename happened when the sync
    // fails: renameFile changes nothing when it throws, syncFolderOf syncs
    // the folder holding `path` (a sync for the fault hook).
    static void replaceFile(const std::string& from, const std::string& to);
    static void renameFile(const std::string& from, const std::string& to);
    static void syncFolderOf(const std::string& path);

    // One attempt at a byte-range lock; false when another holder has it.
    bool tryLock(std::uint64_t off, std::uint64_t len, bool exclusive);
    void unlock(std::uint64_t off, std::uint64_t len);
    // Retries tryLock for up to timeoutMs milliseconds.
    bool lockWait(std::uint64_t off, std::uint64_t len, bool exclusive, int timeoutMs);

    // --- read-only shared mapping
    // On a local file system a MAP_SHARED mapping is the kernel's page cache
    // itself: it shows every write() of every process the moment it is made,
    // so reading through it is not a cache of ours. Only the bytes below
    // mappedValid() (the file's size when last looked at) may be touched: a
    // page past the end of the file faults.
    //
    // Maps the file as it is now, with room reserved for growth; false (and
    // no mapping) when the system refuses, e.g. on some network file systems.
    bool map();
    void unmap();
    const unsigned char* mapped() const { return m_map; }
    std::uint64_t mappedValid() const { return m_mapValid; }
    // Copies n bytes at off out of the mapping. False when there is no
    // mapping, the range lies past mappedValid(), or the file turned out to
    // be shorter than that (cut by another process: the read faulted and
    // was recovered); the caller then reads with pread, which sees the short
    // file. Every read through the mapping goes through here. After a fault
    // the mapping answers false until refreshMapping() makes it anew.
    bool copyFromMapping(void* dst, std::uint64_t off, std::size_t n) {
        if (!m_map || m_mapDamaged || off > m_mapValid || n > m_mapValid - off)
            return false;
        if (tablestore::copyFromMapping(dst, m_map + off, n))
            return true;
        m_mapDamaged = true; // zeros stand in for the pages that faulted
        return false;
    }
    // Looks at the file's size again (one fstat) and widens the mapping when
    // the file grew past it, or maps it anew after a guarded copy faulted;
    // returns the bytes now valid (0 without mapping).
    std::uint64_t refreshMapping();

private:
    int m_fd = -1;
    bool m_writable = false;
    FaultHook* m_faults = nullptr; // the test hook set when the file was opened
    std::string m_path;
    const unsigned char* m_map = nullptr;
    std::uint64_t m_mapLength = 0; // reserved length of the mapping
    std::uint64_t m_mapValid = 0;  // bytes of it that lie within the file
    bool m_mapDamaged = false;     // a guarded copy faulted: pages are not the file's
};

} // namespace cofferly::tablestore
