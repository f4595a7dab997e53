// B+-tree updates of one tag: descent, insertion with node splits, removal
// with unlinking of emptied nodes (rules 3-5 of CdxIndex.h).
#include "CdxIndexImpl.h"

#include <algorithm>
#include <array>
#include <span>

namespace cofferly::tablestore::cdx {

namespace {

constexpr int kMaxDepth = 32;

// First position in `entries` that is not below the target.
std::size_t lowerBound(const std::vector<Entry>& entries, std::string_view key, std::uint32_t rec) {
    auto it = std::partition_point(entries.begin(), entries.end(), [&](const Entry& e) {
        return compareEntry(e.key, e.recNo, key, rec) < 0;
    });
    return static_cast<std::size_t>(it - entries.begin());
}

} // namespace

// Interior pages are searched as stored: their entries have a fixed width
// (key, record number, child), so a binary search reads the cached page
// without building a node. The page in the cache always matches its node
// (every edit stores the encoded page with it).
std::uint32_t CdxIndex::descend(const Tag& t, std::string_view key, std::uint32_t rec, bool prefix,
                                std::vector<PathStep>* path, NodePtr& leaf) {
    requireTree(t);
    const std::size_t kl = static_cast<std::size_t>(t.info.keyLength);
    const std::size_t stride = kl + 8;
    std::uint32_t off = t.header.root;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        const Page& p = page(off);
        const std::uint8_t* b = p.data();
        if ((bytes::le16(b) & kAttrLeaf) != 0 || kl == 0 || kl > 240) {
            leaf = node(off, t); // checks the layout; a leaf ends the walk
            if (leaf->isLeaf())
                return off;
        }
        const std::size_t count = bytes::le16(b + 2);
        if (count == 0)
            corrupt("tag " + t.info.def.name + ": empty interior node at " + std::to_string(off));
        if (12 + count * stride > kPageSize)
            corrupt("tag " + t.info.def.name + ", node at " + std::to_string(off) +
                    ": interior key count " + std::to_string(count) + " does not fit the page");
        auto entryKey = [&](std::size_t i) {
            return std::string_view(reinterpret_cast<const char*>(b + 12 + i * stride), kl);
        };
        std::size_t lo = 0, hi = count; // first entry not below the target
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            const bool below =
                prefix ? comparePrefix(entryKey(mid), key) < 0
                       : compareEntry(entryKey(mid), bytes::be32(b + 12 + mid * stride + kl), key,
                                      rec) < 0;
            if (below)
                lo = mid + 1;
            else
                hi = mid;
        }
        std::size_t i = lo == count ? count - 1 : lo;
        if (path)
            path->push_back({off, i});
        off = bytes::be32(b + 12 + i * stride + kl + 4);
    }
    corrupt("tag " + t.info.def.name + ": tree is deeper than " + std::to_string(kMaxDepth) +
            " levels (a loop?)");
}

void CdxIndex::warmPaths(const std::vector<std::pair<std::size_t, std::string>>& keys,
                         std::uint32_t rec) {
    auto prefetch = [](const void* p, std::size_t n) {
        for (std::size_t o = 0; o < n; o += 64)
            __builtin_prefetch(static_cast<const char*>(p) + o);
    };
    struct Walk {
        const Tag* tag = nullptr;
        std::string_view key;
        std::uint32_t off = 0;
        const CacheSlot* slot = nullptr;
        bool active = true;
    };
    // A handful of tags is the rule: their walks live on the stack.
    constexpr std::size_t kMostWalks = 16;
    std::array<Walk, kMostWalks> walkSpace;
    std::size_t walkCount = 0;
    for (const auto& [i, k] : keys) {
        const Tag& t = *m_tags[i];
        if (t.damage.empty() && walkCount < kMostWalks)
            walkSpace[walkCount++] = {&t, k, t.header.root};
    }
    const std::span<Walk> walks(walkSpace.data(), walkCount);
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        bool any = false;
        for (Walk& w : walks) { // every next page asked for first
            if (!w.active)
                continue;
            w.slot = m_cache->find(w.off);
            if (!w.slot) {
                w.active = false;
                continue;
            }
            prefetch(w.slot->page.data(), kPageSize);
            any = true;
        }
        if (!any)
            return;
        for (Walk& w : walks) { // then each one step down
            if (!w.active)
                continue;
            const std::uint8_t* b = w.slot->page.data();
            const std::size_t kl = static_cast<std::size_t>(w.tag->info.keyLength);
            const std::size_t stride = kl + 8;
            const std::size_t count = bytes::le16(b + 2);
            if ((bytes::le16(b) & kAttrLeaf) != 0 || count == 0 ||
                12 + count * stride > kPageSize) {
                // A leaf (or a page descend will judge): its decoded entries next.
                if (const Node* n = w.slot->node.get()) {
                    prefetch(n, sizeof(Node));
                    if (!n->entries.empty())
                        prefetch(n->entries.data(), n->entries.size() * sizeof(Entry));
                }
                w.active = false;
                continue;
            }
            std::size_t lo = 0, hi = count;
            while (lo < hi) {
                const std::size_t mid = (lo + hi) / 2;
                const std::string_view k(reinterpret_cast<const char*>(b + 12 + mid * stride), kl);
                if (compareEntry(k, bytes::be32(b + 12 + mid * stride + kl), w.key, rec) < 0)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            const std::size_t i = lo == count ? count - 1 : lo;
            w.off = bytes::be32(b + 12 + i * stride + kl + 4);
        }
    }
}

bool CdxIndex::containsKey(Tag& t, std::string_view key, std::uint32_t exceptRec) {
    NodePtr leaf;
    descend(t, key, 0, false, nullptr, leaf);
    // Equal keys may continue into the right siblings.
    for (std::uint64_t hops = 0; hops <= pageLimit(); ++hops) {
        std::size_t i = lowerBound(leaf->entries, key, 0);
        for (; i < leaf->entries.size(); ++i) {
            if (leaf->entries[i].key != key)
                return false;
            if (leaf->entries[i].recNo != exceptRec)
                return true;
        }
        if (leaf->right == kNoPage)
            return false;
        leaf = node(leaf->right, t);
    }
    corrupt("tag " + t.info.def.name + ": sibling chain does not end");
}

void CdxIndex::updateParents(Tag& t, std::vector<PathStep>& path, Entry last) {
    while (!path.empty()) {
        PathStep step = path.back();
        path.pop_back();
        Node& parent = editNode(step.page, t);
        if (step.index >= parent.entries.size())
            corrupt("tag " + t.info.def.name + ": parent node changed under an update");
        Entry& e = parent.entries[step.index];
        if (e.key == last.key && e.recNo == last.recNo)
            return;
        e.key = last.key;
        e.recNo = last.recNo;
        writeNode(step.page, t, parent);
        if (step.index + 1 != parent.entries.size())
            return;
    }
}

namespace {

void patchSibling(Page& p, bool leftPointer, std::uint32_t value) {
    bytes::putLe32(p.data() + (leftPointer ? 4 : 8), value);
}

Entry lastOf(const Node& n) {
    const Entry& e = n.entries.back();
    return {e.key, e.recNo, 0};
}

} // namespace

void CdxIndex::linkSibling(std::uint32_t offset, bool leftPointer, std::uint32_t value) {
    if (offset == kNoPage)
        return;
    Page p = page(offset);
    patchSibling(p, leftPointer, value);
    writePage(offset, p);
}

void CdxIndex::insertIntoParent(Tag& t, std::vector<PathStep>& path, std::uint32_t leftPage,
                                Entry leftLast, std::uint32_t rightPage, Entry rightLast) {
    if (path.empty()) {
        // Root split: a new root above the two halves.
        Node root;
        root.attr = kAttrRoot;
        root.entries.push_back({leftLast.key, leftLast.recNo, leftPage});
        root.entries.push_back({rightLast.key, rightLast.recNo, rightPage});
        std::uint32_t off = appendPage();
        writeNode(off, t, root);
        t.header.root = off;
        writeHeaderRoot(t);
        return;
    }
    PathStep step = path.back();
    path.pop_back();
    Node& parent = editNode(step.page, t);
    if (step.index >= parent.entries.size())
        corrupt("tag " + t.info.def.name + ": parent node changed under an update");
    parent.entries[step.index] = {leftLast.key, leftLast.recNo, leftPage};
    parent.entries.insert(parent.entries.begin() + static_cast<std::ptrdiff_t>(step.index) + 1,
                          {rightLast.key, rightLast.recNo, rightPage});
    bool lastChanged = step.index + 2 == parent.entries.size();
    if (static_cast<int>(parent.entries.size()) <= interiorCapacity(t.info.keyLength)) {
        writeNode(step.page, t, parent);
        if (lastChanged)
            updateParents(t, path, lastOf(parent));
        return;
    }
    // Split the interior node: the left half stays, the right half moves to a new page.
    std::size_t half = parent.entries.size() / 2;
    if (lastChanged && parent.right == kNoPage)
        half = parent.entries.size() - 1; // appending at the end: keep the left node full
    Node right;
    right.attr = 0;
    right.entries.assign(parent.entries.begin() + static_cast<std::ptrdiff_t>(half),
                         parent.entries.end());
    parent.entries.resize(half);
    parent.attr = static_cast<std::uint16_t>(parent.attr & ~kAttrRoot);
    std::uint32_t newOff = appendPage();
    right.left = step.page;
    right.right = parent.right;
    parent.right = newOff;
    Entry parentLast = lastOf(parent), rightEnd = lastOf(right);
    std::uint32_t oldRight = right.right;
    writeNode(newOff, t, right);
    writeNode(step.page, t, parent);
    linkSibling(oldRight, true, newOff);
    insertIntoParent(t, path, step.page, std::move(parentLast), newOff, std::move(rightEnd));
}

void CdxIndex::insertEntry(Tag& t, const std::string& key, std::uint32_t rec) {
    // The handle's own path buffer: an insert never runs inside another.
    std::vector<PathStep>& path = m_insertPath;
    path.clear();
    std::uint32_t off;
    {
        NodePtr found;
        off = descend(t, key, rec, false, &path, found);
    }
    Node& leaf = editNode(off, t);
    std::size_t pos = lowerBound(leaf.entries, key, rec);
    if (pos < leaf.entries.size() && leaf.entries[pos].key == key && leaf.entries[pos].recNo == rec)
        return; // already there
    leaf.entries.insert(leaf.entries.begin() + static_cast<std::ptrdiff_t>(pos), {key, rec, 0});
    bool isLast = pos + 1 == leaf.entries.size();
    // The page as stored, patched where the entry goes in; the whole leaf
    // is encoded only when that cannot be done (a wider entry layout).
    Page p = page(off);
    bool full = false;
    if (insertIntoLeaf(p, leaf, pos, t.info.keyLength, t.fill, &full) ||
        (!full && encodeLeaf(leaf, t.info.keyLength, t.fill, p))) {
        storeEncoded(off, t, p, leaf);
        if (isLast)
            updateParents(t, path, lastOf(leaf));
        return;
    }
    std::size_t half = leaf.entries.size() / 2;
    if (isLast && leaf.right == kNoPage)
        half = leaf.entries.size() - 1; // appending in key order: keep the left leaf full
    Node right;
    right.attr = kAttrLeaf;
    right.entries.assign(leaf.entries.begin() + static_cast<std::ptrdiff_t>(half),
                         leaf.entries.end());
    leaf.entries.resize(half);
    leaf.attr = static_cast<std::uint16_t>(leaf.attr & ~kAttrRoot);
    std::uint32_t newOff = appendPage();
    right.left = off;
    right.right = leaf.right;
    leaf.right = newOff;
    Entry leafLast = lastOf(leaf), rightEnd = lastOf(right);
    std::uint32_t oldRight = right.right;
    writeNode(newOff, t, right);
    writeNode(off, t, leaf);
    linkSibling(oldRight, true, newOff);
    insertIntoParent(t, path, off, std::move(leafLast), newOff, std::move(rightEnd));
}

void CdxIndex::removeFromParent(Tag& t, std::vector<PathStep>& path) {
    PathStep step = path.back();
    path.pop_back();
    Node& parent = editNode(step.page, t);
    if (step.index >= parent.entries.size())
        corrupt("tag " + t.info.def.name + ": parent node changed under an update");
    parent.entries.erase(parent.entries.begin() + static_cast<std::ptrdiff_t>(step.index));
    if (!parent.entries.empty()) {
        bool lastChanged = step.index == parent.entries.size();
        writeNode(step.page, t, parent);
        if (lastChanged)
            updateParents(t, path, lastOf(parent));
        return;
    }
    if (path.empty()) {
        // The root lost its last child: it becomes an empty root leaf.
        Node leaf;
        leaf.attr = kAttrRoot | kAttrLeaf;
        writeNode(step.page, t, leaf);
        return;
    }
    // Unlink the emptied interior node from its level and drop it from its parent.
    std::uint32_t left = parent.left, right = parent.right;
    linkSibling(left, false, right);
    linkSibling(right, true, left);
    removeFromParent(t, path);
}

bool CdxIndex::removeEntry(Tag& t, const std::string& key, std::uint32_t rec) {
    std::vector<PathStep> path;
    std::uint32_t off;
    {
        NodePtr found;
        off = descend(t, key, rec, false, &path, found);
        std::size_t pos = lowerBound(found->entries, key, rec);
        if (pos >= found->entries.size() || found->entries[pos].key != key ||
            found->entries[pos].recNo != rec)
            return false;
    }
    Node& leaf = editNode(off, t);
    std::size_t pos = lowerBound(leaf.entries, key, rec);
    leaf.entries.erase(leaf.entries.begin() + static_cast<std::ptrdiff_t>(pos));
    if (leaf.entries.empty() && !path.empty()) {
        std::uint32_t left = leaf.left, right = leaf.right;
        linkSibling(left, false, right);
        linkSibling(right, true, left);
        // The page stays orphaned (rule 3); zero it so no stale keys remain.
        Page zero{};
        writePage(off, zero);
        removeFromParent(t, path);
        return true;
    }
    bool lastChanged = pos == leaf.entries.size() && !leaf.entries.empty();
    writeNode(off, t, leaf);
    if (lastChanged)
        updateParents(t, path, lastOf(leaf));
    return true;
}

} // namespace cofferly::tablestore::cdx
