// Cursor over one tag. It keeps a copy of its current leaf; when the index
// changed since (an update of ours or another program's, seen by refresh())
// it finds its place again from its key and record number.
#include "CdxIndexImpl.h"

#include <algorithm>

namespace cofferly::tablestore::cdx {

// Shares ownership of the leaf, so CdxIndex::editNode copies the node before changing it and this
// cursor keeps reading its own. A pos equal to the entry count, as with an empty leaf, leaves the
// cursor invalid. The recorded generation lets resync() tell later that the index changed.
void CdxCursor::standOn(std::shared_ptr<const Node> leaf, std::uint32_t offset, std::size_t pos) {
    m_node = std::move(leaf);
    m_leaf = offset;
    m_pos = pos;
    m_valid = m_pos < m_node->entries.size();
    m_generation = m_index->m_generation;
}

// Must run before standOn, while m_node is still the leaf being left. Empty leaves passed on the
// way do not replace m_node, so the order test spans them. Leaving ("B", 7), a forward hop may
// reach ("B", 8), but meeting ("B", 7) again is reported, since entries must strictly rise.
void CdxCursor::hop(bool forward, const Node& to, std::uint32_t toOffset) {
    CdxIndex& ix = *m_index;
    const CdxIndex::Tag& t = *ix.m_tags[static_cast<std::size_t>(m_tag)];
    // The count carries over from call to call in one direction, so a ring of leaves is caught
    // even when each step makes a single hop; turning round starts it anew.
    if (forward != m_hopForward) {
        m_hopForward = forward;
        m_hops = 0;
    }
    if (++m_hops > ix.pageLimit())
        ix.corrupt("tag " + t.info.def.name + ": sibling chain does not end");
    if (m_node && !m_node->entries.empty() && !to.entries.empty()) {
        const Entry& a = forward ? m_node->entries.back() : to.entries.back();
        const Entry& b = forward ? to.entries.front() : m_node->entries.front();
        if (compareEntry(a.key, a.recNo, b.key, b.recNo) >= 0)
            ix.corrupt("tag " + t.info.def.name + ": sibling link from node " +
                       std::to_string(m_leaf) + " to node " + std::to_string(toOffset) +
                       " goes against the key order");
    }
}

// Stands on the first entry not below the target: with records 3, 5 and 9 under one key, a search
// for record 6 lands on 9. With prefix set, rec plays no part in the leaf comparison. Returns
// false, with the cursor invalid, when every entry is lower.
bool CdxCursor::physLowerBound(std::string_view key, std::uint32_t rec, bool prefix) {
    CdxIndex& ix = *m_index;
    const CdxIndex::Tag& t = *ix.m_tags.at(static_cast<std::size_t>(m_tag));
    CdxIndex::NodePtr leaf;
    std::uint32_t off = ix.descend(t, key, rec, prefix, nullptr, leaf);
    m_hops = 0;
    const std::uint64_t limit = ix.pageLimit();
    for (std::uint64_t hops = 0; hops <= limit; ++hops) {
        auto it =
            std::partition_point(leaf->entries.begin(), leaf->entries.end(), [&](const Entry& e) {
                return prefix ? comparePrefix(e.key, key) < 0
                              : compareEntry(e.key, e.recNo, key, rec) < 0;
            });
        // A leaf whose entries are all lower passes the search to its right sibling; the last leaf
        // is accepted as it is, with pos one past its end.
        if (it != leaf->entries.end() || leaf->right == kNoPage) {
            auto pos = static_cast<std::size_t>(it - leaf->entries.begin());
            standOn(std::move(leaf), off, pos);
            return m_valid;
        }
        off = leaf->right;
        leaf = ix.node(off, t);
    }
    ix.corrupt("tag " + t.info.def.name + ": sibling chain does not end");
}

// Stands on the physically first (fromEnd false) or last entry of the tag:
// down the outermost children, then along the siblings past empty leaves.
bool CdxCursor::physEnd(bool fromEnd) {
    CdxIndex& ix = *m_index;
    const CdxIndex::Tag& t = *ix.m_tags.at(static_cast<std::size_t>(m_tag));
    ix.requireTree(t);
    m_hops = 0;
    std::uint32_t off = t.header.root;
    CdxIndex::NodePtr n;
    for (int depth = 0;; ++depth) {
        // Depths 0 to 32 pass; a child pointer that leads back up the tree ends here instead of
        // looping.
        if (depth > 32)
            ix.corrupt("tag " + t.info.def.name + ": tree too deep");
        n = ix.node(off, t);
        if (n->isLeaf())
            break;
        if (n->entries.empty())
            ix.corrupt("tag " + t.info.def.name + ": empty interior node");
        off = fromEnd ? n->entries.back().child : n->entries.front().child;
    }
    for (std::uint64_t hops = 0; n->entries.empty() && (fromEnd ? n->left : n->right) != kNoPage;
         ++hops) {
        if (hops > ix.pageLimit())
            ix.corrupt("tag " + t.info.def.name + ": sibling chain does not end");
        off = fromEnd ? n->left : n->right;
        n = ix.node(off, t);
    }
    // Worked out before the move empties n. An empty leaf gets 0, because size() - 1 would wrap,
    // and standOn then marks the cursor invalid.
    const std::size_t pos = fromEnd && !n->entries.empty() ? n->entries.size() - 1 : 0;
    standOn(std::move(n), off, pos);
    return m_valid;
}

bool CdxCursor::physFirst() {
    return physEnd(false);
}

bool CdxCursor::physLast() {
    return physEnd(true);
}

// Brings the cursor up to date after the index changed. Returns true when
// it still stands exactly on its entry; false when that entry is gone and
// the cursor now stands on the one after it (or nowhere).
bool CdxCursor::resync() {
    if (m_generation == m_index->m_generation)
        return true;
    // Copied first, because physLowerBound replaces m_node and the old key is still needed for the
    // comparison afterwards.
    std::string key(keyView());
    std::uint32_t rec = recNo();
    physLowerBound(key, rec, false);
    return m_valid && keyView() == key && recNo() == rec;
}

bool CdxCursor::physNext() {
    if (!m_valid)
        return false;
    // When the entry is gone, resync() already stands on its successor: with 5 removed from 3, 5,
    // 9 that is 9, and a further step would skip it.
    if (!resync())
        return m_valid;
    if (m_pos + 1 < m_node->entries.size()) {
        ++m_pos;
        return true;
    }
    CdxIndex& ix = *m_index;
    const CdxIndex::Tag& t = *ix.m_tags.at(static_cast<std::size_t>(m_tag));
    std::uint32_t off = m_node->right;
    for (std::uint64_t hops = 0; off != kNoPage; ++hops) {
        if (hops > ix.pageLimit())
            ix.corrupt("tag " + t.info.def.name + ": sibling chain does not end");
        CdxIndex::NodePtr n = ix.node(off, t);
        hop(true, *n, off);
        if (!n->entries.empty()) {
            standOn(std::move(n), off, 0);
            return true;
        }
        off = n->right;
    }
    // The leaf is kept, but physNext and physPrev both refuse an invalid cursor, so coming back
    // takes a new positioning call.
    m_valid = false;
    return false;
}

bool CdxCursor::physPrev() {
    if (!m_valid)
        return false;
    resync(); // on a vanished entry we stand on its successor; one step back is right
    // The vanished entry had no successor, so the one before it is now the last of the tag.
    if (!m_valid)
        return physLast();
    if (m_pos > 0) {
        --m_pos;
        return true;
    }
    CdxIndex& ix = *m_index;
    const CdxIndex::Tag& t = *ix.m_tags.at(static_cast<std::size_t>(m_tag));
    std::uint32_t off = m_node->left;
    for (std::uint64_t hops = 0; off != kNoPage; ++hops) {
        if (hops > ix.pageLimit())
            ix.corrupt("tag " + t.info.def.name + ": sibling chain does not end");
        CdxIndex::NodePtr n = ix.node(off, t);
        hop(false, *n, off);
        if (!n->entries.empty()) {
            std::size_t pos = n->entries.size() - 1;
            standOn(std::move(n), off, pos);
            return true;
        }
        off = n->left;
    }
    m_valid = false;
    return false;
}

// Steps without reading a node from the file. False means the cursor has not moved and the step is
// still to be made; true means it was made, with m_valid false if it ran off the end.
bool CdxCursor::stepCached(bool forward) {
    CdxIndex& ix = *m_index;
    if (!m_valid || m_generation != ix.m_generation || !ix.unchangedOnDisk())
        return false;
    const CdxIndex::Tag& t = *ix.m_tags[static_cast<std::size_t>(m_tag)];
    // Forward on an ascending tag and backward on a descending one both go right; the other two
    // pairings go left.
    if (forward != t.info.def.descending) { // physically ascending
        if (m_pos + 1 < m_node->entries.size()) {
            ++m_pos;
            return true;
        }
        const std::uint32_t off = m_node->right;
        if (off == kNoPage) {
            m_valid = false;
            return true;
        }
        // An empty sibling is declined like an uncached one; physNext is able to walk on past it.
        CdxIndex::NodePtr n = ix.cachedNode(off, t);
        if (!n || n->entries.empty())
            return false;
        hop(true, *n, off);
        standOn(std::move(n), off, 0);
        return true;
    }
    if (m_pos > 0) {
        --m_pos;
        return true;
    }
    const std::uint32_t off = m_node->left;
    if (off == kNoPage) {
        m_valid = false;
        return true;
    }
    CdxIndex::NodePtr n = ix.cachedNode(off, t);
    if (!n || n->entries.empty())
        return false;
    hop(false, *n, off);
    const std::size_t pos = n->entries.size() - 1;
    standOn(std::move(n), off, pos);
    return true;
}

bool CdxCursor::first() {
    // Comes before the tag is looked up: refresh() may run load(), which rebuilds m_tags and would
    // leave an earlier Tag reference dangling.
    m_index->refresh();
    return m_index->m_tags[static_cast<std::size_t>(m_tag)]->info.def.descending ? physLast()
                                                                                 : physFirst();
}

bool CdxCursor::last() {
    m_index->refresh();
    return m_index->m_tags[static_cast<std::size_t>(m_tag)]->info.def.descending ? physFirst()
                                                                                 : physLast();
}

// Unlike first(), last() and the seeks, a step does not call refresh(); it notices a change once
// another call has raised m_generation.
bool CdxCursor::next() {
    return m_index->m_tags[static_cast<std::size_t>(m_tag)]->info.def.descending ? physPrev()
                                                                                 : physNext();
}

bool CdxCursor::prev() {
    return m_index->m_tags[static_cast<std::size_t>(m_tag)]->info.def.descending ? physNext()
                                                                                 : physPrev();
}

// On a miss the cursor stands on the next entry in the tag's own direction, or is invalid if there
// is none. With keys "AB" and "AD", seeking "AC" stops on "AD" in an ascending tag and on "AB" in
// a descending one.
bool CdxCursor::seek(std::string_view key) {
    m_index->refresh();
    const auto& t = *m_index->m_tags.at(static_cast<std::size_t>(m_tag));
    if (!t.info.collation.empty())
        throw Failure(err::kIndexProblem, "Tag " + t.info.def.name + " uses collation " +
                                              t.info.collation + "; only MACHINE can be searched");
    std::string k(key);
    if (!t.info.def.descending) {
        physLowerBound(k, 0, true);
        return m_valid && comparePrefix(keyView(), k) == 0;
    }
    // Descending: the last entry (ascending) whose prefix is not above the key.
    if (physUpperPrefix(k))
        physPrev();
    else
        physLast();
    return m_valid && comparePrefix(keyView(), k) == 0;
}

bool CdxCursor::physUpperPrefix(const std::string& key) {
    // First entry whose prefix is above `key`: lower bound of the key's
    // successor over its own length.
    std::string succ = key;
    // No byte value follows 0xFF, so trailing ones are dropped and the byte before them is raised:
    // 41 FF becomes 42, and an entry 41 FF 30 still compares below it.
    while (!succ.empty() && static_cast<unsigned char>(succ.back()) == 0xFF)
        succ.pop_back();
    // A key of nothing but 0xFF bytes has no successor, as no prefix can exceed it; the false
    // result sends seek() to physLast().
    if (succ.empty()) {
        m_valid = false;
        return false;
    }
    succ.back() = static_cast<char>(static_cast<unsigned char>(succ.back()) + 1);
    return physLowerBound(succ, 0, true);
}

bool CdxCursor::seekEntry(std::string_view key, std::uint32_t recNo) {
    m_index->refresh();
    // Already there (a walk that names its position at every step).
    if (m_valid && m_generation == m_index->m_generation && this->recNo() == recNo &&
        keyView() == key)
        return true;
    const auto& t = *m_index->m_tags.at(static_cast<std::size_t>(m_tag));
    std::string k(key);
    bool positioned = physLowerBound(k, recNo, false);
    bool hit = positioned && keyView() == k && this->recNo() == recNo;
    if (hit || !t.info.def.descending)
        return hit;
    // A descending tag continues downwards: for record 6 among 3, 5, 9 of one key the lower bound
    // is 9, and one step back gives 5. With no lower bound, every entry is below the target and
    // the last one comes next.
    if (positioned)
        physPrev();
    else
        physLast();
    return false;
}

} // namespace cofferly::tablestore::cdx
