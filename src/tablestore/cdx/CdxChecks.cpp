#include "tablestore/cdx/CdxChecks.h"

#include "CdxIndexImpl.h"

#include <algorithm>
#include <optional>

namespace cofferly::tablestore::cdx {

bool entriesInOrder(const Node& n) {
    for (std::size_t i = 1; i < n.entries.size(); ++i) {
        const Entry& a = n.entries[i - 1];
        const Entry& b = n.entries[i];
        if (compareEntry(a.key.view(), a.recNo, b.key.view(), b.recNo) >= 0)
            return false;
    }
    return true;
}

bool namesLastOf(const Entry& interior, const Node& child) {
    return !child.entries.empty() && child.entries.back().key.view() == interior.key.view() &&
           child.entries.back().recNo == interior.recNo;
}

void CdxIndex::checkNodeRules(std::uint32_t offset, const Tag& t, const Node& n) {
    // A node as the file holds it before this write (no node: a page new
    // to this update). A rule the stored nodes broke already is damage from
    // elsewhere, which verify reports and reindex repairs: the update that
    // carries it on is not at fault.
    const auto stored = [&](std::uint32_t at) {
        std::optional<Node> out;
        Page p;
        std::string why;
        if (m_file.readAt(at, p.data(), kPageSize) == kPageSize &&
            decodeNode(p, t.info.keyLength, t.fill, out.emplace(), why))
            return out;
        return std::optional<Node>();
    };
    if (!entriesInOrder(n)) {
        const auto before = stored(offset);
        COFFERLY_ENGINE_CHECK(before && !entriesInOrder(*before),
                              "index rule 4: entries are ordered by key, then record number");
    }
    if (n.isLeaf())
        return;
    // Children this update has written or read are in the cache, decoded:
    // each must end in the entry that names it, unless the file held that
    // very entry beside a child, untouched by this update, that did not end
    // in it.
    std::optional<Node> before;
    for (const Entry& e : n.entries) {
        const PageCache::Slot* child = m_cache->find(e.child);
        if (!child || !child->node || namesLastOf(e, *child->node))
            continue;
        if (!before)
            before = stored(offset);
        const bool keptAsStored =
            before &&
            std::any_of(before->entries.begin(), before->entries.end(), [&](const Entry& b) {
                return b.child == e.child && b.recNo == e.recNo && b.key.view() == e.key.view();
            });
        const auto storedChild =
            keptAsStored && !m_rules.writtenThisUpdate(e.child) ? stored(e.child) : std::nullopt;
        COFFERLY_ENGINE_CHECK(storedChild && !namesLastOf(e, *storedChild),
                              "index rule 5: an interior entry equals its child's last entry");
    }
}

} // namespace cofferly::tablestore::cdx
