#pragma once
// Byte layouts of the CDX compound index: the 1024-byte index header and
// the 512-byte tree nodes, with their decoders and encoders. Every decoder
// checks every count, offset and length against the page before it uses it
// and answers a reason instead of reading outside the page.
//
// Index header (1024 bytes; the tag directory at offset 0 and every tag):
//
// | offset | size | contents                                                 |
// |-------:|-----:|----------------------------------------------------------|
// |      0 | 4 LE | byte offset of the root node                             |
// |      4 | 4 LE | free-node list head (0 or 0xFFFFFFFF = none); unused     |
// |      8 | 4 BE | change counter (file header only; bumped per update)     |
// |     12 | 2 LE | key length (<= 240; 10 for the directory)                |
// |     14 |    1 | options: 01 unique, 02 NULL prefix, 04 candidate, 08 FOR,|
// |        |      | 20 compact, 40 compound, 80 directory                    |
// |     15 |    1 | signature 0x01                                           |
// |    494 |    8 | collation name, NUL padded; all zero = MACHINE           |
// |    502 | 2 LE | 0 ascending, 1 descending                                |
// |    504 | 2 LE | FOR expression offset in the pool                        |
// |    506 | 2 LE | FOR expression length including its NUL (1 = none)       |
// |    508 | 2 LE | key expression offset in the pool (0)                    |
// |    510 | 2 LE | key expression length including its NUL                  |
// |    512 |  512 | pool: key text NUL FOR text NUL, zeros                   |
//
// Node header (both kinds): 0 attr (2 LE; 1 root, 2 leaf, 4 bulk-built),
// 2 key count (2 LE), 4 left sibling, 8 right sibling (4 LE, 0xFFFFFFFF none).
//
// Interior node: from 12, `count` entries of keyLength + 8 bytes: the full
// key (fill padded), record number (4 BE), child offset (4 BE). Each entry is
// the last (greatest) entry of its child's subtree.
//
// Leaf node: 12 free bytes (2 LE), 14 record mask (4 LE), 18 duplicate mask,
// 19 trailing mask, 20 recBits, 21 dupBits, 22 trailBits, 23 entry bytes.
// From 24 the entry array grows upward: each entry one little-endian integer
// of `entry bytes` holding record number (low bits), duplicate count, then
// trailing count. Key bytes grow downward from 512: each key stores only the
// bytes after its common prefix with the previous key of the node and before
// its trailing fill bytes. Fill is 0x20 for character keys, 0x00 otherwise.
// Encoder: trail = fill bytes at the end of the key; dup = common prefix with
// the previous key capped at keyLength - max(trail, previous trail), 0 for
// the first; dupBits = trailBits = bitLength(keyLength); entry bytes =
// ceil((bitLength(largest record) + 2*dupBits) / 8); unused bytes are zero.

#include "tablestore/io/Bytes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::tablestore::cdx {

inline constexpr std::uint32_t kPageSize = 512;
inline constexpr std::uint32_t kHeaderSize = 1024;
inline constexpr std::uint32_t kNoPage = 0xFFFFFFFF;
inline constexpr int kLeafHeaderSize = 24;
inline constexpr int kLeafSpace = 488; // 512 - 24

inline constexpr std::uint16_t kAttrRoot = 0x01;
inline constexpr std::uint16_t kAttrLeaf = 0x02;

inline constexpr std::uint8_t kOptUnique = 0x01;
inline constexpr std::uint8_t kOptNullable = 0x02;
inline constexpr std::uint8_t kOptCandidate = 0x04;
inline constexpr std::uint8_t kOptFor = 0x08;
inline constexpr std::uint8_t kOptCompact = 0x20;
inline constexpr std::uint8_t kOptCompound = 0x40;
inline constexpr std::uint8_t kOptDirectory = 0x80;

using Page = std::array<std::uint8_t, kPageSize>;

// Key bytes of one entry. Keys up to 24 bytes (most tags: numbers, dates,
// two STR() parts) live inside the entry, so a node's keys lie contiguous in
// memory; longer keys go to the heap.
class Key {
public:
    static constexpr std::size_t kInline = 24;

    Key() noexcept {}
    Key(std::string_view s) { assign(s); }
    Key(const std::string& s) { assign(s); }
    Key(const char* s) { assign(std::string_view(s)); }
    Key(const Key& o) { assign(o.view()); }
    Key(Key&& o) noexcept { steal(o); }
    Key& operator=(const Key& o) {
        if (this != &o)
            assign(o.view());
        return *this;
    }
    Key& operator=(Key&& o) noexcept {
        if (this != &o) {
            release();
            steal(o);
        }
        return *this;
    }
    ~Key() { release(); }

    const char* data() const { return m_cap > kInline ? m_heap : m_inline; }
    std::size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    std::string_view view() const { return {data(), m_size}; }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    const char* begin() const { return data(); }
    const char* end() const { return data() + m_size; }
    char operator[](std::size_t i) const { return data()[i]; }

    void assign(std::string_view s);
    void append(std::string_view s);
    void append(std::size_t n, char c);
    void resize(std::size_t n, char c = '\0');

    friend bool operator==(const Key& a, const Key& b) { return a.view() == b.view(); }
    friend bool operator==(const Key& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const Key& a, const std::string& b) {
        return a.view() == std::string_view(b);
    }
    friend bool operator==(const Key& a, const char* b) { return a.view() == std::string_view(b); }
    friend std::ostream& operator<<(std::ostream& os, const Key& k) { return os << k.view(); }

private:
    char* buffer() { return m_cap > kInline ? m_heap : m_inline; }
    void grow(std::size_t n); // capacity for n bytes, contents kept
    void release() noexcept {
        if (m_cap > kInline)
            delete[] m_heap;
        m_cap = kInline;
        m_size = 0;
    }
    void steal(Key& o) noexcept {
        m_size = o.m_size;
        m_cap = o.m_cap;
        if (o.m_cap > kInline)
            m_heap = o.m_heap;
        else
            std::memcpy(m_inline, o.m_inline, kInline);
        o.m_cap = kInline;
        o.m_size = 0;
    }

    union {
        char m_inline[kInline];
        char* m_heap;
    };
    std::uint32_t m_size = 0;
    std::uint32_t m_cap = kInline;
};

struct Entry {
    Key key; // exactly keyLength bytes
    std::uint32_t recNo = 0;
    std::uint32_t child = 0; // interior nodes only
};

// Order of entries: key bytes (unsigned), then record number.
inline int compareEntry(std::string_view keyA, std::uint32_t recA, std::string_view keyB,
                        std::uint32_t recB) {
    int c = keyA.compare(keyB);
    if (c != 0)
        return c < 0 ? -1 : 1;
    return recA < recB ? -1 : (recA > recB ? 1 : 0);
}

// Compares an entry's key with a (possibly shorter) search key over the
// search key's length: the prefix order that seeks use.
inline int comparePrefix(std::string_view entryKey, std::string_view searchKey) {
    int c = entryKey.substr(0, searchKey.size()).compare(searchKey);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct Node {
    std::uint16_t attr = 0;
    std::uint32_t left = kNoPage;
    std::uint32_t right = kNoPage;
    std::vector<Entry> entries;

    bool isLeaf() const { return (attr & kAttrLeaf) != 0; }
    bool isRoot() const { return (attr & kAttrRoot) != 0; }
};

// Decodes a node. On a malformed page returns false with the reason in
// `error`; never reads outside the page.
bool decodeNode(const Page& page, int keyLength, char fill, Node& out, std::string& error);

// Bytes a leaf of these entries needs in its 488-byte area, with the entry
// width the encoder would choose.
int leafBytesNeeded(const std::vector<Entry>& entries, int keyLength, char fill);
// Entry width (bytes) for a leaf whose largest record number is `maxRec`
// (0 keys: the empty-leaf layout).
int leafEntryBytes(int keyLength, std::uint32_t maxRec, bool empty);

// Encodes a leaf; false when the entries do not fit.
bool encodeLeaf(const Node& node, int keyLength, char fill, Page& page);
// `page` holds the encoding of a leaf; `node` is that leaf with one entry
// inserted at `pos`. Patches the page to the encoding of `node` (the bytes
// encodeLeaf would write, moving only the entries after `pos`) and answers
// true; false, the page unusable, when the entries no longer fit or the
// page's entry layout is not the one encodeLeaf would choose now. `full`
// (when given) then tells the first case with the layout unchanged: the
// entry does not fit the page as it is packed, so for a page this encoder
// wrote the whole encode has no room either and the leaf must split (a
// page packed otherwise, by another program, may split where a whole
// encode would have fitted: a sound tree all the same).
bool insertIntoLeaf(Page& page, const Node& node, std::size_t pos, int keyLength, char fill,
                    bool* full = nullptr);
// Encodes an interior node; false when the entries do not fit.
bool encodeInterior(const Node& node, int keyLength, Page& page);
int interiorCapacity(int keyLength);

// Packs entries into a leaf one at a time (bulk build): tryAdd() answers
// false when the entry would no longer fit the encoder's layout.
class LeafSizer {
public:
    LeafSizer(int keyLength, char fill) : m_keyLength(keyLength), m_fill(fill) {}
    bool tryAdd(const Entry& e);
    void reset();
    int count() const { return m_count; }

private:
    int m_keyLength;
    char m_fill;
    int m_count = 0;
    int m_keyBytes = 0;
    int m_prevTrail = 0;
    std::uint32_t m_maxRec = 0;
    std::string m_prev;
};

struct IndexHeader {
    std::uint32_t root = 0;
    std::uint32_t freeList = 0;
    std::uint32_t changeCounter = 0; // as read, big-endian
    int keyLength = 0;
    std::uint8_t options = 0;
    bool descending = false;
    std::string collation; // "" = MACHINE
    std::string keyExpr;
    std::string forExpr;
};

bool decodeHeader(const std::uint8_t* bytes, IndexHeader& out, std::string& error);
void encodeHeader(const IndexHeader& h, std::uint8_t* bytes); // writes 1024 bytes

} // namespace cofferly::tablestore::cdx
