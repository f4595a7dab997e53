#pragma once
// CdxIndex: a structural compound index file (.cdx) with its tags, their
// cursors, and the updates that keep every tag right when a record is
// appended or changed.
//
// Rules of the engine (numbered; code refers to them):
//  1. Pages are read through a cache that is valid only while the file's
//     change counter (header offset 8) stays the same: refresh() re-reads the
//     counter and drops every page, the directory and the tag headers when it
//     moved. The table calls refresh() after taking a lock; seek/first/last
//     and every update also call it. While this handle holds the index lock
//     one check after taking it covers the whole operation. A state read
//     without the lock (at open, or pages read by an unlocked walk) is not
//     checked but read anew when the lock is taken: a writer bumps the
//     counter before its pages (rule 2), so a state read in the middle of
//     an update carries the counter of the finished update. An update that
//     fails half-way drops the whole cache. Cached nodes are shared with the
//     cursors reading them and copied before a change (copy on write).
//  2. Every update call (insert/remove/replace) bumps the change counter
//     (big-endian, file header offset 8) once, before it writes any page
//     (rule 9).
//  3. New pages are appended at the end of the file. A free-node list is
//     never created or consumed; emptied pages stay orphaned until rebuild().
//  4. Entries are ordered by key bytes (unsigned) then record number; a
//     descending tag is stored ascending and only traversed backwards.
//  5. Interior entries equal the last entry of their child; they are
//     rewritten up the path whenever a child's last entry changes.
//  6. Deleted records keep their keys. A unique tag holds one entry per
//     distinct key (the lowest record number when rebuilt; an heir from the
//     table when its record loses the key); a candidate tag refuses a second
//     record with a key it already holds (Failure kUniquenessViolated) before
//     anything is written, deleted records included.
//  7. Only MACHINE collation is written or sought; a tag with another
//     collation stays readable in stored order, every write or seek on it
//     fails with a message naming the tag.
//  8. A tag whose expression cannot be compiled stays readable; writes to
//     the index then fail with a Failure naming the expression.
//  9. Stepping without the lock (CdxCursor::stepCached). Pages enter the
//     cache only while the index lock (or exclusive use) keeps writers out,
//     and all of them belong to one counter value: refresh() drops every
//     page when the counter moved. Every writer bumps the counter before
//     it rewrites a page (our updates and rebuilds do; writeImage writes
//     the new counter alone first). So when the counter, read through a
//     mapping of the header page at no system call, still equals the value
//     the cache belongs to, no writer has changed a page since: a writer in
//     progress either has not bumped yet (and has written nothing), or has
//     bumped, which sends the reader down the locked path. A writer that
//     bumps only at the end (another program) is no different for a reader
//     that reads nothing from the file: it sees the state before that
//     update, the last one committed. A step whose next entry is in the
//     current leaf or a cached sibling therefore needs neither the lock
//     nor a read; any other step takes the lock as before.

#include "tablestore/Table.h"
#include "tablestore/cdx/CdxNode.h"
#include "tablestore/expr/KeyExpression.h"
#include "tablestore/io/EngineChecks.h"
#include "tablestore/io/PosixFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::tablestore::cdx {

using RecordVisitor = std::function<void(const RecordView&)>;
// Calls the visitor once for every record of the table, in record order.
using RecordSource = std::function<void(const RecordVisitor&)>;

class CdxIndex;

// A position in one tag. Keys and record numbers come back as stored.
class CdxCursor {
public:
    bool first();
    bool last();
    // Positions on the first entry (in the tag's order) whose key starts with
    // `key`, or whose key would follow it (near position). Returns true when
    // the key was found (prefix match). After a miss valid() tells whether
    // there is a following entry.
    bool seek(std::string_view key);
    // Positions on the entry of `recNo` with `key` (full key), or the next
    // one in the tag's order when absent. Returns true on an exact hit.
    bool seekEntry(std::string_view key, std::uint32_t recNo);
    bool next();
    bool prev();
    // next() (forward) or prev() when it needs nothing from the file and
    // the index is unchanged on disk since the cache was filled (rule 9):
    // true when it stepped (valid() tells whether onto an entry); false,
    // the cursor unmoved, when the caller must take the locked path.
    bool stepCached(bool forward);
    bool valid() const { return m_valid; }
    // Only while valid(); the text stays valid until the cursor moves.
    const std::string& key() const {
        const Key& k = m_node->entries[m_pos].key;
        if (m_keyNode != m_node.get() || m_keyPos != m_pos) {
            m_keyText.assign(k.data(), k.size());
            m_keyNode = m_node.get();
            m_keyPos = m_pos;
        }
        return m_keyText;
    }
    std::string_view keyView() const { return m_node->entries[m_pos].key; }
    std::uint32_t recNo() const { return m_node->entries[m_pos].recNo; }
    int tag() const { return m_tag; }

private:
    friend class CdxIndex;
    CdxCursor(CdxIndex& index, int tag) : m_index(&index), m_tag(tag) {}
    // Physical (ascending) moves.
    bool physFirst();
    bool physLast();
    bool physEnd(bool fromEnd);
    bool physLowerBound(std::string_view key, std::uint32_t rec, bool prefix);
    bool physUpperPrefix(const std::string& key);
    bool physNext();
    bool physPrev();
    bool resync();
    void standOn(std::shared_ptr<const Node> leaf, std::uint32_t offset, std::size_t pos);
    // A step from the current leaf to its sibling `to` (a walk, not a
    // seek): keys must go on in order, and no walk in one direction visits
    // more leaves than the file has pages. A looping or crossed sibling
    // chain ends in a Failure instead of a walk without end.
    void hop(bool forward, const Node& to, std::uint32_t toOffset);

    CdxIndex* m_index;
    int m_tag;
    bool m_valid = false;
    std::uint64_t m_generation = 0;
    std::uint32_t m_leaf = 0;
    std::size_t m_pos = 0;
    std::uint64_t m_hops = 0; // leaves stepped onto in one direction since positioned
    bool m_hopForward = true;
    // The current leaf as decoded; kept alive here even after the index
    // dropped it, so key() stays valid until the cursor moves.
    std::shared_ptr<const Node> m_node;
    // key() as a string, made when asked for.
    mutable std::string m_keyText;
    mutable const Node* m_keyNode = nullptr;
    mutable std::size_t m_keyPos = 0;
};

struct TagInfo {
    TagDef def;
    KeyKind kind = KeyKind::Character;
    int keyLength = 0;     // stored key length (NULL prefix included)
    bool nullable = false; // option 0x02
    std::string collation; // "" = MACHINE
    bool compiled = false; // key (and FOR) expression compiled against the fields
    std::string problem;   // why not, or why the tag is read-only
};

class CdxIndex {
public:
    // Opens an existing .cdx. A structure that cannot be read throws Failure
    // 114 naming the file (after a second look under the index lock, in case
    // another process was writing). A tag whose header is damaged (root or
    // key length out of range) does not stop the open: using it fails with
    // 114, rebuild() builds it from its expressions. `codePageMark` is the
    // table's.
    static std::unique_ptr<CdxIndex> open(const std::string& path,
                                          const std::vector<FieldDef>& fields,
                                          bool readOnly = false, int codePageMark = 0x03);
    // Creates a new .cdx with empty tags (an existing file is replaced; the
    // table decides whether that may happen). Fill it with rebuild().
    static std::unique_ptr<CdxIndex> create(const std::string& path,
                                            const std::vector<FieldDef>& fields,
                                            const std::vector<TagDef>& tags,
                                            int codePageMark = 0x03);
    ~CdxIndex();
    CdxIndex(const CdxIndex&) = delete;
    CdxIndex& operator=(const CdxIndex&) = delete;

    const std::string& path() const { return m_path; }
    std::vector<TagDef> tags() const;
    int tagCount() const { return static_cast<int>(m_tags.size()); }
    // Index of a tag by name, without regard to case; -1 when absent.
    int tagIndex(std::string_view name) const;
    const TagInfo& tagInfo(int tag) const;
    // Encodes a seek value for a tag (character values: a prefix, not padded).
    std::string seekKey(int tag, const FieldValue& value) const;
    // The key `record` has in `tag`, and whether the tag's FOR admits it.
    std::string keyOf(int tag, const RecordView& record) const;
    bool admits(int tag, const RecordView& record) const;

    // Rule 1: call after taking a lock (and at the start of an operation).
    void refresh();
    // Rule 9: the change counter on disk equals the one the cache belongs to.
    bool unchangedOnDisk() const;
    // The index lock (byte 0x7FFFFFFE of the .cdx, exclusive), retried for
    // up to `timeoutMs`. Refreshes on success.
    bool lock(int timeoutMs = 0);
    void unlock();

    std::unique_ptr<CdxCursor> cursor(int tag);

    // Adds / removes one record's keys in every tag (honouring FOR,
    // unique and candidate). When the record that represents a key of a
    // unique tag loses it, `table` (when given) is scanned for the lowest
    // other record with that key, which then represents it; without it the
    // key is left out until the next rebuild (verify reports it).
    // `known`, when given, holds the record's key for each tag as
    // keyOf/admits answer them (nullopt: the FOR leaves it out), worked out
    // by the caller for these very bytes: a tag whose expressions do not
    // depend on the record number takes it instead of keying the record
    // again.
    void insert(const RecordView& record,
                const std::vector<std::optional<std::string>>* known = nullptr);
    // The keys of many new records (a bulk append) in one update: every
    // tag's keys sorted, merged into the tree in the cache, and each changed
    // page written once, in file order, the tag roots that moved after them
    // (one counter bump before). Candidate keys that are held already or
    // come twice refuse before anything is written.
    void insertBatch(const RecordSource& records);
    void remove(const RecordView& record, const RecordSource* table = nullptr);
    // A record changed: old keys out, new keys in, for the tags whose key or
    // FOR result changed. `before` and `after` have the same record number.
    void replace(const RecordView& before, const RecordView& after,
                 const RecordSource* table = nullptr);
    // One entry of one tag, for callers that keep their own per-tag logic.
    // Both refresh first and bump the change counter; FOR, unique and
    // candidate rules are the caller's. removeKey answers false when the
    // entry was not there.
    void insertKey(int tag, const std::string& key, std::uint32_t recNo);
    bool removeKey(int tag, const std::string& key, std::uint32_t recNo);
    // True when the tag holds `key` for a record other than `exceptRecNo`.
    bool hasKey(int tag, const std::string& key, std::uint32_t exceptRecNo = 0);
    // Rebuilds every tag from its stored expression over all records
    // (reindex); the file is rewritten compactly.
    void rebuild(const RecordSource& records);
    // Throws (114) when some tag cannot be built from its expressions here:
    // an expression this code cannot compile, a collation other than MACHINE.
    void checkRebuildable() const;
    // Checks structure, order and that every record's key is present exactly
    // once in each tag (subject to FOR; unique tags once per distinct key).
    // Returns one text per problem; empty = sound.
    std::vector<std::string> verify(const RecordSource& records);

    // Number of entries in a tag (walks the leaves, under the index lock
    // when it can be had).
    std::uint64_t keyCount(int tag);

    // Throws (before anything is written) when some tag cannot take an
    // update: read-only handle, damaged header, unknown expression or
    // collation. Appends call it before they write the record.
    void checkWritable() const;
    // Writes the index's pages to the disk (fdatasync).
    void sync();
    // Opens the file that now has this index's name (pack put a new one in
    // place), or the file `from` when given (which then names this index),
    // and reads it; cursors find their places again.
    void reopen(const std::string& from = {});

private:
    friend class CdxCursor;
    struct Tag;
    struct PathStep {
        std::uint32_t page;
        std::size_t index;
    };

    CdxIndex() = default;
    [[noreturn]] void corrupt(const std::string& why) const;
    void load();
    // The most pages a walk may visit: every page of the file once.
    std::uint64_t pageLimit() const { return m_fileSize / kPageSize + 1; }
    // Throws when the tag's header could not be read (its tree is unknown).
    void requireTree(const Tag& t) const;
    void setupTag(Tag& t, const std::string& name);
    // Writes a complete, compact file: directory and every tag's tree built
    // from sorted entries (one list per tag, in m_tags order).
    void writeImage(const std::vector<std::vector<Entry>>& entries, bool deriveFromExpressions);
    using NodePtr = std::shared_ptr<const Node>;
    struct CacheSlot;
    CacheSlot& slot(std::uint32_t offset); // cached page, read on first use
    const Page& page(std::uint32_t offset);
    // The decoded node at `offset`, from the cache (rule 1).
    NodePtr node(std::uint32_t offset, const Tag& t);
    // The same when its page is cached; null instead of reading the file.
    NodePtr cachedNode(std::uint32_t offset, const Tag& t);
    std::uint32_t diskCounter() const;
    void readNode(std::uint32_t offset, const Tag& t, Node& out) { out = *node(offset, t); }
    void writePage(std::uint32_t offset, const Page& p);
    // Encodes and writes a node; the cache keeps `n` (moved from, unless it
    // is the cached node itself).
    void writeNode(std::uint32_t offset, const Tag& t, Node& n);
    void storeEncoded(std::uint32_t offset, const Tag& t, const Page& p, Node& n);
    // Rules 4 and 5 for a node about to be written at `offset` (engine
    // checks; CdxChecks.cpp).
    void checkNodeRules(std::uint32_t offset, const Tag& t, const Node& n);
    // The cached node at `offset` for changing in place; copied first when a
    // cursor still holds it (copy on write).
    Node& editNode(std::uint32_t offset, const Tag& t);
    // Drops the cache after a failed update (disk and cache may differ).
    void forgetAll();
    std::uint32_t appendPage();
    void bumpCounter();
    void requireWritable(const Tag& t) const;
    void writeHeaderRoot(Tag& t);
    // Writes what a batch update left in the cache (see insertBatch).
    void writeDeferred();

    // Tree operations on one tag (ascending physical order).
    std::uint32_t descend(const Tag& t, std::string_view key, std::uint32_t rec, bool prefix,
                          std::vector<PathStep>* path, NodePtr& leaf);
    bool containsKey(Tag& t, std::string_view key, std::uint32_t exceptRec);
    // Walks the cached paths of several (tag, key) pairs side by side, level
    // by level, asking the processor for each next page early, so that the
    // memory waits of the tags overlap; reads nothing from the file and
    // changes nothing (the updates that follow find their pages warm).
    void warmPaths(const std::vector<std::pair<std::size_t, std::string>>& keys, std::uint32_t rec);
    void insertEntry(Tag& t, const std::string& key, std::uint32_t rec);
    bool removeEntry(Tag& t, const std::string& key, std::uint32_t rec);
    void updateParents(Tag& t, std::vector<PathStep>& path, Entry last);
    void insertIntoParent(Tag& t, std::vector<PathStep>& path, std::uint32_t leftPage,
                          Entry leftLast, std::uint32_t rightPage, Entry rightLast);
    void linkSibling(std::uint32_t offset, bool leftPointer, std::uint32_t value);
    void removeFromParent(Tag& t, std::vector<PathStep>& path);
    void removeFromUnique(Tag& t, const std::string& key, std::uint32_t rec,
                          const RecordSource* table);

    std::string m_path;
    std::vector<FieldDef> m_fields;
    int m_codePage = 0x03;
    bool m_readOnly = false;
    // Mapped for the change counter in the header, read there without a
    // system call; mutable: a guarded copy that faults drops the mapping.
    mutable PosixFile m_file;
    bool m_locked = false;
    // The cached state (counter, size, tag headers, pages) was read while
    // the lock kept writers out. A state read without the lock may be a
    // writer's half-done update under a counter that already names the
    // finished one (writers bump first, rule 2): lock() reads it anew.
    bool m_stateTrusted = false;
    bool m_checkedUnderLock = false;
    std::uint64_t m_fileSize = 0;
    std::uint32_t m_counter = 0;
    std::uint64_t m_generation = 1;
    std::vector<std::unique_ptr<Tag>> m_tags;
    struct PageCache;
    std::unique_ptr<PageCache> m_cache;
    // While a batch update runs, pages and tag roots change in the cache
    // only; these say what writeDeferred() must write.
    bool m_deferWrites = false;
    std::vector<std::uint32_t> m_dirtyPages;
    std::vector<Tag*> m_dirtyRoots;
    tablestore::checks::IndexUpdateRules m_rules; // rules 1 and 2, with engine checks on
    // Buffers of insert() and insertEntry(), kept so that an append
    // allocates nothing for them.
    std::vector<std::pair<std::size_t, std::string>> m_insertKeys;
    std::vector<PathStep> m_insertPath;
};

} // namespace cofferly::tablestore::cdx
