#pragma once
// Private parts of CdxIndex shared by its implementation files.
#include "CdxIndex.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace cofferly::tablestore::cdx {

struct CdxIndex::Tag {
    TagInfo info;
    std::uint32_t headerOffset = 0;
    IndexHeader header;
    char fill = ' '; // trailing fill of compressed keys: 0x20 character, 0x00 other kinds
    std::unique_ptr<KeyExpression> keyExpr;
    std::unique_ptr<KeyExpression> forExpr;
    // Why the tag's header cannot be trusted (root or key length out of
    // range): its tree is not read; reindex builds it anew from the
    // expressions. Empty for a sound header.
    std::string damage;
};

// A page read since the last refresh (rule 1), with its decoded node.
struct CdxIndex::CacheSlot {
    Page page;
    std::shared_ptr<const Node> node; // decoded with keyLength/fill below
    int keyLength = 0;
    char fill = 0;
};

// Indexed by page number (offset / 512): files stay below 2 GiB, so the
// table of slots is at most a few megabytes even for a full file.
struct CdxIndex::PageCache {
    using Slot = CacheSlot;
    std::vector<std::unique_ptr<Slot>> slots;

    Slot* find(std::uint32_t offset) {
        std::size_t i = offset / kPageSize;
        return i < slots.size() ? slots[i].get() : nullptr;
    }
    Slot& put(std::uint32_t offset, const Page& p) {
        std::size_t i = offset / kPageSize;
        if (i >= slots.size())
            slots.resize(std::max(i + 1, slots.size() * 2));
        if (!slots[i])
            slots[i] = std::make_unique<Slot>();
        Slot& s = *slots[i];
        s.page = p;
        s.node.reset();
        return s;
    }
    void clear() { slots.clear(); }
};

} // namespace cofferly::tablestore::cdx
