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

// Raw pages read since the last refresh (rule 1).
struct CdxIndex::PageCache {
    std::unordered_map<std::uint32_t, Page> pages;

    const Page* find(std::uint32_t offset) const {
        auto it = pages.find(offset);
        return it == pages.end() ? nullptr : &it->second;
    }
    const Page& put(std::uint32_t offset, const Page& p) { return pages[offset] = p; }
    void clear() { pages.clear(); }
};

} // namespace cofferly::tablestore::cdx
