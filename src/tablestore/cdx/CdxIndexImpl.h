#pragma once
// Private parts of CdxIndex shared by its implementation files.
#include "CdxIndex.h"

#include <unordered_map>

namespace cofferly::tablestore::cdx {

struct CdxIndex::Tag {
    TagInfo info;
    std::uint32_t headerOffset = 0;
    IndexHeader header;
    char fill = ' '; // trailing fill of compressed keys: 0x20 character, 0x00 other kinds
    std::unique_ptr<KeyExpression> keyExpr;
    std::unique_ptr<KeyExpression> forExpr;
};

// A page read since the last refresh (rule 1), with its decoded node.
struct CdxIndex::CacheSlot {
    Page page;
    std::shared_ptr<const Node> node; // decoded with keyLength/fill below
    int keyLength = 0;
    char fill = 0;
};

struct CdxIndex::PageCache {
    using Slot = CacheSlot;
    std::unordered_map<std::uint32_t, Slot> slots;

    Slot* find(std::uint32_t offset) {
        auto it = slots.find(offset);
        return it == slots.end() ? nullptr : &it->second;
    }
    Slot& put(std::uint32_t offset, const Page& p) {
        Slot& s = slots[offset];
        s.page = p;
        s.node.reset();
        return s;
    }
    void clear() { slots.clear(); }
};

} // namespace cofferly::tablestore::cdx
