#include "tablestore/cdx/CdxChecks.h"

#include "CdxIndexImpl.h"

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

void CdxIndex::checkNodeRules(const Node& n) {
    COFFERLY_ENGINE_CHECK(entriesInOrder(n),
                          "index rule 4: entries are ordered by key, then record number");
    if (n.isLeaf())
        return;
    // Children this update has written or read are in the cache, decoded:
    // each must end in the entry that names it.
    for (const Entry& e : n.entries) {
        const PageCache::Slot* child = m_cache->find(e.child);
        COFFERLY_ENGINE_CHECK(!child || !child->node || namesLastOf(e, *child->node),
                              "index rule 5: an interior entry equals its child's last entry");
    }
}

} // namespace cofferly::tablestore::cdx
