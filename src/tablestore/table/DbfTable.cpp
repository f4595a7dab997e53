#include "tablestore/table/DbfTable.h"

#include "tablestore/cdx/CdxDefinition.h"

#include "tablestore/io/Bytes.h"
#include "tablestore/io/EngineChecks.h"
#include "tablestore/io/Errors.h"
#include "tablestore/io/FileLookup.h"
#include "tablestore/io/LockBytes.h"
#include "tablestore/table/CdxOrder.h"
#include "tablestore/table/FileChecks.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <sys/stat.h>

namespace cofferly::tablestore {

namespace {

constexpr std::uint64_t kNewerHeaderLock = locks::kNewerHeader;
constexpr std::uint64_t kOlderHeaderLock = locks::kOlderHeader;
constexpr std::uint64_t kTableLockStart = locks::kTableStart;
constexpr std::uint64_t kTableLockLength = locks::kTableLength;
constexpr std::uint64_t kPresenceLock = locks::kPresence;

// A releaser for shared_ptr<void> holds.
template <typename F> std::shared_ptr<void> releaser(void* self, F f) {
    return std::shared_ptr<void>(self, [f](void*) { f(); });
}

std::string packCopy(const std::string& path) {
    return path + ".pack";
}

// What an interrupted pack left (see DbfTable::pack). Called with the
// table's presence lock held, so no pack is running. Returns the index file
// to open: the finished pack's new index when it is not put in place (a
// read-only handle changes no file; a read-only folder refuses), otherwise
// `cdxPath`.
std::string reindexCopy(const std::string& cdxPath) {
    return cdxPath + ".reindex";
}

std::string finishInterruptedPack(const std::string& path, const std::string& cdxPath,
                                  bool mayWrite) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // An unfinished reindex's copy: the rename that would commit it never
    // happened, so the index in place is the old one, whole.
    if (mayWrite && !cdxPath.empty())
        fs::remove(reindexCopy(cdxPath), ec);
    const std::string tableCopy = packCopy(path);
    const std::string indexCopy = cdxPath.empty() ? std::string() : packCopy(cdxPath);
    if (fs::exists(tableCopy, ec)) {
        if (!mayWrite)
            return cdxPath; // the copies harm nobody until a writer removes them
        // Not committed: the old table and its index stand. The index copy
        // goes first, so that a copy of the index never outlives the table
        // copy that says it is unfinished.
        if (!indexCopy.empty())
            fs::remove(indexCopy, ec);
        if (!ec)
            fs::remove(tableCopy, ec);
        return cdxPath; // a failed removal (read-only folder) harms nobody
    }
    if (indexCopy.empty() || !fs::exists(indexCopy, ec))
        return cdxPath;
    // Committed: the table is the new one; its index was synced before the
    // commit and only waits to take its name.
    if (!mayWrite)
        return indexCopy;
    try {
        PosixFile::replaceFile(indexCopy, cdxPath);
    } catch (const Failure&) {
        // A failed rename leaves the copy to be read; a failed folder sync
        // after it, the index in place.
        return fs::exists(indexCopy, ec) ? indexCopy : cdxPath;
    }
    return cdxPath;
}

} // namespace

std::string siblingFile(const std::string& path, std::string_view ext) {
    namespace fs = std::filesystem;
    fs::path p(path);
    fs::path base = p;
    base.replace_extension();
    for (const std::string& e : {text::lowerAscii(ext), text::upperAscii(ext)}) {
        fs::path candidate = base;
        candidate += "." + e;
        std::error_code ec;
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    // Mixed case on disk ("Categories.CDX" beside "categories.dbf").
    fs::path dir = p.parent_path().empty() ? fs::path(".") : p.parent_path();
    const auto found = entryNameNoCase(dir, base.filename().string() + "." + std::string(ext),
                                       EntryKind::RegularFile);
    return found ? (dir / *found).string() : std::string();
}

DbfTable::DbfTable(std::string alias, std::string path, DbfLayout layout, AccessSettings* settings)
    : WorkArea(std::move(alias), std::move(path), std::move(layout), settings) {}

DbfTable::~DbfTable() {
    try {
        unlockAll();
    } catch (...) {
    }
}

std::unique_ptr<DbfTable> DbfTable::open(const std::string& pathIn, OpenMode mode,
                                         AccessSettings* settings, std::string alias) {
    namespace fs = std::filesystem;
    std::string path = pathIn;
    std::error_code ec;
    if (!fs::exists(path, ec) && fs::path(path).extension().empty() &&
        fs::exists(path + ".dbf", ec))
        path += ".dbf";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        failOpen(path, errno);
    if (!S_ISREG(st.st_mode))
        fail(err::kNotATable, path, "open", "not a regular file");

    PosixFile file;
    bool readOnly = mode == OpenMode::ReadOnly;
    int e = file.open(path, readOnly ? PosixFile::Access::ReadOnly : PosixFile::Access::ReadWrite);
    if (e == EACCES || e == EROFS || e == EPERM) {
        readOnly = true;
        e = file.open(path, PosixFile::Access::ReadOnly);
    }
    if (e != 0)
        failOpen(path, e);

    const bool exclusive = mode == OpenMode::Exclusive && !readOnly;
    if (!file.tryLock(kPresenceLock, 1, exclusive)) {
        if (exclusive)
            fail(err::kFileInUse, path, "open exclusive", "another handle has the table open");
        fail(err::kFilesInUse, path, "open", "the table is opened exclusively by another");
    }

    std::string header(kDbfHeaderSize, '\0');
    header.resize(file.readAt(0, header.data(), kDbfHeaderSize));
    if (header.size() >= kDbfHeaderSize) {
        std::size_t hdrLen = bytes::le16(reinterpret_cast<const unsigned char*>(header.data()) + 8);
        if (hdrLen > kDbfHeaderSize) {
            header.resize(hdrLen);
            header.resize(file.readAt(0, header.data(), hdrLen));
        }
    }
    DbfLayout layout = parseLayout(header, file.size(), path);
    if (alias.empty())
        alias = fs::path(path).stem().string();

    std::unique_ptr<DbfTable> t(new DbfTable(std::move(alias), path, std::move(layout), settings));
    t->m_file = std::move(file);
    t->m_readOnly = readOnly;
    t->m_exclusive = exclusive;
    const auto access = readOnly ? PosixFile::Access::ReadOnly : PosixFile::Access::ReadWrite;

    if (t->m_layout.hasMemoFields()) {
        std::string fpt = siblingFile(path, "fpt");
        if (fpt.empty())
            fail(err::kMemoInvalid, path, "open", "memo file is missing");
        t->m_memo.open(fpt, access);
    }
    const std::string cdxPath = finishInterruptedPack(
        path, t->m_layout.hasStructuralIndex() ? siblingFile(path, "cdx") : std::string(),
        !readOnly);
    if (t->m_layout.hasStructuralIndex()) {
        if (cdxPath.empty())
            fail(err::kNoStructuralIndex, path, "open");
        t->m_cdx =
            cdx::CdxIndex::open(cdxPath, t->m_layout.defs, readOnly, t->m_layout.codePageMark);
        t->loadOrders();
    }
    t->useMapping(true);
    t->freshCount();
    t->goTop();
    return t;
}

void DbfTable::loadOrders() {
    clearOrders();
    for (int i = 0; i < m_cdx->tagCount(); ++i)
        addOrder(std::make_unique<CdxOrder>(*m_cdx, i, [this] { return holdIndex(); }));
}

void DbfTable::createFiles(const std::string& path, const std::vector<FieldDef>& fields,
                           const std::vector<TagDef>& tags) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (fs::exists(path, ec))
        fail(err::kWriteError, path, "create", "a file of that name exists");
    // Check the fields and tags before any file exists.
    const DbfLayout l = checkDefinition(path, fields, tags);
    fs::path base = fs::path(path).replace_extension();
    const std::string fpt = base.string() + ".fpt";
    const std::string cdxPath = base.string() + ".cdx";
    if (l.hasMemoFields() && fs::exists(fpt, ec))
        fail(err::kWriteError, fpt, "create", "a file of that name exists");
    if (!tags.empty() && fs::exists(cdxPath, ec))
        fail(err::kWriteError, cdxPath, "create", "a file of that name exists");

    // A table is created whole or not at all: a failure part way (a full
    // disk, an index the checks above did not foresee) removes what this
    // call wrote, so the name stays free for the next attempt.
    std::vector<std::string> written;
    try {
        PosixFile f;
        if (int e = f.create(path); e != 0)
            failIo(true, path, "create", e);
        written.push_back(path);
        std::string bytes = headerBytes(l);
        bytes.push_back(static_cast<char>(kEofMarker));
        f.writeAt(0, bytes.data(), bytes.size());
        f.sync();
        f.close();
        if (l.hasMemoFields()) {
            written.push_back(fpt);
            MemoFile::create(fpt);
        }
        if (!tags.empty()) {
            written.push_back(cdxPath);
            cdx::CdxIndex::create(cdxPath, l.defs, tags, l.codePageMark);
        }
    } catch (...) {
        for (const std::string& file : written)
            fs::remove(file, ec);
        throw;
    }
}

DbfLayout DbfTable::checkDefinition(const std::string& path, const std::vector<FieldDef>& fields,
                                    const std::vector<TagDef>& tags) {
    DbfLayout l = buildLayout(fields, !tags.empty(), path);
    cdx::checkTagDefinitions(path, l.defs, tags, l.codePageMark);
    return l;
}

std::uint32_t DbfTable::recordsMissing() const {
    const std::uint32_t n = headerCount();
    const std::uint64_t size = m_file.size();
    const std::uint64_t held =
        size > m_layout.headerLength ? (size - m_layout.headerLength) / m_layout.recordLength : 0;
    return held < n ? static_cast<std::uint32_t>(n - held) : 0;
}

// --- storage -------------------------------------------------------------------

void DbfTable::useMapping(bool on) {
    m_mapWanted = on;
    if (on)
        m_file.map(); // refused: the pread path serves
    else
        m_file.unmap();
    lookAtSize();
}

std::uint64_t DbfTable::lookAtSize() const {
    std::uint64_t size = m_file.mapped() ? m_file.refreshMapping() : 0;
    if (!m_file.mapped())
        size = m_file.size();
    m_knownSize = size;
    return size;
}

bool DbfTable::copyMappedAfterLook(std::uint64_t off, void* dst, std::size_t n) const {
    if (!m_file.mapped())
        return false;
    // The file may have grown past the size last seen, or shrunk below it
    // (then the size seen now keeps later reads off the missing pages).
    lookAtSize();
    return m_file.copyFromMapping(dst, off, n);
}

std::uint32_t DbfTable::readCount() const {
    unsigned char b[4];
    // Another process may be writing these bytes right now: they are copied
    // once, as they are in memory at this moment, and decoded from the copy.
    if (!copyMapped(4, b, 4) && m_file.readAt(4, b, 4) < 4) {
        reportCorruption(err::kNotATable, m_path, "header is truncated");
    }
    return bytes::le32(b);
}

std::uint32_t DbfTable::headerCount() const {
    return readCount();
}

std::uint32_t DbfTable::liveCount() const {
    if (m_exclusive || m_tableLocked || m_headerHeld)
        return m_layout.recordCount;
    return freshCount();
}

std::uint32_t DbfTable::freshCount() const {
    std::uint32_t n = readCount();
    // Records the file does not hold in full do not exist (a truncated copy).
    // A file shrinks only under exclusive use, or under the table lock by
    // cutting what lies past the counted records: the size last seen still
    // holds every record it counted.
    const auto roomIn = [this](std::uint64_t size) {
        return size > m_layout.headerLength ? (size - m_layout.headerLength) / m_layout.recordLength
                                            : 0;
    };
    std::uint64_t room = roomIn(m_knownSize);
    if (n > room)
        room = roomIn(lookAtSize());
    if (n > room)
        n = static_cast<std::uint32_t>(room);
    const_cast<DbfTable*>(this)->m_layout.recordCount = n;
    return n;
}

void DbfTable::loadRecord(std::uint32_t recno, std::string& out) const {
    out.resize(m_layout.recordLength);
    if (withinCount(recno) && copyMapped(recordOffset(recno), out.data(), out.size()))
        return;
    if (recno == 0 || m_file.readAt(recordOffset(recno), out.data(), out.size()) < out.size())
        reportCorruption(err::kNotATable, m_path,
                         "record " + std::to_string(recno) + " lies beyond the end of the file");
}

void DbfTable::loadRecords(std::uint32_t first, std::uint32_t n, char* out) const {
    // One guarded copy for the block, or one pread without a mapping; where
    // neither serves (a file cut short meanwhile) each record is read alone,
    // and pread reports the one that is missing.
    const std::size_t bytes = static_cast<std::size_t>(n) * m_layout.recordLength;
    if (n > 0 && withinCount(first + n - 1) &&
        (copyMapped(recordOffset(first), out, bytes) ||
         (!m_file.mapped() && m_file.readAt(recordOffset(first), out, bytes) == bytes)))
        return;
    WorkArea::loadRecords(first, n, out);
}

bool DbfTable::withinCount(std::uint32_t recno) const {
    // Only counted records are read through the mapping: bytes past them may
    // be cut off by a repair in another process, and a mapped page past the
    // end of the file faults where pread answers short.
    return recno != 0 && (recno <= m_layout.recordCount || recno <= freshCount());
}

bool DbfTable::recordDeleted(std::uint32_t recno) const {
    // The whole record must lie within the file, as it must for pread.
    unsigned char mark = 0;
    const std::uint64_t off = recordOffset(recno);
    if (withinCount(recno) && off + m_layout.recordLength <= m_file.mappedValid() &&
        copyMapped(off, &mark, 1))
        return mark == kDeletedMark;
    return WorkArea::recordDeleted(recno); // whole record by pread: a short one is reported
}

bool DbfTable::recordStable(std::uint32_t recno) const {
    return m_exclusive || m_tableLocked || m_lockedRecords.count(recno) > 0;
}

void DbfTable::checkWritable(std::string_view operation) const {
    if (m_readOnly)
        fail(err::kReadOnly, m_path, operation);
}

std::uint64_t DbfTable::headerLockOffset() const {
    return m_layout.hasStructuralIndex() ? kNewerHeaderLock : kOlderHeaderLock;
}

std::uint64_t DbfTable::recordLockOffset(std::uint32_t recno) const {
    if (m_layout.hasStructuralIndex())
        return kNewerHeaderLock - recno;
    return kOlderHeaderLock + recordOffset(recno);
}

std::shared_ptr<void> DbfTable::holdRecord(std::uint32_t recno, std::string_view operation) {
    if (recordStable(recno))
        return nullptr;
    COFFERLY_ENGINE_CHECK(checks::mayTake(checks::kRecordLock, heldLocks()), "table locking order");
    if (!m_file.lockWait(recordLockOffset(recno), 1, true, m_lockTimeoutMs))
        fail(err::kRecordInUse, m_path, operation,
             "record " + std::to_string(recno) + " is locked by another");
    m_recordHeld = recno;
    return releaser(this, [this, off = recordLockOffset(recno)] {
        m_recordHeld = 0;
        m_file.unlock(off, 1);
    });
}

std::shared_ptr<void> DbfTable::holdHeader(std::string_view operation) {
    if (m_exclusive || m_tableLocked || m_headerHeld)
        return nullptr;
    COFFERLY_ENGINE_CHECK(checks::mayTake(checks::kHeaderLock, heldLocks()), "table locking order");
    if (!m_file.lockWait(headerLockOffset(), 1, true, m_lockTimeoutMs))
        fail(err::kFileInUse, m_path, operation, "the table header is locked by another");
    m_headerHeld = true;
    return releaser(this, [this] {
        m_headerHeld = false;
        m_file.unlock(headerLockOffset(), 1);
    });
}

std::shared_ptr<void> DbfTable::holdIndex() {
    if (!m_cdx || m_exclusive || m_indexHeld)
        return nullptr;
    if (!m_cdx->lock(m_lockTimeoutMs))
        fail(err::kFileInUse, m_cdx->path(), "lock index", "the index is locked by another");
    m_indexHeld = true;
    return releaser(this, [this] {
        m_indexHeld = false;
        m_cdx->unlock();
    });
}

void DbfTable::indexRecord(std::uint32_t recno, const std::string* oldRec,
                           const std::string& newRec) {
    if (!m_cdx)
        return;
    COFFERLY_ENGINE_CHECK(m_exclusive || m_indexHeld,
                          "table write rules: the index is written under the index lock");
    m_cdx->refresh();
    RawRecordView after(m_layout, newRec, recno, *m_cp, memoReader(), m_path);
    if (oldRec) {
        RawRecordView before(m_layout, *oldRec, recno, *m_cp, memoReader(), m_path);
        // The table, for a unique tag whose record for a key takes another
        // key: the next record with that key then stands for it.
        const cdx::RecordSource table = [this](const cdx::RecordVisitor& v) { forEachRecord(v); };
        m_cdx->replace(before, after, &table);
    } else {
        // Orders and tags correspond one to one (loadOrders).
        const bool checked =
            m_checkedKeys.valid && m_checkedKeys.rec == newRec &&
            m_checkedKeys.keys.size() == static_cast<std::size_t>(m_cdx->tagCount());
        m_checkedKeys.valid = false;
        m_cdx->insert(after, checked ? &m_checkedKeys.keys : nullptr);
    }
}

void DbfTable::indexBatch(std::uint32_t first, const std::vector<std::string>& recs) {
    if (!m_cdx)
        return;
    m_cdx->refresh();
    m_cdx->insertBatch([&](const cdx::RecordVisitor& visit) {
        for (std::size_t i = 0; i < recs.size(); ++i)
            visit(RawRecordView(m_layout, recs[i], first + static_cast<std::uint32_t>(i), *m_cp,
                                memoReader(), m_path));
    });
}

void DbfTable::storeRecord(std::uint32_t recno, const std::string& rec) {
    COFFERLY_ENGINE_CHECK(recordStable(recno) || m_recordHeld == recno,
                          "table write rule 2: a record is changed under its record lock");
    m_file.writeAt(recordOffset(recno), rec.data(), rec.size());
}

std::string DbfTable::readMemo(std::uint32_t block) const {
    return m_memo.read(block);
}

std::uint32_t DbfTable::writeMemo(std::uint32_t type, std::string_view data) {
    checkWritable("write memo");
    auto header = holdHeader("write memo");
    COFFERLY_ENGINE_CHECK(checks::mayTake(checks::kMemoLock, heldLocks()), "table locking order");
    return m_memo.append(type, data, m_lockTimeoutMs);
}

void DbfTable::flush() {
    if (m_readOnly)
        return;
    // Memo blocks before the records that point to them.
    if (m_memo.isOpen())
        m_memo.sync();
    m_file.sync();
}

// --- locks ---------------------------------------------------------------------

bool DbfTable::lockRecord(std::uint32_t recno) {
    return lockRecordWait(recno, 0);
}

bool DbfTable::lockRecordWait(std::uint32_t recno, int timeoutMs) {
    if (recno == 0) {
        if (eof())
            return false;
        recno = recNo();
    }
    if (recno > liveCount())
        return false;
    if (m_lockedRecords.count(recno))
        return true;
    if (!m_exclusive && !m_tableLocked &&
        !m_file.lockWait(recordLockOffset(recno), 1, true, timeoutMs))
        return false;
    m_lockedRecords.insert(recno);
    forgetRecord(); // re-read under the lock
    return true;
}

void DbfTable::unlockRecord(std::uint32_t recno) {
    if (recno == 0)
        recno = recNo();
    if (m_lockedRecords.erase(recno) == 0)
        return;
    // Inside a table lock the byte is covered by it; unlocking it would
    // punch a hole into the table lock.
    if (!m_exclusive && !m_tableLocked)
        m_file.unlock(recordLockOffset(recno), 1);
}

bool DbfTable::lockTable() {
    return lockTableWait(0);
}

bool DbfTable::lockTableWait(int timeoutMs) {
    if (m_exclusive || m_tableLocked)
        return true;
    if (!m_file.lockWait(kTableLockStart, kTableLockLength, true, timeoutMs))
        return false;
    freshCount(); // then trusted while the lock lasts
    m_tableLocked = true;
    forgetRecord();
    return true;
}

void DbfTable::unlockAll() {
    if (m_tableLocked) {
        m_file.unlock(kTableLockStart, kTableLockLength);
        m_tableLocked = false;
    }
    if (!m_exclusive)
        for (std::uint32_t r : m_lockedRecords)
            m_file.unlock(recordLockOffset(r), 1);
    m_lockedRecords.clear();
}

// --- maintenance -----------------------------------------------------------------

void DbfTable::forEachRecord(const cdx::RecordVisitor& visit) const {
    const std::uint32_t n = liveCount();
    std::string rec;
    for (std::uint32_t r = 1; r <= n; ++r) {
        loadRecord(r, rec);
        RawRecordView view(m_layout, rec, r, *m_cp, memoReader(), m_path);
        visit(view);
    }
}

std::vector<std::string> DbfTable::verify() {
    // Under the table lock (which covers every header and record lock) and
    // the index lock, no writer of this scheme is half-way through a change:
    // what the reads find out of step is damage, never a write in progress.
    if (m_exclusive || m_tableLocked)
        return verifyLocked();
    if (!m_file.lockWait(kTableLockStart, kTableLockLength, true, m_lockTimeoutMs))
        fail(err::kFileInUse, m_path, "verify", "the table is in use by another");
    m_tableLocked = true;
    forgetRecord();
    const auto release = [this] {
        m_tableLocked = false;
        // The bytes of record (and header) locks this handle held before
        // stay locked: only the gaps between them are released.
        std::vector<std::uint64_t> held;
        for (std::uint32_t r : m_lockedRecords)
            held.push_back(recordLockOffset(r));
        if (m_headerHeld)
            held.push_back(headerLockOffset());
        std::sort(held.begin(), held.end());
        std::uint64_t from = kTableLockStart;
        const std::uint64_t end = kTableLockStart + kTableLockLength;
        for (std::uint64_t b : held) {
            if (b < from || b >= end)
                continue;
            if (b > from)
                m_file.unlock(from, b - from);
            from = b + 1;
        }
        if (from < end)
            m_file.unlock(from, end - from);
    };
    try {
        freshCount();
        std::vector<std::string> problems;
        {
            auto index = holdIndex();
            problems = verifyLocked();
        }
        release();
        return problems;
    } catch (...) {
        release();
        throw;
    }
}

std::vector<std::string> DbfTable::verifyLocked() {
    std::vector<std::string> problems;
    const std::uint32_t n = headerCount();
    const std::uint64_t size = m_file.size();
    const std::uint64_t expected =
        m_layout.headerLength + static_cast<std::uint64_t>(n) * m_layout.recordLength;
    if (size < expected)
        problems.push_back(
            "table: header says " + std::to_string(n) + " records, the file holds " +
            std::to_string(size > m_layout.headerLength
                               ? (size - m_layout.headerLength) / m_layout.recordLength
                               : 0));
    else if (size > expected + 1)
        problems.push_back("table: " + std::to_string(size - expected) +
                           " bytes after the last record (an append that did not finish)");

    const std::uint32_t count = liveCount();
    std::uint32_t memoEnd = m_memo.isOpen() ? m_memo.nextFree() : 0;
    if (m_memo.isOpen())
        memoHeaderProblems(memoEnd, m_memo.blockSize(), m_memo.fileSize(), problems);
    std::vector<std::int64_t> highest(m_layout.fields.size(), INT64_MIN);
    std::string rec;
    for (std::uint32_t r = 1; r <= count; ++r) {
        loadRecord(r, rec);
        if (rec[0] != static_cast<char>(kActiveMark) && rec[0] != static_cast<char>(kDeletedMark))
            problems.push_back("record " + std::to_string(r) +
                               ": deletion mark is neither blank nor '*'");
        fieldProblems(m_layout, rec, r, *m_cp, m_path, problems);
        for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
            const FieldLayout& f = m_layout.fields[i];
            if (f.def.autoinc)
                highest[i] = std::max<std::int64_t>(
                    highest[i],
                    static_cast<std::int32_t>(bytes::le32(
                        reinterpret_cast<const unsigned char*>(rec.data()) + f.offset)));
            if (f.def.type != FieldType::Memo && f.def.type != FieldType::General &&
                f.def.type != FieldType::Blob)
                continue;
            if (fieldIsNull(m_layout, f, rec))
                continue;
            std::uint32_t block = memoBlock(f, rec);
            if (block == 0)
                continue;
            if (!m_memo.isOpen()) {
                problems.push_back("record " + std::to_string(r) + ": field " + f.def.name +
                                   " has no memo file");
                continue;
            }
            if (block >= memoEnd) {
                problems.push_back("record " + std::to_string(r) + ": memo of " + f.def.name +
                                   " at block " + std::to_string(block) +
                                   " lies past the memo file's next free block " +
                                   std::to_string(memoEnd));
                continue;
            }
            try {
                m_memo.read(block);
            } catch (const Failure& e) {
                problems.push_back("record " + std::to_string(r) + ": memo of " + f.def.name +
                                   ": " + e.message());
            }
        }
    }
    for (std::size_t i = 0; i < m_layout.fields.size(); ++i) {
        const FieldLayout& f = m_layout.fields[i];
        if (!f.def.autoinc || highest[i] == INT64_MIN)
            continue;
        unsigned char d[4];
        m_file.readAt(f.descriptorPos + 19, d, 4);
        if (static_cast<std::int64_t>(bytes::le32(d)) <= highest[i])
            problems.push_back("field " + f.def.name + ": autoincrement next value " +
                               std::to_string(bytes::le32(d)) + " is not above the highest value " +
                               std::to_string(highest[i]));
    }
    if (m_cdx) {
        directoryProblems(m_cdx->path(), problems);
        m_cdx->refresh();
        try {
            for (auto& p : m_cdx->verify([this](const cdx::RecordVisitor& v) { forEachRecord(v); }))
                problems.push_back("index: " + p);
        } catch (const Failure& f) {
            // A record whose key cannot be computed (a field that holds no
            // value, reported above) leaves the index unchecked, not verify.
            problems.push_back("index: not checked: " + f.message());
        }
    }
    return problems;
}

void DbfTable::repairTable() {
    // The header count is authoritative: bytes after the last counted record
    // are an append that did not finish.
    const std::uint32_t n = liveCount();
    const std::uint64_t end = recordOffset(n + 1);
    if (m_file.size() != end + 1) {
        m_file.truncate(end);
        const char eofMark = static_cast<char>(kEofMarker);
        m_file.writeAt(end, &eofMark, 1);
        lookAtSize();
    }
    if (headerCount() != n) { // the file held fewer records than the header said
        unsigned char cnt[4];
        bytes::putLe32(cnt, n);
        m_file.writeAt(4, cnt, 4);
    }
    // Autoincrement counters go past the highest value given out.
    std::string rec;
    for (const auto& f : m_layout.fields) {
        if (!f.def.autoinc)
            continue;
        std::int64_t highest = INT64_MIN;
        for (std::uint32_t r = 1; r <= n; ++r) {
            loadRecord(r, rec);
            highest = std::max<std::int64_t>(
                highest, static_cast<std::int32_t>(bytes::le32(
                             reinterpret_cast<const unsigned char*>(rec.data()) + f.offset)));
        }
        unsigned char d[5];
        m_file.readAt(f.descriptorPos + 19, d, 5);
        const std::int64_t step = d[4] ? d[4] : 1;
        if (highest != INT64_MIN && static_cast<std::int64_t>(bytes::le32(d)) <= highest) {
            bytes::putLe32(d, static_cast<std::uint32_t>(highest + step));
            m_file.writeAt(f.descriptorPos + 19, d, 4);
        }
    }
}

std::uint32_t DbfTable::pack() {
    namespace fs = std::filesystem;
    checkWritable("pack");
    if (!m_exclusive)
        fail(err::kFileInUse, m_path, "pack", "the table must be open exclusively");
    // Records past the end of a cut file are dropped by reindex alone, which
    // says how many; pack would drop them without a word.
    if (const std::uint32_t missing = recordsMissing())
        fail(err::kNotATable, m_path, "pack",
             "the header counts " + std::to_string(missing) +
                 " records more than the file holds; reindex drops them first");
    if (m_cdx)
        m_cdx->checkWritable(); // every tag must be buildable before anything changes
    repairTable();
    const std::uint32_t n = liveCount();
    const std::string tableCopy = packCopy(m_path);
    const std::string indexCopy = m_cdx ? packCopy(m_cdx->path()) : std::string();
    // Leftovers of an earlier pack (open already finished a committed one).
    std::error_code ec;
    if (!indexCopy.empty())
        fs::remove(indexCopy, ec);
    fs::remove(tableCopy, ec);

    PosixFile out;
    if (int e = out.create(tableCopy); e != 0)
        failIo(true, tableCopy, "pack", e);
    std::string header(m_layout.headerLength, '\0');
    m_file.readAt(0, header.data(), header.size());
    std::uint32_t kept = 0;
    std::string rec;
    bool committed = false;
    std::exception_ptr failure; // after the commit: reported once this handle is on the new files
    const auto discard = [&] {
        // The index copy first (see finishInterruptedPack).
        std::error_code ignored;
        if (!indexCopy.empty())
            fs::remove(indexCopy, ignored);
        out.close();
        fs::remove(tableCopy, ignored);
    };
    try {
        std::uint64_t at = m_layout.headerLength;
        for (std::uint32_t r = 1; r <= n; ++r) {
            loadRecord(r, rec);
            if (rec[0] == static_cast<char>(kDeletedMark))
                continue;
            out.writeAt(at, rec.data(), rec.size());
            at += rec.size();
            ++kept;
        }
        const char eofMark = static_cast<char>(kEofMarker);
        out.writeAt(at, &eofMark, 1);
        bytes::putLe32(reinterpret_cast<unsigned char*>(header.data()) + 4, kept);
        out.writeAt(0, header.data(), header.size());
        out.sync();
        out.faultPoint("pack: table copy written");
        if (m_cdx) {
            // The new index, from the new file's records.
            const cdx::RecordSource records = [&](const cdx::RecordVisitor& visit) {
                std::string r(m_layout.recordLength, '\0');
                for (std::uint32_t i = 1; i <= kept; ++i) {
                    if (out.readAt(recordOffset(i), r.data(), r.size()) < r.size())
                        reportCorruption(err::kNotATable, tableCopy, "record cut short");
                    RawRecordView view(m_layout, r, i, *m_cp, memoReader(), m_path);
                    visit(view);
                }
            };
            auto index = cdx::CdxIndex::create(indexCopy, m_layout.defs, m_cdx->tags(),
                                               m_layout.codePageMark);
            index->rebuild(records);
            index->sync();
            out.faultPoint("pack: index copy written");
        }
        // The new file takes the old one's name; this handle moves to it,
        // holding it exclusively from before the rename, so no other handle
        // gets in.
        if (!out.tryLock(kPresenceLock, 1, true))
            fail(err::kFileInUse, tableCopy, "pack");
        PosixFile::renameFile(tableCopy, m_path); // the commit
        committed = true;
        PosixFile::syncFolderOf(m_path);
    } catch (...) {
        if (!committed) {
            discard();
            throw;
        }
        // The new table stands (its name may not be on the disk yet): this
        // handle still moves to it and its index, then reports the failure.
        failure = std::current_exception();
    }
    out.faultPoint("pack: table in place");
    m_file = std::move(out);
    useMapping(m_mapWanted);
    m_layout.recordCount = kept;
    if (m_cdx) {
        try {
            PosixFile::replaceFile(indexCopy, m_cdx->path());
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
        m_file.faultPoint("pack: index in place");
        // Never the old index beside the new table: when the rename failed,
        // this handle reads and writes the copy, which the next open puts
        // in place.
        std::error_code ignored;
        m_cdx->reopen(fs::exists(indexCopy, ignored) ? indexCopy : std::string());
    }
    resetPosition();
    goTop();
    if (failure)
        std::rethrow_exception(failure);
    return n - kept;
}

void DbfTable::rebuildIndexBeside() {
    namespace fs = std::filesystem;
    m_cdx->checkRebuildable(); // a tag built anew must keep its collation
    const std::string copy = reindexCopy(m_cdx->path());
    std::error_code ec;
    fs::remove(copy, ec);
    try {
        auto index =
            cdx::CdxIndex::create(copy, m_layout.defs, m_cdx->tags(), m_layout.codePageMark);
        index->rebuild([this](const cdx::RecordVisitor& v) { forEachRecord(v); });
        index->sync();
        m_file.faultPoint("reindex: index copy written");
        PosixFile::renameFile(copy, m_cdx->path()); // the commit
    } catch (...) {
        fs::remove(copy, ec);
        throw;
    }
    m_cdx->reopen();
    PosixFile::syncFolderOf(m_cdx->path());
}

std::uint32_t DbfTable::reindex() {
    checkWritable("reindex");
    const bool took = !m_exclusive && !m_tableLocked;
    if (took && !lockTable())
        fail(err::kFileInUse, m_path, "reindex", "the table is in use by another");
    std::uint32_t dropped = 0;
    try {
        dropped = recordsMissing();
        repairTable();
        if (m_cdx) {
            auto hold = holdIndex();
            if (m_exclusive)
                rebuildIndexBeside();
            else // other handles keep the file open: it is rewritten where it is
                m_cdx->rebuild([this](const cdx::RecordVisitor& v) { forEachRecord(v); });
        }
    } catch (...) {
        if (took)
            unlockAll();
        throw;
    }
    if (took)
        unlockAll();
    return dropped;
}

} // namespace cofferly::tablestore
