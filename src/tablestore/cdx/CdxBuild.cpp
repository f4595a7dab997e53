// Whole-file work on a CDX: creating it, rebuilding every tag from its
// expressions (reindex), counting and verifying.
#include "CdxIndexImpl.h"

#include "tablestore/io/Errors.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace cofferly::tablestore::cdx {

namespace {

// How long a key count waits for the index lock before it walks without it.
constexpr int kCountLockWaitMs = 10000;

// Gives the form in which tag names are stored in the directory and compared: upper case,
// blank-padded to ten characters, so "Code" becomes "CODE" and six blanks. A longer name would be
// cut to ten, which is why create() checks the length first.
std::string padName(const std::string& name) {
    std::string r = text::upperAscii(name);
    r.resize(10, ' ');
    return r;
}

// Lays out one B+-tree from sorted entries, appending its pages to `img`.
// Returns the root offset.
std::uint32_t buildTree(std::vector<std::uint8_t>& img, const std::vector<Entry>& sorted,
                        int keyLength, char fill) {
    // Reserves a zeroed page at the end of the image and hands back its offset, not a pointer: the
    // resize may move the buffer, and a pointer taken earlier would then dangle.
    auto newPage = [&]() {
        auto off = static_cast<std::uint32_t>(img.size());
        img.resize(img.size() + kPageSize, 0);
        return off;
    };
    // Looks up img.data() at the moment of the copy, for the same reason; the page must already
    // have been reserved by newPage().
    auto put = [&](std::uint32_t off, const Page& p) {
        std::memcpy(img.data() + off, p.data(), kPageSize);
    };

    // A node together with the offset reserved for it. The node stays decoded until its whole
    // level is known, because its sibling links need the offsets of both neighbours.
    struct Built {
        std::uint32_t off;
        Node node;
    };
    std::vector<Built> level;
    // Leaves: as full as the encoder allows.
    LeafSizer sizer(keyLength, fill);
    Node cur;
    cur.attr = kAttrLeaf;
    // The entries must arrive sorted by key and record number, since they are laid into the leaves
    // in the order given. An entry the sizer refuses closes the current leaf and opens the next
    // one, so it has to be counted again after the reset.
    for (const Entry& e : sorted) {
        if (!sizer.tryAdd(e)) {
            level.push_back({newPage(), std::move(cur)});
            cur = Node{};
            cur.attr = kAttrLeaf;
            sizer.reset();
            sizer.tryAdd(e);
        }
        cur.entries.push_back({e.key, e.recNo, 0});
    }
    // The last leaf is added even when it holds nothing. A tag without entries therefore still
    // gets one page, an empty leaf that becomes the root in the first turn of the loop below.
    level.push_back({newPage(), std::move(cur)});
    // One turn per level, from the leaves upward: link the siblings, then either finish with the
    // single node as root or group the nodes under parents and go on with those. With a capacity
    // of 100, for instance, 250 leaves get parents of 100, 100 and 50 children, and those three
    // get one root.
    while (true) {
        for (std::size_t i = 0; i < level.size(); ++i) {
            level[i].node.left = i == 0 ? kNoPage : level[i - 1].off;
            level[i].node.right = i + 1 == level.size() ? kNoPage : level[i + 1].off;
        }
        if (level.size() == 1) {
            Built& root = level.front();
            // The flag is added to what is there, so a tree of one page is marked as root and leaf
            // at once.
            root.node.attr = static_cast<std::uint16_t>(root.node.attr | kAttrRoot);
            Page p;
            bool ok = root.node.isLeaf() ? encodeLeaf(root.node, keyLength, fill, p)
                                         : encodeInterior(root.node, keyLength, p);
            (void)ok;
            put(root.off, p);
            return root.off;
        }
        std::vector<Built> up;
        int cap = interiorCapacity(keyLength);
        // Children are taken in runs of at most `cap`, in order, so the parents come out in key
        // order as well.
        for (std::size_t i = 0; i < level.size(); i += static_cast<std::size_t>(cap)) {
            Node parent;
            parent.attr = 0;
            for (std::size_t j = i; j < std::min(level.size(), i + static_cast<std::size_t>(cap));
                 ++j) {
                // A parent entry repeats the last key and record number of its child, the rule
                // verify() checks. back() needs a child with entries; the empty leaf of an empty
                // tag does not come here, as it is alone on its level and returned as root above.
                const Entry& last = level[j].node.entries.back();
                parent.entries.push_back({last.key, last.recNo, level[j].off});
            }
            up.push_back({newPage(), std::move(parent)});
        }
        // The children are written out before `level` is replaced, because their decoded nodes
        // live nowhere else.
        for (Built& b : level) {
            Page p;
            if (b.node.isLeaf())
                encodeLeaf(b.node, keyLength, fill, p);
            else
                encodeInterior(b.node, keyLength, p);
            put(b.off, p);
        }
        level = std::move(up);
    }
}

} // namespace

// Composes the complete file in memory and then writes it in one go. entries[i] belongs to
// m_tags[i] and must already be sorted, and reduced to one entry per key for unique and candidate
// tags. Anything that fails while the image is composed fails before the first write to the file.
void CdxIndex::writeImage(const std::vector<std::vector<Entry>>& entries,
                          bool deriveFromExpressions) {
    // The image begins with the directory's header and its one leaf page, both filled in at the
    // end when the tags' offsets are known. The first tag header follows directly behind them.
    std::vector<std::uint8_t> img(kHeaderSize + kPageSize, 0);
    // Directory: tag names in order, each pointing at its header.
    std::vector<std::size_t> order(m_tags.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorts positions instead of the tags themselves, so m_tags, entries and headerOffsets keep
    // matching by index. The directory leaf needs its names in ascending order like any other
    // leaf.
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return padName(m_tags[a]->info.def.name) < padName(m_tags[b]->info.def.name);
    });
    std::vector<std::uint32_t> headerOffsets(m_tags.size());
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        Tag& t = *m_tags[i];
        auto hoff = static_cast<std::uint32_t>(img.size());
        headerOffsets[i] = hoff;
        // Room for the header is set aside before the tree is built, so a tag's header lies ahead
        // of its pages, although its root offset is known only afterwards.
        img.resize(img.size() + kHeaderSize, 0);
        IndexHeader h;
        h.keyExpr = t.info.def.keyExpr;
        h.forExpr = t.info.def.forExpr;
        h.descending = t.info.def.descending;
        // The key length and NULL option must be settled here, before the header and buildTree()
        // use them. A length left over from the old header would lay out the leaves for keys of
        // another size.
        if (deriveFromExpressions) {
            t.info.nullable = t.keyExpr->nullable();
            t.info.keyLength = t.keyExpr->keyLength();
        }
        h.keyLength = t.info.keyLength;
        h.options = kOptCompact | kOptCompound;
        if (t.info.def.unique)
            h.options |= kOptUnique;
        if (t.info.def.candidate)
            h.options |= kOptCandidate;
        if (!h.forExpr.empty())
            h.options |= kOptFor;
        if (t.info.nullable)
            h.options |= kOptNullable;
        h.root = buildTree(img, entries[i], t.info.keyLength, t.fill);
        // The header's address is worked out only now, from its offset: buildTree() has enlarged
        // the image and may have moved it.
        encodeHeader(h, img.data() + hoff);
    }
    Node dirLeaf;
    dirLeaf.attr = kAttrRoot | kAttrLeaf;
    // In a directory entry the record number slot carries the offset of the tag's header, and the
    // key is the padded name.
    for (std::size_t i : order)
        dirLeaf.entries.push_back({padName(m_tags[i]->info.def.name), headerOffsets[i], 0});
    Page p;
    // The directory is a single page here and is not split into a tree, so the number of tags is
    // limited by what one leaf can encode.
    if (!encodeLeaf(dirLeaf, 10, ' ', p))
        fail(err::kIndexMismatch, m_path, "create", "too many tags for one index file");
    std::memcpy(img.data() + kHeaderSize, p.data(), kPageSize);
    IndexHeader dir;
    // The directory leaf sits right behind the directory header, in the page reserved at the
    // start.
    dir.root = kHeaderSize;
    dir.keyLength = 10;
    dir.options = kOptDirectory | kOptCompound | kOptCompact;
    dir.changeCounter = m_counter + 1;
    encodeHeader(dir, img.data());

    // Rule 9: the counter moves before any page is rewritten.
    std::uint8_t counter[4];
    bytes::putBe32(counter, dir.changeCounter);
    // The counter lies at offset 8 of the file's first header, high byte first. Just these four
    // bytes go out now; the full header with the same number follows after the pages.
    m_file.writeAt(8, counter, 4);
    m_file.faultPoint("cdx: counter bumped");
    // Pages after the header first, the header (roots, counter again) last.
    m_file.writeAt(kHeaderSize, img.data() + kHeaderSize, img.size() - kHeaderSize);
    m_file.writeAt(0, img.data(), kHeaderSize);
    // The new image can be shorter than the old file, for example after many records have gone;
    // the cut removes the old pages behind its end. It comes after the writes, when the new header
    // no longer points at them.
    m_file.truncate(img.size());
    load();
}

// Checks and compiles all tags first and touches the disk afterwards, so a bad name or expression
// leaves an existing file at `path` alone. The new index holds no keys, whatever records the table
// has; rebuild() fills it from a record source.
std::unique_ptr<CdxIndex> CdxIndex::create(const std::string& path,
                                           const std::vector<FieldDef>& fields,
                                           const std::vector<TagDef>& tags, int codePageMark) {
    std::unique_ptr<CdxIndex> ix(new CdxIndex);
    ix->m_path = path;
    ix->m_fields = fields;
    ix->m_codePage = codePageMark;
    ix->m_cache = std::make_unique<PageCache>();
    std::set<std::string> names;
    for (const TagDef& d : tags) {
        if (d.name.empty() || d.name.size() > 10)
            throw Failure(err::kIndexProblem, "Invalid tag name \"" + d.name + "\"");
        // Names are compared in padded upper case, so "Code" and "CODE" count as the same tag.
        if (!names.insert(padName(d.name)).second)
            throw Failure(err::kIndexProblem, "Tag " + d.name + " is given twice");
        // Both expressions together may have at most 510 characters: 300 and 210 give 512 and
        // pass, 300 and 211 give 513 and are refused.
        if (d.keyExpr.size() + d.forExpr.size() + 2 > 512)
            throw Failure(err::kIndexProblem, "Expressions of tag " + d.name + " are too long");
        auto t = std::make_unique<Tag>();
        t->info.def = d;
        t->keyExpr = KeyExpression::compile(d.keyExpr, fields, codePageMark);
        if (!d.forExpr.empty()) {
            t->forExpr = KeyExpression::compile(d.forExpr, fields, codePageMark);
            if (t->forExpr->kind() != KeyKind::Logical)
                throw Failure(err::kIndexMismatch, "FOR expression \"" + d.forExpr + "\" of tag " +
                                                       d.name + " is not logical");
        }
        t->info.kind = t->keyExpr->kind();
        // The fill byte goes with the kind of key: a blank for character keys, a zero byte for the
        // others. The leaf sizer and the leaf encoder must be given the same one, or a leaf
        // measured as fitting might not fit when encoded.
        t->fill = t->info.kind == KeyKind::Character ? ' ' : '\0';
        t->info.compiled = true;
        ix->m_tags.push_back(std::move(t));
    }
    std::error_code ec;
    // The error code is deliberately not looked at: a file that is not there is the ordinary case.
    std::filesystem::remove(path, ec); // replaced: the table decided it may be
    if (int e = ix->m_file.create(path); e != 0)
        failIo(true, path, "create", e);
    // One empty list per tag, so that the index positions in writeImage() match m_tags.
    ix->writeImage(std::vector<std::vector<Entry>>(tags.size()), true);
    return ix;
}

// Throws for the first tag whose keys cannot be computed here. rebuild() calls it before it
// changes a tag or reads a record, so one such tag stops the reindex of the whole file while that
// file is still untouched.
void CdxIndex::checkRebuildable() const {
    for (const auto& tp : m_tags) {
        const Tag& t = *tp;
        if (!t.keyExpr)
            throw Failure(err::kIndexMismatch, "Tag " + t.info.def.name + " (\"" +
                                                   t.info.def.keyExpr +
                                                   "\") cannot be rebuilt: " + t.info.problem);
        if (!t.info.collation.empty())
            throw Failure(err::kIndexMismatch, "Tag " + t.info.def.name + " uses collation " +
                                                   t.info.collation +
                                                   "; only MACHINE can be rebuilt");
    }
}

// Computes all keys of all tags in memory from one pass over the records, sorts them and has
// writeImage() replace the file's contents. The old trees are not used as a source of keys, so
// damage in them does not carry over.
void CdxIndex::rebuild(const RecordSource& records) {
    if (m_readOnly)
        fail(err::kReadOnly, m_path, "reindex");
    refresh();
    checkRebuildable();
    for (auto& tp : m_tags) {
        Tag& t = *tp;
        // Rebuilt keys follow the expression against the table: its width and
        // NULL option, not what a stale header said.
        std::unique_ptr<KeyExpression> fresh =
            KeyExpression::compile(t.info.def.keyExpr, m_fields, m_codePage);
        // Assigned only once compiling has succeeded; a Failure from compile() leaves the tag its
        // previous expression.
        t.keyExpr = std::move(fresh);
        if (!t.damage.empty()) {
            // Its header said nothing trustworthy about the key or the FOR
            // result: both follow the expressions now.
            t.info.kind = t.keyExpr->kind();
            t.fill = t.info.kind == KeyKind::Character ? ' ' : '\0';
        }
    }
    std::vector<std::vector<Entry>> entries(m_tags.size());
    // Each record goes to all tags in a single pass, so the table is read once however many tags
    // there are. A record whose FOR expression is false gets no entry in that tag.
    records([&](const RecordView& r) {
        for (std::size_t i = 0; i < m_tags.size(); ++i) {
            const Tag& t = *m_tags[i];
            if (t.forExpr && !t.forExpr->test(r))
                continue;
            entries[i].push_back({t.keyExpr->key(r), r.recNo(), 0});
        }
    });
    for (std::size_t i = 0; i < m_tags.size(); ++i) {
        auto& es = entries[i];
        // Orders by key and, among equal keys, by record number. buildTree() depends on this
        // order, and so does the thinning below, which removes neighbours.
        std::sort(es.begin(), es.end(), [](const Entry& a, const Entry& b) {
            return compareEntry(a.key, a.recNo, b.key, b.recNo) < 0;
        });
        const TagDef& d = m_tags[i]->info.def;
        // Sorted entries A/3, A/7, B/1 become A/3, B/1: std::unique keeps the first of each run of
        // equal keys. Duplicates under a candidate tag are dropped in the same way, without a
        // Failure.
        if (d.unique || d.candidate) {
            // One entry per key: the lowest record number represents it.
            es.erase(std::unique(es.begin(), es.end(),
                                 [](const Entry& a, const Entry& b) { return a.key == b.key; }),
                     es.end());
        }
    }
    writeImage(entries, true);
}

// Counts by stepping through the whole tag, so the time grows with the number of entries. For a
// unique or candidate tag the result can be lower than the number of records.
std::uint64_t CdxIndex::keyCount(int tag) {
    auto c = cursor(tag);
    // The walk under the index lock: a writer beside it can neither change
    // the count half-way nor show a half-done page.
    const bool took = !m_locked && lock(kCountLockWaitMs);
    std::uint64_t n = 0;
    // The lock is given back on both ways out, and only when this call took it: a caller that
    // already held it still holds it afterwards.
    try {
        for (bool ok = c->first(); ok; ok = c->next())
            ++n;
    } catch (...) {
        if (took)
            unlock();
        throw;
    }
    if (took)
        unlock();
    return n;
}

namespace {

// Makes a key readable in a message. Text of plain ASCII characters is quoted; a single byte
// outside 0x20..0x7E turns the whole key into hex, so the bytes 80 00 05 give 800005. An empty key
// counts as printable and gives a pair of quotes.
std::string hexKey(std::string_view k) {
    static const char* d = "0123456789abcdef";
    bool printable = std::all_of(k.begin(), k.end(), [](char c) {
        // Without the casts, bytes from 0x80 up would be negative where char is signed and would
        // pass the test against 0x7F if the lower bound were not there.
        return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
    });
    if (printable)
        return "\"" + std::string(k) + "\"";
    std::string r;
    // The bytes are taken as unsigned because they index the digit table; a negative value would
    // read in front of it.
    for (unsigned char c : k) {
        r.push_back(d[c >> 4]);
        r.push_back(d[c & 15]);
    }
    return r;
}

// Collects problems of one tag, capping repeats of each kind.
class ProblemList {
public:
    ProblemList(std::vector<std::string>& out, std::string prefix)
        : m_out(out), m_prefix(std::move(prefix)) {}
    // Counts every problem but writes out only the first 20 of a kind, so one broken tag cannot
    // flood the result.
    void add(const std::string& kind, const std::string& text) {
        int& n = m_counts[kind];
        if (++n <= kPerKind)
            m_out.push_back(m_prefix + text);
    }
    // Adds the summary for each kind that went over the cap: 25 problems of kind "order" give 20
    // lines and then "5 more: order". The output vector must therefore outlive this object and
    // must not be returned before it is gone.
    ~ProblemList() {
        for (auto& [kind, n] : m_counts)
            if (n > kPerKind)
                m_out.push_back(m_prefix + std::to_string(n - kPerKind) + " more: " + kind);
    }

private:
    static constexpr int kPerKind = 20;
    std::vector<std::string>& m_out;
    std::string m_prefix;
    std::map<std::string, int> m_counts;
};

} // namespace

// Compares the index with the records and answers with one text per problem, or an empty list when
// it finds none. The expected keys of all tags are computed first; then each tag has its tree
// walked, its order checked and its entries matched. A Failure while reading a node becomes a
// problem in the list, while one from the records or a key expression goes to the caller.
std::vector<std::string> CdxIndex::verify(const RecordSource& records) {
    refresh();
    std::vector<std::string> out;
    std::vector<std::vector<Entry>> expected(m_tags.size());
    // The highest record number the source delivers. It later separates entries that point past
    // the table from entries whose key is merely wrong.
    std::uint32_t recordCount = 0;
    records([&](const RecordView& r) {
        recordCount = std::max(recordCount, r.recNo());
        for (std::size_t i = 0; i < m_tags.size(); ++i) {
            const Tag& t = *m_tags[i];
            if (!t.keyExpr || (t.forExpr && !t.forExpr->test(r)))
                continue;
            expected[i].push_back({t.keyExpr->key(r), r.recNo(), 0});
        }
    });

    for (std::size_t ti = 0; ti < m_tags.size(); ++ti) {
        Tag& t = *m_tags[ti];
        // Lives for one turn of the loop, so its summary lines land behind this tag's problems
        // even when a `continue` ends the turn early.
        ProblemList problems(out, "Tag " + t.info.def.name + ": ");
        // A setup problem is reported without ending the check: the tree can be walked even when
        // the keys cannot be computed.
        if (!t.info.problem.empty())
            problems.add("setup", t.info.problem);
        if (!t.damage.empty())
            continue; // no tree to walk; reindex builds it

        // Structure: walk the tree level by level from the root.
        std::vector<Entry> leafEntries;
        // Offsets already visited in this tree. A page reached a second time means two parents
        // share it or the links run in a circle, and following it could repeat work without end.
        std::set<std::uint32_t> seen;
        std::vector<std::uint32_t> levelPages{t.header.root};
        bool structureOk = true;
        // Handles one level per turn, its pages from left to right as their parents list them.
        // That order gives the neighbours each node's links must name, and it brings the leaf
        // entries together in index order.
        for (int depth = 0; !levelPages.empty() && structureOk; ++depth) {
            if (depth > 32) {
                problems.add("structure", "tree is deeper than 32 levels");
                structureOk = false;
                break;
            }
            std::vector<std::uint32_t> next;
            bool leafLevel = false;
            for (std::size_t pi = 0; pi < levelPages.size(); ++pi) {
                std::uint32_t off = levelPages[pi];
                if (!seen.insert(off).second) {
                    problems.add("structure", "node " + std::to_string(off) + " is reached twice");
                    structureOk = false;
                    break;
                }
                Node n;
                try {
                    readNode(off, t, n);
                } catch (const Failure& f) {
                    problems.add("structure", f.message());
                    structureOk = false;
                    break;
                }
                // The first page decides what the level is; the others are measured against it,
                // since all leaves must lie at the same depth.
                if (pi == 0)
                    leafLevel = n.isLeaf();
                if (n.isLeaf() != leafLevel)
                    problems.add("structure",
                                 "leaves at different depths (node " + std::to_string(off) + ")");
                // The root flag belongs on the node at depth 0 and on no other.
                if (n.isRoot() != (depth == 0))
                    problems.add("structure", "root flag wrong on node " + std::to_string(off));
                std::uint32_t wantLeft = pi == 0 ? kNoPage : levelPages[pi - 1];
                std::uint32_t wantRight =
                    pi + 1 == levelPages.size() ? kNoPage : levelPages[pi + 1];
                if (n.left != wantLeft || n.right != wantRight)
                    problems.add("siblings",
                                 "sibling links of node " + std::to_string(off) + " are wrong");
                if (n.isLeaf()) {
                    for (Entry& e : n.entries)
                        leafEntries.push_back(std::move(e));
                    continue;
                }
                if (n.entries.empty())
                    problems.add("structure", "empty interior node " + std::to_string(off));
                // Children are read here just to compare their last entry with the parent's, and
                // once more when their own level is walked.
                for (const Entry& e : n.entries) {
                    Node child;
                    try {
                        readNode(e.child, t, child);
                    } catch (const Failure& f) {
                        problems.add("structure", f.message());
                        // The break leaves only this node's entries. The remaining pages of the
                        // level are still examined, and the cleared flag then ends the walk.
                        structureOk = false;
                        break;
                    }
                    if (child.entries.empty()) {
                        problems.add("structure", "empty child node " + std::to_string(e.child));
                    } else if (child.entries.back().key != e.key ||
                               child.entries.back().recNo != e.recNo) {
                        problems.add("parent", "interior entry for node " +
                                                   std::to_string(e.child) +
                                                   " is not its last key");
                    }
                    next.push_back(e.child);
                }
            }
            if (leafLevel)
                break;
            levelPages = std::move(next);
        }
        // With part of the tree unread, the collected entries are incomplete, and matching them
        // would report records as missing that may well be in the index.
        if (!structureOk)
            continue;

        // Neighbours must ascend strictly by key and record number, so the same entry twice in a
        // row is also out of order. Equal keys with rising record numbers are fine.
        for (std::size_t i = 1; i < leafEntries.size(); ++i) {
            const Entry& a = leafEntries[i - 1];
            const Entry& b = leafEntries[i];
            int c = compareEntry(a.key, a.recNo, b.key, b.recNo);
            if (c >= 0)
                problems.add("order", "keys out of order at record " + std::to_string(b.recNo) +
                                          " (" + hexKey(b.key) + " after " + hexKey(a.key) + ")");
        }
        if (!t.keyExpr || !t.info.collation.empty())
            continue; // keys cannot be computed; structure and order were checked
        if (!t.info.nullable && t.info.kind != KeyKind::Integer) {
            // All-zero bytes are what a NULL key looks like; no value of these
            // kinds encodes to them without the NULL option.
            std::size_t nullKeys = static_cast<std::size_t>(
                std::count_if(leafEntries.begin(), leafEntries.end(), [](const Entry& e) {
                    return std::all_of(e.key.begin(), e.key.end(),
                                       [](char c) { return c == '\0'; });
                }));
            if (nullKeys > 0)
                problems.add("null", "holds " + std::to_string(nullKeys) +
                                         " NULL keys but lacks the NULL option");
        }

        auto& exp = expected[ti];
        auto less = [](const Entry& a, const Entry& b) {
            return compareEntry(a.key, a.recNo, b.key, b.recNo) < 0;
        };
        std::sort(exp.begin(), exp.end(), less);
        // The copy is sorted again because the tree itself may be out of order, which was reported
        // above; the matching below relies on both lists being sorted.
        std::vector<Entry> have = leafEntries;
        std::sort(have.begin(), have.end(), less);
        // Reported on top of the single missing entries: for an ordinary tag with 500 records and
        // no keys the list gets this line, 20 missing ones and "480 more: missing".
        if (exp.size() != 0 && have.empty())
            problems.add("empty", "holds no keys but " + std::to_string(exp.size()) +
                                      " records belong in it");
        // Any record that has the key may stand for it here, not just the lowest one that
        // rebuild() picks. If key A belongs to records 3 and 7, an entry A/3 or A/7 is accepted
        // and A/9 is reported as extra.
        if (t.info.def.unique || t.info.def.candidate) {
            // One entry per distinct key, carrying one of the records with that key.
            std::map<std::string, std::set<std::uint32_t>> byKey;
            for (const Entry& e : exp)
                byKey[e.key.str()].insert(e.recNo);
            std::map<std::string, int> seenKeys;
            for (const Entry& e : have) {
                auto it = byKey.find(e.key.str());
                // The key is counted before it is judged, so a key present with the wrong record
                // is reported as extra and not once more as missing below.
                if (++seenKeys[e.key.str()] > 1)
                    problems.add("duplicate", "key " + hexKey(e.key) + " appears more than once");
                else if (it == byKey.end() || !it->second.count(e.recNo))
                    problems.add("extra", "entry " + hexKey(e.key) + " for record " +
                                              std::to_string(e.recNo) +
                                              " does not match the record");
            }
            for (const auto& [k, recs] : byKey)
                if (!seenKeys.count(k))
                    problems.add("missing", "key " + hexKey(k) + " of record " +
                                                std::to_string(*recs.begin()) + " is missing");
            continue;
        }
        // Merges the two sorted lists; the smaller front entry has no partner on the other side.
        // Expected A/1, B/2, D/4 against present A/1, C/3, D/4 gives B/2 missing and C/3 extra. A
        // record indexed under a wrong key shows up as both. When one list runs out, the rest of
        // the other is reported.
        std::size_t a = 0, b = 0;
        while (a < exp.size() || b < have.size()) {
            int c = a == exp.size() ? 1
                    : b == have.size()
                        ? -1
                        : compareEntry(exp[a].key, exp[a].recNo, have[b].key, have[b].recNo);
            if (c == 0) {
                ++a;
                ++b;
                // The matched entry is at b - 1 now. An identical copy right behind it is reported
                // as a duplicate and stepped over, so that it is not held against the next
                // expected entry.
                if (b < have.size() && have[b].key == have[b - 1].key &&
                    have[b].recNo == have[b - 1].recNo) {
                    problems.add("duplicate",
                                 "record " + std::to_string(have[b].recNo) + " appears twice");
                    ++b;
                }
            } else if (c < 0) {
                problems.add("missing", "record " + std::to_string(exp[a].recNo) +
                                            " is missing (key " + hexKey(exp[a].key) + ")");
                ++a;
            } else {
                const Entry& e = have[b];
                // Record numbers start at 1, so 0 is as impossible as a number above the highest
                // one seen.
                problems.add("extra", e.recNo == 0 || e.recNo > recordCount
                                          ? "entry for record " + std::to_string(e.recNo) +
                                                " that does not exist"
                                          : "entry " + hexKey(e.key) + " for record " +
                                                std::to_string(e.recNo) +
                                                " does not match the record");
                ++b;
            }
        }
    }
    return out;
}

} // namespace cofferly::tablestore::cdx
