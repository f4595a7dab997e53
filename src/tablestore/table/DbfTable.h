#pragma once
// DbfTable: a DBF table on disk with its FPT memo file and structural CDX,
// shared with other handles and processes through byte-range locks.
//
// Lock bytes (1 byte each unless a length is given; OFD locks, see PosixFile;
// the offsets are defined once, in io/LockBytes.h):
//
// clang-format off
// | lock          | scheme with structural CDX (flag 0x01) | scheme without                           |
// |---------------|----------------------------------------|------------------------------------------|
// | header/append | .dbf 0x7FFFFFFE                        | .dbf 0x40000000                          |
// | record n      | .dbf 0x7FFFFFFE - n                    | .dbf 0x40000000 + hdrLen + (n-1) x recLen |
// | whole table   | .dbf 0x40000000, length 0x3FFFFFFF (covers both schemes' bytes)                   |
// | index         | .cdx 0x7FFFFFFE                        | -                                        |
// | memo append   | .fpt 0x40000000 while the .fpt is below 1 GiB                                     |
// | open handle   | .dbf 0x7FFFFFFF: shared read lock per shared handle, write lock for an exclusive one |
// clang-format on
//
// Locking order (a lock is only ever requested while holding locks above it):
// 1. record lock (explicit, or taken for the duration of one change)
// 2. header lock (appends; memo appends)
// 3. memo-file lock
// 4. index lock
//
// Durability rules:
// 1. Append: under the header lock re-read the header, write the record and
//    the 0x1A marker at hdrLen + N x recLen, then the header (count, date,
//    autoincrement counters), then every tag under the index lock; release.
//    A tag that cannot be updated refuses before the record is written; an
//    index update that fails after it says that the record was appended and
//    its keys may be incomplete.
//    A crash before the count is written leaves the old count (the bytes
//    after it are overwritten by the next append); a crash after it leaves
//    an index that `dbftool verify` reports and `dbftool reindex` repairs.
//    Bulk append (appendBatch): under the header lock re-read the header
//    and give the autoincrement numbers; take the index lock and check the
//    candidate keys (held already, or twice in the batch: refused, nothing
//    written); write the counters, then every record of the batch and
//    the 0x1A marker after the last (consecutive writes), then the header
//    once (count, date), then the batch's keys, sorted, into every tag in
//    one index update (one counter bump; each changed page written once,
//    in file order, after it the tag roots that moved); release both. The
//    index lock is held from the check to the end of the merge, so no
//    other writer gives a checked key away in between.
//    Interruption: a crash or failed write before the header leaves the
//    old count, so the batch is cleanly absent (its bytes past the count
//    are overwritten by the next append, cut off by reindex); from the
//    header on the whole batch is counted, and an index left incomplete is
//    what `dbftool verify` reports and `dbftool reindex` completes. A batch
//    is never counted in part. While a batch is written other appenders
//    wait for the header lock, and changes and locked index reads for the
//    index lock: keep batches well below the lock timeout (a waiter that
//    times out fails with 108, a change then after its record is written).
// 2. Change: under the record lock re-read the record, write new memo
//    values (always appended, never in place), then the record, then the
//    tags. An old memo value stays intact until the file is rebuilt.
// 3. Nothing read from the file is trusted across operations unless a lock
//    of ours (or exclusive use) guarantees it: the count and the record are
//    re-read every time.
// 4. verify() reads under the table lock and the index lock: no writer is
//    half-way through a change while it looks, so what it reports is there.
//
// Reading: records and the header count are read through a read-only shared
// mapping of the .dbf (PosixFile::map), which is the kernel's page cache and
// so never stale; pread takes over where the system refuses the mapping.
// Only counted records are read through it (bytes past them may be cut off
// by a repair, and a mapped page past the end of the file faults).
// The count only grows while a table is open shared (pack needs exclusive
// use), so a step to a record within the count last read needs no look at
// the header; the file's size is looked at again (fstat) only when the
// header counts more records than the size last seen can hold.

#include "tablestore/cdx/CdxIndex.h"
#include "tablestore/io/PosixFile.h"
#include "tablestore/memo/MemoFile.h"
#include "tablestore/table/WorkArea.h"

#include <set>
#include <span>

namespace cofferly::tablestore {

class DbfTable final : public WorkArea, private MemoIo {
public:
    static std::unique_ptr<DbfTable> open(const std::string& path, OpenMode mode,
                                          AccessSettings* settings, std::string alias);
    static void createFiles(const std::string& path, const std::vector<FieldDef>& fields,
                            const std::vector<TagDef>& tags);
    // The checks createFiles makes before it writes anything: Failure on a
    // field or tag definition that cannot be created.
    static DbfLayout checkDefinition(const std::string& path, const std::vector<FieldDef>& fields,
                                     const std::vector<TagDef>& tags);
    ~DbfTable() override;

    bool isCursor() const override { return false; }
    bool isReadOnly() const override { return m_readOnly; }
    std::uint32_t recCount() override { return liveCount(); }
    void flush() override;
    bool lockRecord(std::uint32_t recno = 0) override;
    bool lockRecordWait(std::uint32_t recno, int timeoutMs) override;
    void unlockRecord(std::uint32_t recno = 0) override;
    bool lockTable() override;
    bool lockTableWait(int timeoutMs) override;
    void unlockAll() override;

    // --- for the maintenance tool
    cdx::CdxIndex* index() { return m_cdx.get(); }
    const MemoFile* memoFile() const { return m_memo.isOpen() ? &m_memo : nullptr; }
    std::uint32_t headerCount() const; // as the header says
    // Records the header counts beyond those the file holds in full (a file
    // cut short); 0 for a sound table.
    std::uint32_t recordsMissing() const;
    std::uint64_t fileSize() const { return m_file.size(); }
    // Visits every record (1..count) in record order, as key expressions see it.
    void forEachRecord(const cdx::RecordVisitor& visit) const;
    // Every inconsistency between the DBF, its FPT and its CDX; empty = sound.
    std::vector<std::string> verify();
    // Repairs what an interrupted writer can leave (an unfinished append at
    // the end, autoincrement counters behind the highest value) and rebuilds
    // the structural index from the records. Takes the table lock. A file
    // cut short loses the records past its end (the header count is set to
    // what it holds): returns how many were dropped. With exclusive use the
    // new index is written to "T.cdx.reindex", synced and renamed over the
    // old one, so a reindex stopped anywhere leaves one whole index (open
    // removes the copy); beside other handles, which keep the file open, it
    // is rewritten in place.
    std::uint32_t reindex();
    // Removes the marked records for good (exclusive use only). Memo values
    // stay where they are. Record numbers change, so every other handle
    // must be closed (exclusive use guarantees it). Returns the number of
    // records removed. A table cut short is refused (Failure 15): reindex
    // drops what is missing first.
    //
    // Crash safety: the new table goes to "T.dbf.pack" and its index to
    // "T.cdx.pack", both synced; renaming "T.dbf.pack" over the table is
    // the commit, renaming the index follows. Wherever a pack stops, the
    // next open or pack finds either the old table with its index (and
    // removes the leftovers: the index copy first, then the table copy) or
    // the new table with "T.cdx.pack" beside it (and puts that in place).
    // A failure after the commit (a folder sync, the index's rename) still
    // moves this handle to the new table and its index, then throws.
    std::uint32_t pack();
    // Milliseconds that waits for the header and index locks may take.
    void setLockTimeout(int ms) { m_lockTimeoutMs = ms; }
    // Reads through the shared mapping (default) or with pread only (for
    // file systems whose mappings are not coherent with other clients).
    void useMapping(bool on);
    bool usesMapping() const { return m_file.mapped() != nullptr; }

protected:
    std::uint32_t liveCount() const override;
    void loadRecord(std::uint32_t recno, std::string& out) const override;
    void loadRecords(std::uint32_t first, std::uint32_t n, char* out) const override;
    bool recordDeleted(std::uint32_t recno) const override;
    bool recordStable(std::uint32_t recno) const override;
    const MemoIo* memoReader() const override { return m_memo.isOpen() ? this : nullptr; }
    MemoIo* memoWriter() override { return m_memo.isOpen() ? this : nullptr; }
    void checkWritable(std::string_view operation) const override;
    std::shared_ptr<void> holdRecord(std::uint32_t recno, std::string_view operation) override;
    void storeRecord(std::uint32_t recno, const std::string& rec) override;
    std::uint32_t
    storeAppend(std::string& rec,
                const std::function<void(std::uint32_t, const std::string&)>& indexUpdate) override;
    std::uint32_t
    storeAppendBatch(std::vector<std::string>& recs,
                     const std::function<void(const std::vector<std::string>&)>& checkKeys,
                     const std::function<void(std::uint32_t, const std::vector<std::string>&)>&
                         indexUpdate) override;
    std::shared_ptr<void> holdIndex() override;
    void indexRecord(std::uint32_t recno, const std::string* oldRec,
                     const std::string& newRec) override;
    void indexBatch(std::uint32_t first, const std::vector<std::string>& recs) override;

private:
    DbfTable(std::string alias, std::string path, DbfLayout layout, AccessSettings* settings);
    std::string readMemo(std::uint32_t block) const override;
    std::uint32_t writeMemo(std::uint32_t type, std::string_view data) override;

    std::uint64_t recordLockOffset(std::uint32_t recno) const;
    std::uint64_t headerLockOffset() const;
    // The levels of the locking order this handle holds (checks::Level bits).
    unsigned heldLocks() const {
        return (m_recordHeld != 0 || !m_lockedRecords.empty() ? 1u : 0u) |
               (m_headerHeld ? 2u : 0u) | (m_indexHeld ? 8u : 0u);
    }
    std::shared_ptr<void> holdHeader(std::string_view operation);
    void loadOrders();
    // The header's count, cut to the records the file holds in full; kept
    // in m_layout.recordCount.
    std::uint32_t freshCount() const;
    // The header's count as it is on disk now (no trust in m_layout).
    std::uint32_t readCount() const;
    // Under the header lock: fills the autoincrement fields of `recs` (the
    // next records) and answers the advanced counters for writeCounters.
    using CounterWrites = std::vector<std::pair<std::size_t, std::uint32_t>>; // offset, next
    CounterWrites giveCounters(std::span<std::string> recs);
    void writeCounters(const CounterWrites& counters);
    // Under the header lock: the last-update stamp and `count` into the header.
    void writeHeaderCount(std::uint32_t count);
    // Copies `n` bytes at `off` out of the mapping; false when the caller
    // must read with pread instead: no mapping, beyond the file even after
    // looking at its size again, or the file proved shorter than last seen
    // (cut by another process; the faulting read was recovered).
    bool copyMapped(std::uint64_t off, void* dst, std::size_t n) const {
        if (m_file.copyFromMapping(dst, off, n))
            return true;
        return copyMappedAfterLook(off, dst, n);
    }
    bool copyMappedAfterLook(std::uint64_t off, void* dst, std::size_t n) const;
    bool withinCount(std::uint32_t recno) const;
    // Looks at the file's size again (mapping widened when it grew).
    std::uint64_t lookAtSize() const;
    void repairTable();
    // reindex with exclusive use: the new index built beside, then renamed.
    void rebuildIndexBeside();
    // Verify's reads, with no writer between them.
    std::vector<std::string> verifyLocked();
    std::uint64_t recordOffset(std::uint32_t recno) const {
        return m_layout.headerLength +
               static_cast<std::uint64_t>(recno - 1) * m_layout.recordLength;
    }

    // Mutable: widening the mapping is part of reading.
    mutable PosixFile m_file;
    bool m_mapWanted = true;
    mutable std::uint64_t m_knownSize = 0; // file size last seen
    MemoFile m_memo;
    std::unique_ptr<cdx::CdxIndex> m_cdx;
    bool m_readOnly = false;
    bool m_exclusive = false;
    bool m_tableLocked = false;
    bool m_headerHeld = false;
    bool m_indexHeld = false;
    std::set<std::uint32_t> m_lockedRecords;
    std::uint32_t m_recordHeld = 0; // the record holdRecord locked, while it lasts
    int m_lockTimeoutMs = 10000;
    std::string m_appendBuffer; // a record and the end marker, reused by every append
};

// The file beside `path` with extension `ext` ("fpt", "cdx"), found without
// regard to case; "" when there is none.
std::string siblingFile(const std::string& path, std::string_view ext);

} // namespace cofferly::tablestore
