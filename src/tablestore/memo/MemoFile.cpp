/*
 * Stores and fetches values in numbered blocks of a memo file. open() caches the block size, which
 * turns block numbers into byte offsets for read() and append(), while the next free block is read
 * from disk each time because other handles move it. append() takes the lock, reads that number,
 * writes the value there and then advances it, returning the block number that read() later
 * accepts.
 */
#include "tablestore/memo/MemoFile.h"

#include "tablestore/io/Bytes.h"
#include "tablestore/io/Errors.h"
#include "tablestore/io/LockBytes.h"

#include <cerrno>
#include <vector>

namespace cofferly::tablestore {

namespace {
constexpr std::uint64_t kMemoLockOffset = locks::kMemoAppend;
}

void MemoFile::open(const std::string& path, PosixFile::Access access) {
    int e = m_file.open(path, access);
    // A file that refuses writing is opened read-only instead; append() then fails, but read()
    // works.
    if (e == EACCES || e == EROFS) {
        if (access == PosixFile::Access::ReadWrite)
            e = m_file.open(path, PosixFile::Access::ReadOnly);
    }
    if (e == EACCES || e == EPERM)
        fail(err::kAccessDenied, path, "open memo file");
    if (e != 0)
        fail(err::kMemoInvalid, path, "open memo file");
    unsigned char h[8];
    if (m_file.readAt(0, h, sizeof h) < sizeof h)
        reportCorruption(err::kMemoInvalid, path, "memo header is truncated");
    m_blockSize = bytes::be16(h + 6);
    // A zero size would put each block at offset 0 and make append() divide by zero.
    if (m_blockSize == 0)
        reportCorruption(err::kMemoInvalid, path, "memo block size is 0");
}

// blockSize must lie in 1 to 65535: it is a divisor here and is stored in two bytes.
void MemoFile::create(const std::string& path, std::uint32_t blockSize) {
    PosixFile f;
    int e = f.create(path);
    if (e != 0)
        failIo(true, path, "create memo file", e);
    std::vector<unsigned char> h(kMemoHeaderSize, 0);
    // First block past the header, rounded up: (512 + 63) / 64 = 8 for 64-byte blocks, and 1 for
    // 1024-byte blocks.
    bytes::putBe32(h.data(), (kMemoHeaderSize + blockSize - 1) / blockSize);
    bytes::putBe16(h.data() + 6, static_cast<std::uint16_t>(blockSize));
    f.writeAt(0, h.data(), h.size());
}

std::uint32_t MemoFile::nextFree() const {
    unsigned char h[4];
    if (m_file.readAt(0, h, 4) < 4)
        reportCorruption(err::kMemoInvalid, m_file.path(), "memo header is truncated");
    return bytes::be32(h);
}

std::string MemoFile::read(std::uint32_t block, std::uint32_t* type) const {
    if (block == 0)
        return {};
    // Widened first, since block number times size can exceed 32 bits.
    const std::uint64_t off = static_cast<std::uint64_t>(block) * m_blockSize;
    const std::uint64_t size = m_file.size();
    // Blocks inside the header are refused, such as 1 to 7 at 64 bytes. The second test also keeps
    // the subtraction below from wrapping.
    if (off < kMemoHeaderSize || off + 8 > size)
        reportCorruption(err::kMemoInvalid, m_file.path(),
                         "memo block " + std::to_string(block) + " lies outside the file");
    unsigned char h[8];
    if (m_file.readAt(off, h, 8) < 8)
        reportCorruption(err::kMemoInvalid, m_file.path(), "memo block header is truncated");
    const std::uint32_t len = bytes::be32(h + 4);
    // Checked before allocating, so a damaged length cannot demand a huge buffer. Block 10 of 64
    // bytes in a 1000-byte file allows at most 1000 - 640 - 8 = 352.
    if (len > size - off - 8)
        reportCorruption(err::kMemoInvalid, m_file.path(),
                         "memo block " + std::to_string(block) + " is longer than the file");
    if (type)
        *type = bytes::be32(h);
    std::string data(len, '\0');
    if (m_file.readAt(off + 8, data.data(), len) < len)
        reportCorruption(err::kMemoInvalid, m_file.path(), "memo data is truncated");
    return data;
}

std::uint32_t MemoFile::append(std::uint32_t type, std::string_view data, int lockTimeoutMs) {
    if (!m_file.writable())
        fail(err::kReadOnly, m_file.path(), "write memo");
    const bool lockable = m_file.size() < kMemoLockOffset;
    if (lockable && !m_file.lockWait(kMemoLockOffset, 1, true, lockTimeoutMs))
        fail(err::kFileInUse, m_file.path(), "lock memo file");
    // Releases the lock on each way out, including a throw from the writes below.
    struct Unlock {
        PosixFile& f;
        bool on;
        ~Unlock() {
            if (on)
                f.unlock(kMemoLockOffset, 1);
        }
    } unlock{m_file, lockable};

    // Must be read under the lock, or two appends could pick the same block.
    std::uint32_t next = nextFree();
    const std::uint32_t firstFree = (kMemoHeaderSize + m_blockSize - 1) / m_blockSize;
    // A header number that points into the header itself would overwrite it, so it is raised to
    // the first data block.
    if (next < firstFree)
        next = firstFree;
    const std::uint64_t total = 8 + static_cast<std::uint64_t>(data.size());
    // 100 bytes of data make 108 with the block header, hence 2 blocks of 64 and 20 bytes of
    // padding. Empty data still takes one block.
    const std::uint64_t blocks = (total + m_blockSize - 1) / m_blockSize;
    if (static_cast<std::uint64_t>(next) + blocks > 0xFFFFFFFFull)
        fail(err::kWriteError, m_file.path(), "write memo", "memo file is full");
    std::string buf(static_cast<std::size_t>(blocks * m_blockSize), '\0');
    auto* b = reinterpret_cast<unsigned char*>(buf.data());
    bytes::putBe32(b, type);
    bytes::putBe32(b + 4, static_cast<std::uint32_t>(data.size()));
    std::copy(data.begin(), data.end(), buf.begin() + 8);
    m_file.writeAt(static_cast<std::uint64_t>(next) * m_blockSize, buf.data(), buf.size());
    unsigned char h[4];
    bytes::putBe32(h, static_cast<std::uint32_t>(next + blocks));
    // Only now does the value count as stored. If the data write failed, the old number stands and
    // the next append reuses the space.
    m_file.writeAt(0, h, 4);
    return next;
}

} // namespace cofferly::tablestore
