// CdxIndex: file access, the tag directory, and record-level updates.
// Layouts are in CdxNode.h; the engine's rules are numbered in CdxIndex.h.
#include "CdxIndex.h"

#include "CdxIndexImpl.h"
#include "tablestore/io/GuardedCopy.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace cofferly::tablestore::cdx {

namespace {

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return r;
}

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0'))
        s.pop_back();
    return s;
}

constexpr off_t kIndexLockByte = 0x7FFFFFFE;

} // namespace

void CdxIndex::corrupt(const std::string& why) const {
    // The one place index corruption is reported.
    throw Failure(err::kIndexProblem, "Index file " + m_path + " is corrupt: " + why);
}

CdxIndex::~CdxIndex() {
    if (m_headMap)
        ::munmap(const_cast<std::uint8_t*>(m_headMap), kHeaderSize);
    if (m_fd >= 0) {
        if (m_locked)
            unlock();
        ::close(m_fd);
    }
}

std::unique_ptr<CdxIndex> CdxIndex::open(const std::string& path,
                                         const std::vector<FieldDef>& fields, bool readOnly,
                                         int codePageMark) {
    std::unique_ptr<CdxIndex> ix(new CdxIndex);
    ix->m_path = path;
    ix->m_fields = fields;
    ix->m_codePage = codePageMark;
    ix->m_readOnly = readOnly;
    ix->m_cache = std::make_unique<PageCache>();
    ix->m_fd = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
    if (ix->m_fd < 0 && !readOnly && (errno == EACCES || errno == EROFS)) {
        ix->m_readOnly = true;
        ix->m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (ix->m_fd < 0) {
        if (errno == ENOENT)
            throw Failure(err::kNoStructuralIndex, "Structural CDX file not found: " + path);
        throw Failure(err::kIoFailure, "Cannot open " + path + ": " + std::strerror(errno));
    }
    ix->load();
    return ix;
}

CdxIndex::CacheSlot& CdxIndex::slot(std::uint32_t offset) {
    if (PageCache::Slot* s = m_cache->find(offset))
        return *s;
    if (offset % kPageSize != 0 || offset < kHeaderSize ||
        std::uint64_t(offset) + kPageSize > m_fileSize)
        corrupt("node offset " + std::to_string(offset) + " is outside the file");
    Page p{};
    if (::pread(m_fd, p.data(), kPageSize, offset) != static_cast<ssize_t>(kPageSize))
        throw Failure(err::kIoFailure, "Cannot read " + m_path + ": " + std::strerror(errno));
    return m_cache->put(offset, p);
}

const Page& CdxIndex::page(std::uint32_t offset) {
    return slot(offset).page;
}

CdxIndex::NodePtr CdxIndex::node(std::uint32_t offset, const Tag& t) {
    PageCache::Slot& s = slot(offset);
    if (s.node && s.keyLength == t.info.keyLength && s.fill == t.fill)
        return s.node;
    auto n = std::make_shared<Node>();
    std::string why;
    if (!decodeNode(s.page, t.info.keyLength, t.fill, *n, why))
        corrupt("tag " + t.info.def.name + ", node at " + std::to_string(offset) + ": " + why);
    s.node = n;
    s.keyLength = t.info.keyLength;
    s.fill = t.fill;
    return n;
}

void CdxIndex::writePage(std::uint32_t offset, const Page& p) {
    if (::pwrite(m_fd, p.data(), kPageSize, offset) != static_cast<ssize_t>(kPageSize))
        throw Failure(err::kWriteError, "Cannot write " + m_path + ": " + std::strerror(errno));
    m_cache->put(offset, p);
    if (std::uint64_t(offset) + kPageSize > m_fileSize)
        m_fileSize = std::uint64_t(offset) + kPageSize;
}

void CdxIndex::writeNode(std::uint32_t offset, const Tag& t, Node& n) {
    Page p;
    bool ok = n.isLeaf() ? encodeLeaf(n, t.info.keyLength, t.fill, p)
                         : encodeInterior(n, t.info.keyLength, p);
    if (!ok)
        corrupt("internal: node does not fit its page"); // callers split before writing
    storeEncoded(offset, t, p, n);
}

void CdxIndex::storeEncoded(std::uint32_t offset, const Tag& t, const Page& p, Node& n) {
    if (::pwrite(m_fd, p.data(), kPageSize, offset) != static_cast<ssize_t>(kPageSize))
        throw Failure(err::kWriteError, "Cannot write " + m_path + ": " + std::strerror(errno));
    if (std::uint64_t(offset) + kPageSize > m_fileSize)
        m_fileSize = std::uint64_t(offset) + kPageSize;
    PageCache::Slot* s = m_cache->find(offset);
    if (!s)
        s = &m_cache->put(offset, p);
    s->page = p;
    if (s->node.get() != &n)
        s->node = std::make_shared<Node>(std::move(n));
    s->keyLength = t.info.keyLength;
    s->fill = t.fill;
}

Node& CdxIndex::editNode(std::uint32_t offset, const Tag& t) {
    node(offset, t); // decoded into the cache
    PageCache::Slot& s = slot(offset);
    if (s.node.use_count() > 1)
        s.node = std::make_shared<Node>(*s.node); // a cursor still reads the old one
    // The cache made this object as a non-const Node; only the cache holds it now.
    return const_cast<Node&>(*s.node);
}

void CdxIndex::forgetAll() {
    m_cache->clear();
    ++m_generation;
    m_counter = ~m_counter; // the next refresh() reloads everything
    m_checkedUnderLock = false;
}

namespace {

// Drops the index's cache when an update ends in an exception: part of it
// may have reached the disk.
class UpdateGuard {
public:
    explicit UpdateGuard(std::function<void()> onFailure) : m_onFailure(std::move(onFailure)) {}
    ~UpdateGuard() {
        if (std::uncaught_exceptions() > m_exceptions)
            m_onFailure();
    }
    UpdateGuard(const UpdateGuard&) = delete;
    UpdateGuard& operator=(const UpdateGuard&) = delete;

private:
    std::function<void()> m_onFailure;
    int m_exceptions = std::uncaught_exceptions();
};

} // namespace

std::uint32_t CdxIndex::appendPage() {
    std::uint64_t end = (m_fileSize + kPageSize - 1) / kPageSize * kPageSize;
    if (end + kPageSize >= 0x7FFFFFFEull)
        throw Failure(err::kWriteError, "Index file " + m_path + " is full");
    Page zero{};
    writePage(static_cast<std::uint32_t>(end), zero);
    return static_cast<std::uint32_t>(end);
}

// Rule 9: called before the first page of an update is written.
void CdxIndex::bumpCounter() {
    ++m_counter;
    std::uint8_t b[4];
    putBe32(b, m_counter);
    if (::pwrite(m_fd, b, 4, 8) != 4)
        throw Failure(err::kWriteError, "Cannot write " + m_path + ": " + std::strerror(errno));
    ++m_generation;
}

void CdxIndex::writeHeaderRoot(Tag& t) {
    std::uint8_t b[4];
    putLe32(b, t.header.root);
    if (::pwrite(m_fd, b, 4, t.headerOffset) != 4)
        throw Failure(err::kWriteError, "Cannot write " + m_path + ": " + std::strerror(errno));
}

void CdxIndex::load() {
    struct stat st {};
    if (::fstat(m_fd, &st) != 0)
        throw Failure(err::kIoFailure, "Cannot read " + m_path + ": " + std::strerror(errno));
    m_fileSize = static_cast<std::uint64_t>(st.st_size);
    if (!m_headMap && m_fileSize >= kHeaderSize) {
        // The header page stays mapped for the life of the handle (a file
        // is never cut below its header): the change counter is then read
        // without a system call. Refused: pread serves.
        void* p = ::mmap(nullptr, kHeaderSize, PROT_READ, MAP_SHARED, m_fd, 0);
        if (p != MAP_FAILED)
            m_headMap = static_cast<const std::uint8_t*>(p);
    }
    m_cache->clear();
    ++m_generation;
    m_tags.clear();
    if (m_fileSize < kHeaderSize + kPageSize)
        corrupt("file is too short (" + std::to_string(m_fileSize) + " bytes)");
    std::uint8_t hdr[kHeaderSize];
    if (::pread(m_fd, hdr, kHeaderSize, 0) != static_cast<ssize_t>(kHeaderSize))
        throw Failure(err::kIoFailure, "Cannot read " + m_path);
    IndexHeader dir;
    std::string why;
    if (!decodeHeader(hdr, dir, why))
        corrupt("directory header: " + why);
    m_counter = dir.changeCounter;

    // Walk the directory tree (usually a single root leaf) in key order.
    Tag dirTag;
    dirTag.info.keyLength = dir.keyLength;
    dirTag.info.def.name = "(directory)";
    dirTag.fill = ' ';
    std::vector<std::pair<std::string, std::uint32_t>> names;
    std::vector<std::uint32_t> stack{dir.root};
    int visited = 0;
    while (!stack.empty()) {
        std::uint32_t off = stack.back();
        stack.pop_back();
        if (++visited > 4096)
            corrupt("tag directory does not end");
        Node n;
        readNode(off, dirTag, n);
        if (n.isLeaf()) {
            for (auto& e : n.entries)
                names.emplace_back(trimRight(e.key.str()), e.recNo);
        } else {
            for (auto it = n.entries.rbegin(); it != n.entries.rend(); ++it)
                stack.push_back(it->child);
        }
    }
    for (auto& [name, off] : names) {
        if (off % kPageSize != 0 || off < kHeaderSize ||
            std::uint64_t(off) + kHeaderSize > m_fileSize)
            corrupt("tag " + name + " header offset " + std::to_string(off) +
                    " is outside the file");
        if (::pread(m_fd, hdr, kHeaderSize, off) != static_cast<ssize_t>(kHeaderSize))
            throw Failure(err::kIoFailure, "Cannot read " + m_path);
        auto t = std::make_unique<Tag>();
        t->headerOffset = off;
        if (!decodeHeader(hdr, t->header, why))
            corrupt("tag " + name + " header: " + why);
        if (std::uint64_t(t->header.root) + kPageSize > m_fileSize)
            corrupt("tag " + name + " root is outside the file");
        setupTag(*t, name);
        m_tags.push_back(std::move(t));
    }
}

void CdxIndex::setupTag(Tag& t, const std::string& name) {
    const IndexHeader& h = t.header;
    TagInfo& info = t.info;
    info.def.name = name;
    info.def.keyExpr = h.keyExpr;
    info.def.forExpr = h.forExpr;
    info.def.descending = h.descending;
    info.def.unique = (h.options & kOptUnique) != 0;
    info.def.candidate = (h.options & kOptCandidate) != 0;
    info.keyLength = h.keyLength;
    info.nullable = (h.options & kOptNullable) != 0;
    info.collation = h.collation;
    info.compiled = false;
    info.problem.clear();
    t.fill = ' ';
    try {
        t.keyExpr = KeyExpression::compile(h.keyExpr, m_fields, m_codePage);
        if (!h.forExpr.empty())
            t.forExpr = KeyExpression::compile(h.forExpr, m_fields, m_codePage);
        info.kind = t.keyExpr->kind();
        t.fill = info.kind == KeyKind::Character ? ' ' : '\0';
        t.keyExpr->setNullable(info.nullable);
        int valueLength = info.keyLength - (info.nullable ? 1 : 0);
        if (info.kind == KeyKind::Character) {
            if (valueLength != t.keyExpr->valueLength())
                info.problem = "key length " + std::to_string(valueLength) +
                               " differs from the expression's width " +
                               std::to_string(t.keyExpr->valueLength());
            t.keyExpr->setValueLength(valueLength);
            info.compiled = valueLength > 0;
        } else if (valueLength != t.keyExpr->valueLength()) {
            info.problem = "key length " + std::to_string(info.keyLength) + " does not match the " +
                           keyKindName(info.kind) + " expression \"" + h.keyExpr + "\"";
        } else {
            info.compiled = true;
        }
        if (t.forExpr && t.forExpr->kind() != KeyKind::Logical) {
            info.compiled = false;
            info.problem = "FOR expression \"" + h.forExpr + "\" is not logical";
        }
    } catch (const Failure& f) {
        t.keyExpr.reset();
        t.forExpr.reset();
        info.problem = f.message();
    }
    if (!info.collation.empty() && info.problem.empty())
        info.problem = "collation " + info.collation + " is not supported (only MACHINE)";
}

void CdxIndex::refresh() {
    // While we hold the index lock nobody else writes the file: one check
    // right after taking the lock covers the whole locked operation.
    if (m_locked && m_checkedUnderLock)
        return;
    if (diskCounter() != m_counter)
        load(); // re-reads the size, the directory and every tag header
    m_checkedUnderLock = m_locked;
}

std::uint32_t CdxIndex::diskCounter() const {
    std::uint8_t b[4];
    // Another process may be writing these bytes: they are copied once and
    // decoded from the copy. A file cut below its header by another process
    // faults in the mapping; the guarded copy recovers, the mapping (zeros
    // there now) is dropped and pread serves and reports the short file.
    bool copied = m_headMap && copyFromMapping(b, m_headMap + 8, 4);
    if (!copied && m_headMap) {
        ::munmap(const_cast<std::uint8_t*>(m_headMap), kHeaderSize);
        m_headMap = nullptr;
    }
    if (!copied && ::pread(m_fd, b, 4, 8) != 4) {
        throw Failure(err::kIoFailure, "Cannot read " + m_path + ": " + std::strerror(errno));
    }
    return getBe32(b);
}

bool CdxIndex::unchangedOnDisk() const {
    return diskCounter() == m_counter;
}

CdxIndex::NodePtr CdxIndex::cachedNode(std::uint32_t offset, const Tag& t) {
    // A page in the cache decodes without touching the file.
    if (!m_cache->find(offset))
        return nullptr;
    return node(offset, t);
}

bool CdxIndex::lock(int timeoutMs) {
    if (m_locked)
        return true;
    struct flock fl {};
    fl.l_type = m_readOnly ? F_RDLCK : F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kIndexLockByte;
    fl.l_len = 1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (::fcntl(m_fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EAGAIN && errno != EACCES && errno != EINTR)
            throw Failure(err::kIoFailure, "Cannot lock " + m_path + ": " + std::strerror(errno));
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_locked = true;
    m_checkedUnderLock = false;
    refresh();
    return true;
}

void CdxIndex::unlock() {
    if (!m_locked)
        return;
    struct flock fl {};
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = kIndexLockByte;
    fl.l_len = 1;
    ::fcntl(m_fd, F_OFD_SETLK, &fl);
    m_locked = false;
    m_checkedUnderLock = false;
}

std::vector<TagDef> CdxIndex::tags() const {
    std::vector<TagDef> r;
    for (const auto& t : m_tags)
        r.push_back(t->info.def);
    return r;
}

int CdxIndex::tagIndex(std::string_view name) const {
    std::string u = upper(name);
    for (std::size_t i = 0; i < m_tags.size(); ++i)
        if (upper(m_tags[i]->info.def.name) == u)
            return static_cast<int>(i);
    return -1;
}

const TagInfo& CdxIndex::tagInfo(int tag) const {
    return m_tags.at(static_cast<std::size_t>(tag))->info;
}

std::string CdxIndex::seekKey(int tag, const FieldValue& value) const {
    const Tag& t = *m_tags.at(static_cast<std::size_t>(tag));
    if (!t.info.collation.empty())
        throw Failure(err::kIndexProblem, "Tag " + t.info.def.name + " of " + m_path +
                                              " uses collation " + t.info.collation +
                                              "; only MACHINE can be searched");
    if (!t.keyExpr) {
        // Unknown expression: a character value still searches the raw bytes.
        if (const auto* s = std::get_if<std::string>(&value))
            return s->substr(0, static_cast<std::size_t>(t.info.keyLength));
        throw Failure(err::kIndexMismatch, t.info.problem);
    }
    return encodeSeekKey(t.info.kind, t.info.keyLength, value, t.info.nullable);
}

std::string CdxIndex::keyOf(int tag, const RecordView& record) const {
    const Tag& t = *m_tags.at(static_cast<std::size_t>(tag));
    if (!t.keyExpr)
        throw Failure(err::kIndexMismatch, "Tag " + t.info.def.name + ": " + t.info.problem);
    return t.keyExpr->key(record);
}

bool CdxIndex::admits(int tag, const RecordView& record) const {
    const Tag& t = *m_tags.at(static_cast<std::size_t>(tag));
    return !t.forExpr || t.forExpr->test(record);
}

void CdxIndex::requireWritable(const Tag& t) const {
    if (m_readOnly)
        throw Failure(err::kReadOnly, "Cannot write to a read-only file: " + m_path);
    if (!t.info.compiled || !t.info.collation.empty())
        throw Failure(err::kIndexMismatch, "Tag " + t.info.def.name + " (\"" + t.info.def.keyExpr +
                                               "\") of " + m_path +
                                               " cannot be updated: " + t.info.problem);
}

std::unique_ptr<CdxCursor> CdxIndex::cursor(int tag) {
    if (tag < 0 || tag >= tagCount())
        throw Failure(err::kIndexProblem, "No tag number " + std::to_string(tag) + " in " + m_path);
    return std::unique_ptr<CdxCursor>(new CdxCursor(*this, tag));
}

void CdxIndex::insert(const RecordView& record) {
    UpdateGuard guard([this] { forgetAll(); });
    refresh();
    std::vector<std::pair<std::size_t, std::string>> keys;
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        Tag& t = *m_tags[i];
        requireWritable(t);
        if (t.forExpr && !t.forExpr->test(record))
            continue;
        std::string k = t.keyExpr->key(record);
        if (t.info.def.candidate && containsKey(t, k, record.recNo()))
            throw Failure(kUniquenessViolated,
                          "Uniqueness of index " + t.info.def.name + " is violated");
        keys.emplace_back(i, std::move(k));
    }
    bumpCounter();
    for (auto& [i, k] : keys) {
        Tag& t = *m_tags[i];
        if (t.info.def.unique && containsKey(t, k, record.recNo()))
            continue;
        insertEntry(t, k, record.recNo());
    }
}

void CdxIndex::removeFromUnique(Tag& t, const std::string& key, std::uint32_t rec,
                                const RecordSource* table) {
    UpdateGuard guard([this] { forgetAll(); });
    if (!removeEntry(t, key, rec) || !t.info.def.unique || !table)
        return;
    std::uint32_t heir = 0;
    (*table)([&](const RecordView& r) {
        if (r.recNo() == rec || (heir != 0 && r.recNo() > heir))
            return;
        if ((!t.forExpr || t.forExpr->test(r)) && t.keyExpr->key(r) == key)
            heir = r.recNo();
    });
    if (heir != 0)
        insertEntry(t, key, heir);
}

void CdxIndex::remove(const RecordView& record, const RecordSource* table) {
    UpdateGuard guard([this] { forgetAll(); });
    refresh();
    for (auto& tp : m_tags)
        requireWritable(*tp);
    bumpCounter();
    for (auto& tp : m_tags) {
        Tag& t = *tp;
        if (t.forExpr && !t.forExpr->test(record))
            continue;
        removeFromUnique(t, t.keyExpr->key(record), record.recNo(), table);
    }
}

void CdxIndex::replace(const RecordView& before, const RecordView& after,
                       const RecordSource* table) {
    refresh();
    struct Change {
        std::size_t tag;
        bool hadKey, hasKey;
        std::string oldKey, newKey;
    };
    std::vector<Change> changes;
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        Tag& t = *m_tags[i];
        requireWritable(t);
        Change c{i, !t.forExpr || t.forExpr->test(before), !t.forExpr || t.forExpr->test(after),
                 t.keyExpr->key(before), t.keyExpr->key(after)};
        if (c.hadKey == c.hasKey && (!c.hasKey || c.oldKey == c.newKey))
            continue;
        if (c.hasKey && t.info.def.candidate && containsKey(t, c.newKey, after.recNo()))
            throw Failure(kUniquenessViolated,
                          "Uniqueness of index " + t.info.def.name + " is violated");
        changes.push_back(std::move(c));
    }
    bumpCounter();
    for (Change& c : changes) {
        Tag& t = *m_tags[c.tag];
        if (c.hadKey)
            removeFromUnique(t, c.oldKey, before.recNo(), table);
        if (c.hasKey && !(t.info.def.unique && containsKey(t, c.newKey, after.recNo())))
            insertEntry(t, c.newKey, after.recNo());
    }
}

void CdxIndex::insertKey(int tag, const std::string& key, std::uint32_t recNo) {
    UpdateGuard guard([this] { forgetAll(); });
    refresh();
    Tag& t = *m_tags.at(static_cast<std::size_t>(tag));
    requireWritable(t);
    if (static_cast<int>(key.size()) != t.info.keyLength)
        throw Failure(err::kIndexMismatch, "Key of " + std::to_string(key.size()) +
                                               " bytes for tag " + t.info.def.name + " of " +
                                               std::to_string(t.info.keyLength));
    bumpCounter();
    insertEntry(t, key, recNo);
}

bool CdxIndex::removeKey(int tag, const std::string& key, std::uint32_t recNo) {
    UpdateGuard guard([this] { forgetAll(); });
    refresh();
    Tag& t = *m_tags.at(static_cast<std::size_t>(tag));
    requireWritable(t);
    bumpCounter();
    return removeEntry(t, key, recNo);
}

bool CdxIndex::hasKey(int tag, const std::string& key, std::uint32_t exceptRecNo) {
    refresh();
    return containsKey(*m_tags.at(static_cast<std::size_t>(tag)), key, exceptRecNo);
}

} // namespace cofferly::tablestore::cdx
