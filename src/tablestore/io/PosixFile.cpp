/*
 * Wraps one descriptor for positional I/O, byte-range locks and an optional read-only mapping.
 * Opening or creating returns an errno, so a caller can retry in another mode, while later I/O
 * errors are thrown. Both first close what the object held, then record whether writing is
 * allowed, which the write, truncate, sync and lock calls consult. The mapping has its own
 * recorded size: after the file grows or is cut, refreshMapping() must run before that size is
 * relied on, and it may move the mapping to another address.
 */
#include "tablestore/io/PosixFile.h"

#include "tablestore/io/Errors.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cofferly::tablestore {

namespace {
// Not owned. Each file copies this pointer when it opens, so a hook must outlive the files opened
// while it was set.
FaultHook* g_faultHookForNewFiles = nullptr; // tests only (FaultHook.h)
} // namespace

// Files already open keep the hook they copied; only later opens, and folder syncs, see the new
// one.
void setFaultHookForNewFiles(FaultHook* hook) {
    g_faultHookForNewFiles = hook;
}

FaultHook* faultHookForNewFiles() {
    return g_faultHookForNewFiles;
}

PosixFile::~PosixFile() {
    close();
}

// The descriptor carries its OFD locks and the mapping along. The source gets -1 and null, so its
// destructor neither closes nor unmaps what now belongs here.
PosixFile::PosixFile(PosixFile&& o) noexcept
    : m_fd(o.m_fd), m_writable(o.m_writable), m_faults(o.m_faults), m_path(std::move(o.m_path)),
      m_map(o.m_map), m_mapLength(o.m_mapLength), m_mapValid(o.m_mapValid),
      m_mapDamaged(o.m_mapDamaged) {
    o.m_fd = -1;
    o.m_map = nullptr;
    o.m_mapLength = o.m_mapValid = 0;
    o.m_mapDamaged = false;
}

PosixFile& PosixFile::operator=(PosixFile&& o) noexcept {
    if (this != &o) {
        // Our own descriptor and mapping must go before their fields are overwritten, or nothing
        // could release them any more.
        close();
        m_fd = o.m_fd;
        m_writable = o.m_writable;
        m_faults = o.m_faults;
        m_path = std::move(o.m_path);
        m_map = o.m_map;
        m_mapLength = o.m_mapLength;
        m_mapValid = o.m_mapValid;
        m_mapDamaged = o.m_mapDamaged;
        o.m_fd = -1;
        o.m_map = nullptr;
        o.m_mapLength = o.m_mapValid = 0;
        o.m_mapDamaged = false;
    }
    return *this;
}

// On failure the object stays closed but already carries the new path.
int PosixFile::open(const std::string& path, Access access) {
    close();
    m_path = path;
    int flags = (access == Access::ReadWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
    m_fd = ::open(path.c_str(), flags);
    if (m_fd < 0)
        return errno;
    m_faults = g_faultHookForNewFiles;
    m_writable = access == Access::ReadWrite;
    return 0;
}

int PosixFile::create(const std::string& path) {
    close();
    m_path = path;
    // With O_EXCL an existing file gives EEXIST and is left untouched.
    m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0)
        return errno;
    m_faults = g_faultHookForNewFiles;
    m_writable = true;
    return 0;
}

// May be called repeatedly. Closing the descriptor also drops the locks taken through it; m_path
// stays, so path() still answers afterwards.
void PosixFile::close() {
    unmap();
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_writable = false;
    m_faults = nullptr;
}

std::uint64_t PosixFile::size() const {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        failIo(false, m_path, "stat", errno);
    return static_cast<std::uint64_t>(st.st_size);
}

// Loops because pread may deliver less than asked before the end of the file. Asking for 100 bytes
// at offset 60 of an 80-byte file returns 20, and the rest of the buffer is left as it was.
std::size_t PosixFile::readAt(std::uint64_t off, void* buf, std::size_t n) const {
    std::size_t done = 0;
    auto* p = static_cast<char*>(buf);
    while (done < n) {
        ssize_t r = ::pread(m_fd, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            failIo(false, m_path, "read", errno);
        }
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    return done;
}

// A failure part way leaves the bytes already written in the file; nothing is rolled back.
void PosixFile::writeAt(std::uint64_t off, const void* buf, std::size_t n) {
    if (!m_writable)
        fail(err::kReadOnly, m_path, "write");
    int injected = 0;
    if (m_faults) [[unlikely]] {
        const FaultHook::Verdict v = m_faults->beforeWrite(m_path, off, n);
        if (v.errnum != 0) {
            injected = v.errnum;
            // An injected error still writes the first v.keep bytes, imitating a torn write: with
            // n = 100 and keep = 40, 40 bytes reach the file and then the call throws.
            n = std::min(n, v.keep);
        }
    }
    std::size_t done = 0;
    const auto* p = static_cast<const char*>(buf);
    while (done < n) {
        ssize_t r = ::pwrite(m_fd, p + done, n - done, static_cast<off_t>(off + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            failIo(true, m_path, "write", errno);
        }
        done += static_cast<std::size_t>(r);
    }
    if (injected != 0) [[unlikely]]
        failIo(true, m_path, "write", injected);
}

// When the folder sync throws, the rename has already taken place.
void PosixFile::replaceFile(const std::string& from, const std::string& to) {
    renameFile(from, to);
    syncFolderOf(to);
}

void PosixFile::renameFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0)
        failIo(true, to, "rename", errno);
}

void PosixFile::syncFolderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as "a.dbf" has no parent path, so its folder is the current one.
    const std::string folder = parent.empty() ? std::filesystem::path(".") : parent;
    // There is no open file here to carry a hook, so the global one is asked.
    if (g_faultHookForNewFiles) [[unlikely]]
        if (int e = g_faultHookForNewFiles->beforeSync(folder); e != 0)
            failIo(true, folder, "sync folder", e);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        failIo(true, folder, "sync folder", errno);
    const int rc = ::fsync(fd);
    // Saved at once, because the close below may overwrite errno.
    const int e = errno;
    ::close(fd);
    if (rc != 0 && e != EINVAL) // some file systems cannot sync a folder
        failIo(true, folder, "sync folder", e);
}

// Leaves the mapping's valid size alone; a caller with a mapping follows up with refreshMapping().
void PosixFile::truncate(std::uint64_t size) {
    if (!m_writable)
        fail(err::kReadOnly, m_path, "truncate");
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        failIo(true, m_path, "truncate", errno);
}

void PosixFile::sync() {
    // Nothing can have been written through a read-only handle, so this is no error.
    if (!m_writable)
        return;
    if (m_faults) [[unlikely]]
        if (int e = m_faults->beforeSync(m_path); e != 0)
            failIo(true, m_path, "sync", e);
    if (::fdatasync(m_fd) != 0)
        failIo(true, m_path, "sync", errno);
}

bool PosixFile::tryLock(std::uint64_t off, std::uint64_t len, bool exclusive) {
    // Zeroed as a whole because OFD lock commands require l_pid to be 0.
    struct flock fl {};
    // The kernel grants a write lock only on a descriptor open for writing, so a read-only handle
    // asking for an exclusive lock gets a shared one.
    fl.l_type = static_cast<short>((exclusive && m_writable) ? F_WRLCK : F_RDLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    for (;;) {
        if (::fcntl(m_fd, F_OFD_SETLK, &fl) == 0)
            return true;
        if (errno == EINTR)
            continue;
        // Either code means a conflicting lock is held elsewhere; other errors throw.
        if (errno == EAGAIN || errno == EACCES)
            return false;
        failIo(false, m_path, "lock", errno);
    }
}

// Does not throw, so destructors can call it; errors other than an interruption are ignored.
void PosixFile::unlock(std::uint64_t off, std::uint64_t len) {
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(off);
    fl.l_len = static_cast<off_t>(len);
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0 && errno == EINTR) {
    }
}

// The first attempt comes before the deadline check, so a timeout of 0 means exactly one try. The
// last sleep may pass the deadline, and one more attempt follows it.
bool PosixFile::lockWait(std::uint64_t off, std::uint64_t len, bool exclusive, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int pause = 50; // microseconds, doubled up to 5 ms
    for (;;) {
        if (tryLock(off, len, exclusive))
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(pause));
        pause = pause < 5000 ? pause * 2 : 5000;
    }
}

} // namespace cofferly::tablestore

namespace cofferly::tablestore {

namespace {

// Room reserved past the file's end, so that appends seldom need a new
// mapping: the reserved pages fault only when touched, and nothing past
// mappedValid() is.
std::uint64_t reservedLength(std::uint64_t size) {
    constexpr std::uint64_t kMinRoom = std::uint64_t(1) << 20;
    const std::uint64_t room = std::max(kMinRoom, size / 4);
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    // Rounds up to whole pages. With 4096-byte pages, a size of 10,000,000 gets 2,500,000 of room,
    // and 12,500,000 becomes 3052 pages or 12,500,992 bytes.
    return (size + room + page - 1) / page * page;
}

} // namespace

bool PosixFile::map() {
    unmap();
    if (m_fd < 0)
        return false;
    const std::uint64_t valid = size();
    // An empty file has no byte to read through a mapping, so it stays unmapped.
    if (valid == 0)
        return false;
    const std::uint64_t length = reservedLength(valid);
    void* p = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_SHARED, m_fd, 0);
    if (p == MAP_FAILED)
        return false;
    m_map = static_cast<const unsigned char*>(p);
    m_mapLength = length;
    // Kept apart from the reserved length: the pages between the two are mapped but have no file
    // content behind them yet.
    m_mapValid = valid;
    return true;
}

void PosixFile::unmap() {
    if (m_map)
        ::munmap(const_cast<unsigned char*>(m_map), static_cast<std::size_t>(m_mapLength));
    m_map = nullptr;
    m_mapLength = m_mapValid = 0;
    m_mapDamaged = false;
}

// Growth within the reserved room only raises the valid size and keeps the address. Past it, or
// after a fault, map() replaces the mapping.
std::uint64_t PosixFile::refreshMapping() {
    if (!m_map)
        return 0;
    const std::uint64_t now = size();
    if (now <= m_mapLength && !m_mapDamaged) {
        // Shrinking happens only where no other handle reads (pack, a
        // repair under the table lock cutting an unfinished append); a cut
        // by anyone else shows as a fault in a guarded copy, and the damaged
        // mapping is then made anew below.
        m_mapValid = now;
        return m_mapValid;
    }
    if (!map())
        return 0; // the pread path takes over
    return m_mapValid;
}

} // namespace cofferly::tablestore
