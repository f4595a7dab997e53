// One CDX tree node. Input byte 0 picks the key length, byte 1 the fill
// byte; the rest is the page. A page that decodes must survive re-encoding.
#include "tablestore/cdx/CdxNode.h"

#include <cstdlib>
#include <cstring>

using namespace cofferly::tablestore::cdx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2)
        return 0;
    int keyLength = 1 + data[0] % 240;
    char fill = (data[1] & 1) ? ' ' : '\0';
    Page page{};
    std::memcpy(page.data(), data + 2, std::min<std::size_t>(size - 2, kPageSize));
    Node node;
    std::string why;
    if (!decodeNode(page, keyLength, fill, node, why))
        return 0;
    Page again;
    bool fits = node.isLeaf() ? encodeLeaf(node, keyLength, fill, again)
                              : encodeInterior(node, keyLength, again);
    if (!fits)
        return 0; // e.g. a foreign page with wider record numbers than the encoder would pick
    Node back;
    if (!decodeNode(again, keyLength, fill, back, why))
        std::abort();
    if (back.entries.size() != node.entries.size())
        std::abort();
    for (std::size_t i = 0; i < back.entries.size(); ++i)
        if (back.entries[i].key != node.entries[i].key ||
            back.entries[i].recNo != node.entries[i].recNo ||
            back.entries[i].child != node.entries[i].child)
            std::abort();
    return 0;
}
