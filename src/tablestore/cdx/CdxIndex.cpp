// CdxIndex: file access, the tag directory, and record-level updates.
// Layouts are in CdxNode.h; the engine's rules are numbered in CdxIndex.h.
#include "CdxIndex.h"

#include "CdxIndexImpl.h"
#include "tablestore/io/Errors.h"
#include "tablestore/io/LockBytes.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <functional>

namespace cofferly::tablestore::cdx {

namespace {

// How long opening waits for the index lock to read a file that looked
// damaged while another process may have been writing it.
constexpr int kOpenLockWaitMs = 10000;

} // namespace

void CdxIndex::corrupt(const std::string& why) const {
    reportCorruption(err::kIndexMismatch, m_path, why);
}

void CdxIndex::requireTree(const Tag& t) const {
    if (!t.damage.empty())
        corrupt("tag " + t.info.def.name + ": " + t.damage);
}

CdxIndex::~CdxIndex() {
    if (m_locked)
        unlock();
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
    int e = ix->m_file.open(path,
                            readOnly ? PosixFile::Access::ReadOnly : PosixFile::Access::ReadWrite);
    if (e != 0 && !readOnly && (e == EACCES || e == EROFS || e == EPERM)) {
        ix->m_readOnly = true;
        e = ix->m_file.open(path, PosixFile::Access::ReadOnly);
    }
    if (e == ENOENT)
        fail(err::kNoStructuralIndex, path, "open");
    if (e != 0)
        failIo(false, path, "open", e);
    // Read without the lock, the file may be half-way through another
    // process's update: what looks damaged is read again while the lock
    // keeps writers out. Damage seen then is real (and reported).
    try {
        ix->load();
        const bool damaged = std::any_of(ix->m_tags.begin(), ix->m_tags.end(),
                                         [](const auto& t) { return !t->damage.empty(); });
        if (damaged && ix->lock(kOpenLockWaitMs))
            ix->unlock();
    } catch (const Failure& f) {
        if (f.number() != err::kIndexMismatch || !ix->lock(kOpenLockWaitMs))
            throw;
        ix->unlock();
    }
    return ix;
}

CdxIndex::CacheSlot& CdxIndex::slot(std::uint32_t offset) {
    // A misaligned pointer is damage before it is a cache question: the
    // cache files pages by page number and would answer with a neighbour.
    if (offset % kPageSize != 0)
        corrupt("node offset " + std::to_string(offset) + " is outside the file");
    if (PageCache::Slot* s = m_cache->find(offset)) {
        m_rules.cachedPageUsed();
        return *s;
    }
    if (offset < kHeaderSize || std::uint64_t(offset) + kPageSize > m_fileSize)
        corrupt("node offset " + std::to_string(offset) + " is outside the file");
    Page p{};
    if (m_file.readAt(offset, p.data(), kPageSize) != kPageSize)
        corrupt("node at " + std::to_string(offset) + " lies past the end of the file");
    if (!m_locked)
        m_stateTrusted = false;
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
    m_rules.pageWritten(offset);
    if (m_deferWrites)
        m_dirtyPages.push_back(offset);
    else
        m_file.writeAt(offset, p.data(), kPageSize);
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
    if constexpr (checks::kOn)
        checkNodeRules(offset, t, n);
    m_rules.pageWritten(offset);
    if (m_deferWrites)
        m_dirtyPages.push_back(offset);
    else
        m_file.writeAt(offset, p.data(), kPageSize);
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
    if (end + kPageSize >= locks::kIndex)
        fail(err::kWriteError, m_path, "write", "the index file is full");
    // Only reserved: every caller writes the new page before the update
    // links it anywhere, so a zero page first would be one write for nothing.
    // (A failed update drops the cache and the next refresh reads the size.)
    m_cache->put(static_cast<std::uint32_t>(end), Page{});
    m_fileSize = end + kPageSize;
    return static_cast<std::uint32_t>(end);
}

// Rule 9: called before the first page of an update is written.
void CdxIndex::bumpCounter() {
    m_rules.counterBumped();
    ++m_counter;
    std::uint8_t b[4];
    bytes::putBe32(b, m_counter);
    m_file.writeAt(8, b, 4);
    ++m_generation;
    m_file.faultPoint("cdx: counter bumped");
}

void CdxIndex::writeHeaderRoot(Tag& t) {
    m_rules.pageWritten(t.headerOffset);
    if (m_deferWrites) {
        m_dirtyRoots.push_back(&t);
        return;
    }
    std::uint8_t b[4];
    bytes::putLe32(b, t.header.root);
    m_file.writeAt(t.headerOffset, b, 4);
}

void CdxIndex::load() {
    m_stateTrusted = false;
    m_fileSize = m_file.size();
    if (!m_file.mapped() && m_fileSize >= kHeaderSize) {
        // The file is mapped for the life of the handle, for the change
        // counter in its header (a file is never cut below its header),
        // read then without a system call. Refused: pread serves.
        m_file.map();
    }
    m_cache->clear();
    ++m_generation;
    m_tags.clear();
    if (m_fileSize < kHeaderSize + kPageSize)
        corrupt("file is too short (" + std::to_string(m_fileSize) + " bytes)");
    std::uint8_t hdr[kHeaderSize];
    if (m_file.readAt(0, hdr, kHeaderSize) != kHeaderSize)
        corrupt("file is too short");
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
                names.emplace_back(text::trimRight(e.key.str(), text::kBlankOrNul), e.recNo);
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
        if (m_file.readAt(off, hdr, kHeaderSize) != kHeaderSize)
            corrupt("tag " + name + " header lies past the end of the file");
        auto t = std::make_unique<Tag>();
        t->headerOffset = off;
        // A tag whose root or key length is out of range keeps its
        // expressions: the table still opens (record order needs no tag),
        // the tag reports its damage when used, reindex builds it anew.
        if (!decodeHeader(hdr, t->header, why))
            t->damage = "header: " + why;
        else if (std::uint64_t(t->header.root) + kPageSize > m_fileSize)
            t->damage = "root " + std::to_string(t->header.root) + " is outside the file";
        setupTag(*t, name);
        m_tags.push_back(std::move(t));
    }
    m_stateTrusted = m_locked;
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
        if (!t.damage.empty()) {
            // Kept for reindex; nothing is read or written through this header.
            if (!h.forExpr.empty())
                t.forExpr = KeyExpression::compile(h.forExpr, m_fields, m_codePage);
            info.kind = t.keyExpr->kind();
            t.fill = info.kind == KeyKind::Character ? ' ' : '\0';
            info.problem = t.damage;
            return;
        }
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
        info.problem = t.damage.empty() ? f.message() : t.damage + "; " + f.message();
    }
    if (!info.collation.empty() && info.problem.empty())
        info.problem = "collation " + info.collation + " is not supported (only MACHINE)";
}

void CdxIndex::refresh() {
    // While we hold the index lock nobody else writes the file: one check
    // right after taking the lock covers the whole locked operation.
    if (m_locked && m_checkedUnderLock) {
        m_rules.counterChecked(); // checked once right after the lock was taken
        return;
    }
    const bool changed = diskCounter() != m_counter;
    // Checked: load() empties the cache, so what it reads (a damaged
    // directory may name a page twice) is fresh.
    m_rules.counterChecked();
    if (changed)
        load(); // re-reads the size, the directory and every tag header
    m_checkedUnderLock = m_locked;
}

std::uint32_t CdxIndex::diskCounter() const {
    std::uint8_t b[4];
    // Another process may be writing these bytes: they are copied once and
    // decoded from the copy. A file cut below its header by another process
    // faults in the mapping; the guarded copy recovers, the mapping (zeros
    // there now) is dropped and pread serves and reports the short file.
    if (m_file.copyFromMapping(b, 8, 4))
        return bytes::be32(b);
    if (m_file.mapped())
        m_file.unmap();
    if (m_file.readAt(8, b, 4) != 4)
        corrupt("file is too short for its header");
    return bytes::be32(b);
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
    // A read-only handle takes a shared lock (PosixFile: exclusive only when writable).
    if (!m_file.lockWait(locks::kIndex, 1, true, timeoutMs))
        return false;
    m_locked = true;
    m_checkedUnderLock = false;
    try {
        if (m_stateTrusted)
            refresh();
        else
            load(); // read without the lock: it may be a half-done update
        m_checkedUnderLock = true;
    } catch (...) {
        unlock();
        throw;
    }
    return true;
}

void CdxIndex::unlock() {
    if (!m_locked)
        return;
    m_file.unlock(locks::kIndex, 1);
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
    std::string u = text::upperAscii(name);
    for (std::size_t i = 0; i < m_tags.size(); ++i)
        if (text::upperAscii(m_tags[i]->info.def.name) == u)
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

void CdxIndex::checkWritable() const {
    for (const auto& t : m_tags)
        requireWritable(*t);
}

void CdxIndex::sync() {
    m_file.sync();
}

void CdxIndex::reopen(const std::string& from) {
    unlock();
    if (!from.empty())
        m_path = from;
    if (int e = m_file.open(m_path, m_readOnly ? PosixFile::Access::ReadOnly
                                               : PosixFile::Access::ReadWrite);
        e != 0)
        failIo(false, m_path, "open", e);
    forgetAll();
    load();
}

void CdxIndex::requireWritable(const Tag& t) const {
    if (m_readOnly)
        fail(err::kReadOnly, m_path, "write");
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

void CdxIndex::insert(const RecordView& record,
                      const std::vector<std::optional<std::string>>* known) {
    auto update = m_rules.update();
    UpdateGuard guard([this] { forgetAll(); });
    refresh();
    auto& keys = m_insertKeys; // kept between calls: no allocation for the list
    keys.resize(0);
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        Tag& t = *m_tags[i];
        requireWritable(t);
        std::string k;
        if (known && known->size() == m_tags.size() && !t.keyExpr->usesRecNo() &&
            !(t.forExpr && t.forExpr->usesRecNo())) {
            const std::optional<std::string>& given = (*known)[i];
            if (!given)
                continue;
            k = *given;
        } else {
            if (t.forExpr && !t.forExpr->test(record))
                continue;
            k = t.keyExpr->key(record);
        }
        if (t.info.def.candidate && containsKey(t, k, record.recNo()))
            throw Failure(err::kUniquenessViolated,
                          "Uniqueness of index " + t.info.def.name + " is violated");
        keys.emplace_back(i, std::move(k));
    }
    warmPaths(keys, record.recNo());
    bumpCounter();
    for (auto& [i, k] : keys) {
        Tag& t = *m_tags[i];
        if (t.info.def.unique && containsKey(t, k, record.recNo()))
            continue;
        insertEntry(t, k, record.recNo());
    }
}

void CdxIndex::writeDeferred() {
    m_deferWrites = false;
    std::sort(m_dirtyPages.begin(), m_dirtyPages.end());
    m_dirtyPages.erase(std::unique(m_dirtyPages.begin(), m_dirtyPages.end()), m_dirtyPages.end());
    // Runs of adjacent pages go out in one write of up to 64 pages.
    std::vector<std::uint8_t> run;
    for (std::size_t i = 0; i < m_dirtyPages.size();) {
        std::size_t j = i;
        run.clear();
        while (j < m_dirtyPages.size() && j - i < 64 &&
               m_dirtyPages[j] == m_dirtyPages[i] + (j - i) * kPageSize) {
            const PageCache::Slot* s = m_cache->find(m_dirtyPages[j]);
            if (!s)
                corrupt("internal: a changed page left the cache");
            run.insert(run.end(), s->page.begin(), s->page.end());
            ++j;
        }
        m_file.writeAt(m_dirtyPages[i], run.data(), run.size());
        i = j;
    }
    m_dirtyPages.clear();
    // The roots last: a root never names a page that is not written yet.
    std::vector<Tag*> roots;
    roots.swap(m_dirtyRoots);
    std::sort(roots.begin(), roots.end());
    roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
    for (Tag* t : roots)
        writeHeaderRoot(*t);
}

void CdxIndex::insertBatch(const RecordSource& records) {
    auto update = m_rules.update();
    UpdateGuard guard([this] {
        m_deferWrites = false;
        m_dirtyPages.clear();
        m_dirtyRoots.clear();
        forgetAll();
    });
    refresh();
    for (auto& tp : m_tags)
        requireWritable(*tp);
    using Keyed = std::pair<std::string, std::uint32_t>; // key, record number
    std::vector<std::vector<Keyed>> keys(m_tags.size());
    records([&](const RecordView& r) {
        for (std::size_t i = 0; i < m_tags.size(); ++i) {
            const Tag& t = *m_tags[i];
            if (!t.forExpr || t.forExpr->test(r))
                keys[i].emplace_back(t.keyExpr->key(r), r.recNo());
        }
    });
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        Tag& t = *m_tags[i];
        std::sort(keys[i].begin(), keys[i].end()); // bytes unsigned, then record number
        if (!t.info.def.candidate)
            continue;
        for (std::size_t k = 0; k < keys[i].size(); ++k)
            if ((k > 0 && keys[i][k - 1].first == keys[i][k].first) ||
                containsKey(t, keys[i][k].first, keys[i][k].second))
                throw Failure(err::kUniquenessViolated,
                              "Uniqueness of index " + t.info.def.name + " is violated");
    }
    bumpCounter();
    m_deferWrites = true;
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        Tag& t = *m_tags[i];
        for (std::size_t k = 0; k < keys[i].size(); ++k) {
            const auto& [key, rec] = keys[i][k];
            // A unique tag: the lowest record of a new key stands for it.
            if (t.info.def.unique &&
                ((k > 0 && keys[i][k - 1].first == key) || containsKey(t, key, rec)))
                continue;
            insertEntry(t, key, rec);
        }
    }
    writeDeferred();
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
    auto update = m_rules.update();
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
    auto update = m_rules.update();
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
            throw Failure(err::kUniquenessViolated,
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
    auto update = m_rules.update();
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
    auto update = m_rules.update();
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
