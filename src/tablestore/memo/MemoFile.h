#pragma once
// The FPT memo file beside a table.
//
// Header (512 bytes at offset 0):
//
// | offset | size | contents                                            |
// |-------:|-----:|-----------------------------------------------------|
// | 0      | 4 BE | next free block: where the next new value goes      |
// | 4      | 2    | zero                                                |
// | 6      | 2 BE | block size in bytes (64 by default)                 |
// | 8      | 504  | zero                                                |
//
// Memo block (starts at block number x block size):
//
// | offset | size | contents                                            |
// |-------:|-----:|-----------------------------------------------------|
// | 0      | 4 BE | type: 0 picture, 1 text, 2 object                   |
// | 4      | 4 BE | data length (this 8-byte header excluded)           |
// | 8      | len  | data, verbatim; the last block is padded with zeros |
//
// Rules:
// 1. There is no free list: a value is always written at "next free", and
//    blocks of replaced values are abandoned until the memo file is rebuilt.
//    A reader holding an old block number therefore still reads intact data.
// 2. Order of a write: data blocks first, then the header's "next free";
//    the caller writes the new block number into the record only after
//    append() returns. A crash at any point loses nothing already committed.
// 3. Appends serialise on a 1-byte lock at 0x40000000 of the .fpt (taken
//    only while the file is below 1 GiB, where that byte holds no data), on
//    top of the table's header lock that the caller holds.

#include "tablestore/io/PosixFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace cofferly::tablestore {

inline constexpr std::uint32_t kMemoHeaderSize = 512;
inline constexpr std::uint32_t kDefaultMemoBlockSize = 64;

class MemoFile {
public:
    // Opens an existing file; missing or invalid files fail with 41.
    void open(const std::string& path, PosixFile::Access access);
    // Writes a new, empty memo file (fails when one exists).
    static void create(const std::string& path, std::uint32_t blockSize = kDefaultMemoBlockSize);

    const std::string& path() const { return m_file.path(); }
    std::uint32_t blockSize() const { return m_blockSize; }
    bool isOpen() const { return m_file.isOpen(); }

    // The data of the value at `block`; 0 = no value. Damage fails with 41.
    std::string read(std::uint32_t block, std::uint32_t* type = nullptr) const;
    // Appends a value and returns its first block number (rule 1-3).
    std::uint32_t append(std::uint32_t type, std::string_view data, int lockTimeoutMs);
    // Reads "next free" from disk.
    std::uint32_t nextFree() const;
    std::uint64_t fileSize() const { return m_file.size(); }
    void sync() { m_file.sync(); }

private:
    PosixFile m_file;
    std::uint32_t m_blockSize = kDefaultMemoBlockSize;
};

} // namespace cofferly::tablestore
