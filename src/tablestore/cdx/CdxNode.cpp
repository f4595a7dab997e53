// Node and header codecs of the CDX index (layouts in CdxNode.h).
#include "CdxNode.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace cofferly::tablestore::cdx {

// Turns index nodes and tag headers into page bytes and back, on top of a key buffer that starts
// inline and moves to the heap. A leaf page has bit-packed entries growing up from its header and
// key bytes packed down from its end, each key stripped of the prefix it shares with its
// predecessor and of its trailing fill. The full encoder, the in-place insert and the size
// estimators take these counts from the same helpers, so their sums must stay in step; the decoder
// reverses them. Interior pages keep whole keys. Keys given to the encoders must be keyLength
// bytes long.
void Key::grow(std::size_t n) {
    if (n <= m_cap)
        return;
    // Doubling keeps a run of short appends from allocating each time; a single large request gets
    // exactly what it asks for.
    std::size_t cap = std::max<std::size_t>(n, 2 * static_cast<std::size_t>(m_cap));
    char* fresh = new char[cap];
    std::memcpy(fresh, data(), m_size);
    // A capacity above kInline is the mark that the key owns a heap block. The block goes after
    // its bytes are copied and before m_heap is overwritten.
    if (m_cap > kInline)
        delete[] m_heap;
    m_heap = fresh;
    m_cap = static_cast<std::uint32_t>(cap);
}

void Key::assign(std::string_view s) {
    if (s.size() > m_cap) {
        // `s` may point into this key's own buffer: copy before freeing it.
        char* fresh = new char[s.size()];
        std::memcpy(fresh, s.data(), s.size());
        if (m_cap > kInline)
            delete[] m_heap;
        m_heap = fresh;
        m_cap = static_cast<std::uint32_t>(s.size());
    } else {
        // memmove, since `s` may be a piece of this same buffer, as when a key is cut down to its
        // own prefix.
        std::memmove(buffer(), s.data(), s.size());
    }
    m_size = static_cast<std::uint32_t>(s.size());
}

// Unlike assign, this needs `s` to lie outside the key's own buffer: grow may free that buffer
// before the bytes are copied.
void Key::append(std::string_view s) {
    grow(m_size + s.size());
    std::memcpy(buffer() + m_size, s.data(), s.size());
    m_size += static_cast<std::uint32_t>(s.size());
}

void Key::append(std::size_t n, char c) {
    grow(m_size + n);
    std::memset(buffer() + m_size, c, n);
    m_size += static_cast<std::uint32_t>(n);
}

// Shrinking just lowers the size and keeps the buffer, so a later regrowth within the capacity
// does not allocate.
void Key::resize(std::size_t n, char c) {
    if (n > m_size)
        append(n - m_size, c);
    else
        m_size = static_cast<std::uint32_t>(n);
}

namespace {

// Number of bits needed to hold `v`: 0 gives 0, 10 gives 4, 240 gives 8.
int bitLength(std::uint64_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Counts fill characters back from the end. "AB   " with a blank fill gives 3, and a key of
// nothing but fill gives its whole length.
int trailingFill(std::string_view key, char fill) {
    const char* b = key.data();
    const char* e = b + key.size();
    const char* p = e;
    while (p != b && p[-1] == fill)
        --p;
    return static_cast<int>(e - p);
}

// Duplicate count of `key` after `prev` under the encoder's rule.
int dupCount(std::string_view prev, int prevTrail, std::string_view key, int trail, int keyLength) {
    // Fill at the end of either key is kept out of the shared prefix, so dup + trail never exceeds
    // keyLength, which decodeNode insists on. With length 5, "AB   " then "ABC  " has trails 3 and
    // 2: the limit is 5 - 3 = 2, dup is 2, and the single byte "C" is left to store.
    int limit = keyLength - std::max(trail, prevTrail);
    if (limit <= 0)
        return 0;
    auto lim = static_cast<std::size_t>(limit);
    if (std::memcmp(key.data(), prev.data(), lim) == 0)
        return limit; // equal keys, the common case in tags with few distinct values
    auto m = std::mismatch(key.data(), key.data() + lim, prev.data());
    return static_cast<int>(m.first - key.data());
}

} // namespace

// Whole bytes for one packed entry: a record number plus two counts, each wide enough for
// keyLength. For length 10 and a highest record of 1000 that is 10 + 2 * 4 = 18 bits, so 3 bytes;
// the 6 spare bits go to the record number field. An empty leaf has no record to measure and takes
// a fixed width by key length.
int leafEntryBytes(int keyLength, std::uint32_t maxRec, bool empty) {
    int bits = bitLength(static_cast<std::uint64_t>(keyLength));
    if (empty)
        return bits > 12 ? 5 : (bits > 8 ? 4 : 3);
    int need = bitLength(maxRec) + 2 * bits;
    return (need + 7) / 8;
}

// Sums what encodeLeaf would write for these entries without building a page. The leaf header is
// not in the result, so compare it with the space after the header.
int leafBytesNeeded(const std::vector<Entry>& entries, int keyLength, char fill) {
    std::uint32_t maxRec = 0;
    int keyBytes = 0;
    int prevTrail = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string_view k = entries[i].key;
        maxRec = std::max(maxRec, entries[i].recNo);
        int trail = trailingFill(k, fill);
        int dup = i == 0 ? 0 : dupCount(entries[i - 1].key, prevTrail, k, trail, keyLength);
        keyBytes += keyLength - dup - trail;
        prevTrail = trail;
    }
    int eb = leafEntryBytes(keyLength, maxRec, entries.empty());
    return keyBytes + eb * static_cast<int>(entries.size());
}

// Clears the page before any check, so after a false return its old content is gone and it may
// hold a partly built leaf.
bool encodeLeaf(const Node& node, int keyLength, char fill, Page& page) {
    page.fill(0);
    const auto& es = node.entries;
    std::uint32_t maxRec = 0;
    for (const Entry& e : es)
        maxRec = std::max(maxRec, e.recNo);
    int bits = bitLength(static_cast<std::uint64_t>(keyLength));
    int eb = leafEntryBytes(keyLength, maxRec, es.empty());
    int recBits = 8 * eb - 2 * bits;
    // The record mask in the page header is a 32-bit field, so a wider record field cannot be
    // described there and is refused, even though the number itself would fit.
    if (eb > 8 || recBits > 32 || recBits < bitLength(maxRec))
        return false;
    int pos = static_cast<int>(kPageSize);
    int prevTrail = 0;
    for (std::size_t i = 0; i < es.size(); ++i) {
        std::string_view k = es[i].key;
        int trail = trailingFill(k, fill);
        // The first entry shares nothing, which lets a leaf be decoded without its left neighbour.
        // Entries must already be in their final order, since each dup depends on the key just
        // before.
        int dup = i == 0 ? 0 : dupCount(es[i - 1].key, prevTrail, k, trail, keyLength);
        int n = keyLength - dup - trail;
        int entryEnd = kLeafHeaderSize + static_cast<int>(i + 1) * eb;
        // Entries and keys grow towards each other; the leaf is full when this key would reach
        // below the end of its own entry.
        if (pos - n < entryEnd)
            return false;
        pos -= n;
        std::memcpy(page.data() + pos, k.data() + dup, static_cast<std::size_t>(n));
        // Record number in the low bits, then dup, then trail, stored low byte first. With 16
        // record bits and 4-bit counts, record 5 with dup 2 and trail 3 is 0x320005, written as 05
        // 00 32.
        std::uint64_t e = std::uint64_t(es[i].recNo) | (std::uint64_t(dup) << recBits) |
                          (std::uint64_t(trail) << (recBits + bits));
        for (int b = 0; b < eb; ++b)
            page[static_cast<std::size_t>(entryEnd - eb + b)] =
                static_cast<std::uint8_t>(e >> (8 * b));
        prevTrail = trail;
    }
    int freeBytes = pos - (kLeafHeaderSize + static_cast<int>(es.size()) * eb);
    bytes::putLe16(page.data(), node.attr);
    bytes::putLe16(page.data() + 2, static_cast<std::uint32_t>(es.size()));
    bytes::putLe32(page.data() + 4, node.left);
    bytes::putLe32(page.data() + 8, node.right);
    bytes::putLe16(page.data() + 12, static_cast<std::uint32_t>(freeBytes));
    // Shifting a 32-bit value by 32 is undefined, so the full mask is spelled out.
    bytes::putLe32(page.data() + 14, recBits >= 32 ? 0xFFFFFFFFu : ((1u << recBits) - 1));
    page[18] = static_cast<std::uint8_t>((1u << bits) - 1);
    page[19] = static_cast<std::uint8_t>((1u << bits) - 1);
    page[20] = static_cast<std::uint8_t>(recBits);
    page[21] = static_cast<std::uint8_t>(bits);
    page[22] = static_cast<std::uint8_t>(bits);
    page[23] = static_cast<std::uint8_t>(eb);
    return true;
}

// Patches one new entry into an already encoded leaf. `node` holds the entry at `pos` already,
// while `page` is still the image from before the insert. The checks all come before the first
// write, so a false return leaves the page as it was. The attributes and sibling links are neither
// compared nor written, so they must already agree with `node`. `full` is set just when the leaf
// has no room; false without it means the caller has to encode the whole leaf.
bool insertIntoLeaf(Page& page, const Node& node, std::size_t pos, int keyLength, char fill,
                    bool* full) {
    if (full)
        *full = false;
    const auto& es = node.entries;
    const std::size_t count = es.size(); // after the insert
    std::uint8_t* p = page.data();
    if (count < 2 || pos >= count || bytes::le16(p + 2) != count - 1)
        return false;
    std::uint32_t maxRec = 0;
    for (const Entry& e : es)
        maxRec = std::max(maxRec, e.recNo);
    const int bits = bitLength(static_cast<std::uint64_t>(keyLength));
    // The new record number can widen every entry, and then no patch is possible. At key length
    // 10, record 65535 needs 16 + 8 = 24 bits, 3 bytes; record 65536 needs 25 bits, 4 bytes, which
    // no longer matches the width in the page.
    const int eb = leafEntryBytes(keyLength, maxRec, false);
    const int recBits = 8 * eb - 2 * bits;
    // The masks too: the decoder reads the counts through them.
    if (eb > 8 || recBits > 32 || recBits < bitLength(maxRec) || p[23] != eb || p[20] != recBits ||
        p[21] != bits || p[22] != bits || p[18] != (1u << bits) - 1 || p[19] != (1u << bits) - 1 ||
        bytes::le32(p + 14) != (recBits >= 32 ? 0xFFFFFFFFu : (1u << recBits) - 1))
        return false;
    // Cuts off the bytes of the following entries that an 8-byte load brings along. The width of 8
    // is set apart because a shift by 64 is undefined.
    const std::uint64_t entryMask =
        eb == 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * eb)) - 1;
    auto readEntry = [&](std::size_t i) {
        const std::size_t at = kLeafHeaderSize + i * static_cast<std::size_t>(eb);
        std::uint64_t e = 0;
        if (at + 8 <= kPageSize) // one load where the page has room for it
            return bytes::le64(p + at) & entryMask;
        for (int b = 0; b < eb; ++b)
            e |= std::uint64_t(p[at + static_cast<std::size_t>(b)]) << (8 * b);
        return e;
    };
    const std::uint64_t fieldMask = (std::uint64_t(1) << bits) - 1;
    auto stored = [&](std::uint64_t e, std::size_t i) { // key bytes entry i keeps
        // The dup count of the first entry is ignored here just as decodeNode ignores it, so both
        // find the same key positions.
        const int dup = i == 0 ? 0 : static_cast<int>((e >> recBits) & fieldMask);
        const int trail = static_cast<int>((e >> (recBits + bits)) & fieldMask);
        return keyLength - dup - trail;
    };
    auto dupAndTrail = [&](std::size_t i, int& dup, int& trail) {
        trail = trailingFill(es[i].key, fill);
        dup = i == 0 ? 0
                     : dupCount(es[i - 1].key, trailingFill(es[i - 1].key, fill), es[i].key, trail,
                                keyLength);
    };
    // A key's dup count depends on its direct predecessor alone, so an insert changes the stored
    // form of two entries at most: the new one and the one now following it.
    int newDup, newTrail, nextDup = 0, nextTrail = 0;
    dupAndTrail(pos, newDup, newTrail);
    const int newBytes = keyLength - newDup - newTrail;
    int nextBytes = 0;
    if (pos + 1 < count) {
        dupAndTrail(pos + 1, nextDup, nextTrail);
        nextBytes = keyLength - nextDup - nextTrail;
    }
    const std::size_t oldCount = count - 1;
    // Read from the page, because `node` no longer shows which key the following entry was
    // compressed against.
    const int oldNext = pos < oldCount ? stored(readEntry(pos), pos) : 0;
    // Inserting "ABD  " between "ABC  " and "ABE  " at length 5 stores "D" and again "E", where
    // "E" alone was kept before: 1 + 1 - 1 = 1 more key byte, besides the new entry slot.
    const int delta = newBytes + nextBytes - oldNext; // key area growth
    // The free bytes as the header says them (proved below before any
    // patch): too few for the entry, and the whole encode has no room
    // either, since the patch writes exactly the bytes it would.
    if (static_cast<int>(bytes::le16(p + 12)) < delta + eb) {
        if (full)
            *full = true;
        return false;
    }

    // Old layout: key bytes of entries before `pos` end at `boundary`; the
    // entry now at pos + 1 (old pos) kept `oldNext` bytes; the rest below.
    int boundary = static_cast<int>(kPageSize);
    for (std::size_t i = 0; i < pos; ++i)
        boundary -= stored(readEntry(i), i);
    int low = boundary; // lowest key byte of the old page
    for (std::size_t i = pos; i < oldCount; ++i)
        low -= stored(readEntry(i), i);
    // Keys packed from the page's end, the free bytes between them and the
    // entries as the header says: anything else is a layout this patch
    // cannot prove it keeps, and the caller encodes the whole leaf.
    if (low < kLeafHeaderSize + static_cast<int>(oldCount) * eb ||
        bytes::le16(p + 12) != low - (kLeafHeaderSize + static_cast<int>(oldCount) * eb))
        return false;

    const int newLow = low - delta;
    if (newLow < kLeafHeaderSize + static_cast<int>(count) * eb)
        return false;

    // Keys of the entries after pos + 1 move down by `delta`.
    const int restTop = boundary - oldNext;
    // This comes before the new key bytes are copied, since they may land where the keys being
    // moved still lie. Source and target can overlap, hence memmove.
    std::memmove(p + newLow, p + low, static_cast<std::size_t>(restTop - low));
    int at = boundary - newBytes;
    std::memcpy(p + at, es[pos].key.data() + newDup, static_cast<std::size_t>(newBytes));
    if (pos + 1 < count) {
        at -= nextBytes;
        // The following key is written afresh from `node`, since its shared prefix may have
        // changed with its new predecessor.
        std::memcpy(p + at, es[pos + 1].key.data() + nextDup, static_cast<std::size_t>(nextBytes));
    }
    // Entries from pos move up by one slot.
    std::uint8_t* entries = p + kLeafHeaderSize;
    std::memmove(entries + (pos + 1) * static_cast<std::size_t>(eb),
                 entries + pos * static_cast<std::size_t>(eb),
                 (oldCount - pos) * static_cast<std::size_t>(eb));
    auto writeEntry = [&](std::size_t i, int dup, int trail) {
        const std::uint64_t e = std::uint64_t(es[i].recNo) | (std::uint64_t(dup) << recBits) |
                                (std::uint64_t(trail) << (recBits + bits));
        for (int b = 0; b < eb; ++b)
            entries[i * static_cast<std::size_t>(eb) + static_cast<std::size_t>(b)] =
                static_cast<std::uint8_t>(e >> (8 * b));
    };
    // The shifted slot at pos + 1 still has its old counts, so it is rewritten along with the new
    // one.
    writeEntry(pos, newDup, newTrail);
    if (pos + 1 < count)
        writeEntry(pos + 1, nextDup, nextTrail);
    // The bytes between the entries and the keys stay zero, as encodeLeaf leaves them.
    const int freeBytes = newLow - (kLeafHeaderSize + static_cast<int>(count) * eb);
    std::memset(p + kLeafHeaderSize + count * static_cast<std::size_t>(eb), 0,
                static_cast<std::size_t>(freeBytes));
    bytes::putLe16(p + 2, static_cast<std::uint32_t>(count));
    bytes::putLe16(p + 12, static_cast<std::uint32_t>(freeBytes));
    return true;
}

// The 500 bytes are the 512-byte page less the 12 header bytes, and an entry takes its key plus
// two 4-byte numbers. Key length 10 gives 500 / 18 = 27 entries.
int interiorCapacity(int keyLength) {
    return 500 / (keyLength + 8);
}

// Keeps a running version of the leafBytesNeeded sum, to tell where a leaf must end while entries
// arrive in order. A refused entry changes no state, so it can be offered again after reset.
bool LeafSizer::tryAdd(const Entry& e) {
    int trail = trailingFill(e.key, m_fill);
    int dup = m_count == 0 ? 0 : dupCount(m_prev, m_prevTrail, e.key, trail, m_keyLength);
    int keyBytes = m_keyBytes + m_keyLength - dup - trail;
    std::uint32_t maxRec = std::max(m_maxRec, e.recNo);
    // The width follows the highest record number so far and is charged to all entries again: at
    // key length 10, a hundredth entry with record 65536 raises the array from 99 * 3 to 100 * 4
    // bytes.
    int eb = leafEntryBytes(m_keyLength, maxRec, false);
    if (keyBytes + eb * (m_count + 1) > kLeafSpace)
        return false;
    m_keyBytes = keyBytes;
    m_maxRec = maxRec;
    m_prevTrail = trail;
    m_prev.assign(e.key.view());
    ++m_count;
    return true;
}

// Needed between leaves: the zero count makes the next key start without a shared prefix, and the
// zero record number lets the entry width shrink again.
void LeafSizer::reset() {
    m_count = 0;
    m_keyBytes = 0;
    m_prevTrail = 0;
    m_maxRec = 0;
    m_prev.clear();
}

// Keys go in whole, without prefix or fill compression. The capacity check comes first, so a
// refused node leaves the page untouched.
bool encodeInterior(const Node& node, int keyLength, Page& page) {
    if (static_cast<int>(node.entries.size()) > interiorCapacity(keyLength))
        return false;
    page.fill(0);
    bytes::putLe16(page.data(), node.attr);
    bytes::putLe16(page.data() + 2, static_cast<std::uint32_t>(node.entries.size()));
    bytes::putLe32(page.data() + 4, node.left);
    bytes::putLe32(page.data() + 8, node.right);
    std::size_t o = 12;
    for (const Entry& e : node.entries) {
        std::memcpy(page.data() + o, e.key.data(), static_cast<std::size_t>(keyLength));
        // The two numbers after the key are big-endian, unlike the little-endian header fields
        // above.
        bytes::putBe32(page.data() + o + static_cast<std::size_t>(keyLength), e.recNo);
        bytes::putBe32(page.data() + o + static_cast<std::size_t>(keyLength) + 4, e.child);
        o += static_cast<std::size_t>(keyLength) + 8;
    }
    return true;
}

// Checks the counts and widths read from the page before using them to address bytes. On false,
// `out` may already hold attributes, links and some entries, so it should not be used.
bool decodeNode(const Page& page, int keyLength, char fill, Node& out, std::string& error) {
    const std::uint8_t* p = page.data();
    out.attr = bytes::le16(p);
    int count = bytes::le16(p + 2);
    out.left = bytes::le32(p + 4);
    out.right = bytes::le32(p + 8);
    out.entries.clear();
    if (keyLength <= 0 || keyLength > 240) {
        error = "key length " + std::to_string(keyLength) + " is out of range";
        return false;
    }
    if (out.attr & kAttrLeaf) {
        int recBits = p[20], dupBits = p[21], trailBits = p[22], eb = p[23];
        std::uint32_t recMask = bytes::le32(p + 14);
        std::uint32_t dupMask = p[18], trailMask = p[19];
        if (eb < 1 || eb > 8 || recBits + dupBits + trailBits > 8 * eb || recBits > 32) {
            error = "leaf entry layout is invalid";
            return false;
        }
        // Once the whole entry array is known to fit the page, the loop can read each entry
        // without a bounds check of its own.
        if (kLeafHeaderSize + count * eb > static_cast<int>(kPageSize)) {
            error = "leaf key count " + std::to_string(count) + " does not fit the page";
            return false;
        }
        // Room for a few more: a leaf decoded for an insert takes its entry
        // without moving every other one to a larger block.
        out.entries.reserve(static_cast<std::size_t>(count) + 4);
        int pos = static_cast<int>(kPageSize);
        // Points into out.entries. The reserve above covers `count` entries, so emplace_back does
        // not move them and the pointer stays valid through the loop.
        const Key* prev = nullptr;
        for (int i = 0; i < count; ++i) {
            std::uint64_t e = 0;
            const std::uint8_t* ep = p + kLeafHeaderSize + i * eb;
            for (int b = 0; b < eb; ++b)
                e |= std::uint64_t(ep[b]) << (8 * b);
            std::uint32_t rec = static_cast<std::uint32_t>(e & recMask);
            // Widths come from the page: a shift may reach 64 when a width is 0.
            auto field = [e](int shift, std::uint32_t mask) {
                return shift >= 64 ? 0 : static_cast<int>((e >> shift) & mask);
            };
            int dup = field(recBits, dupMask);
            int trail = field(recBits + dupBits, trailMask);
            if (i == 0)
                dup = 0;
            // Without this check the stored length below could turn negative.
            if (dup + trail > keyLength) {
                error = "leaf entry " + std::to_string(i) + " has invalid counts";
                return false;
            }
            int n = keyLength - dup - trail;
            if (pos - n < kLeafHeaderSize + count * eb) {
                error = "leaf key bytes overlap the entry array";
                return false;
            }
            pos -= n;
            Entry& en = out.entries.emplace_back();
            en.recNo = rec;
            // Rebuilds the key from three parts: after "ABC  ", dup 2, stored "D" and trail 2 give
            // "AB" + "D" + two blanks. A repeated key has dup + trail equal to the length and
            // stores no bytes.
            if (dup > 0)
                en.key.assign(prev->view().substr(0, static_cast<std::size_t>(dup)));
            en.key.append(std::string_view(reinterpret_cast<const char*>(p + pos),
                                           static_cast<std::size_t>(n)));
            en.key.append(static_cast<std::size_t>(trail), fill);
            prev = &en.key;
        }
        return true;
    }
    // The same limit as interiorCapacity, so a full page from encodeInterior is still accepted.
    if (count * (keyLength + 8) > 500) {
        error = "interior key count " + std::to_string(count) + " does not fit the page";
        return false;
    }
    out.entries.resize(static_cast<std::size_t>(count));
    std::size_t o = 12;
    for (int i = 0; i < count; ++i) {
        Entry& en = out.entries[static_cast<std::size_t>(i)];
        en.key.assign(std::string_view(reinterpret_cast<const char*>(p + o),
                                       static_cast<std::size_t>(keyLength)));
        en.recNo = bytes::be32(p + o + static_cast<std::size_t>(keyLength));
        en.child = bytes::be32(p + o + static_cast<std::size_t>(keyLength) + 4);
        o += static_cast<std::size_t>(keyLength) + 8;
    }
    return true;
}

// Reads the fixed fields in the first 512 bytes and the expression texts in the 512 after them;
// `h` must cover both. Fields are filled in before they are checked, so after a false return `out`
// still holds what was read.
bool decodeHeader(const std::uint8_t* h, IndexHeader& out, std::string& error) {
    out.root = bytes::le32(h);
    out.freeList = bytes::le32(h + 4);
    out.changeCounter = bytes::be32(h + 8);
    out.keyLength = bytes::le16(h + 12);
    out.options = h[14];
    out.descending = bytes::le16(h + 502) != 0;
    out.collation.clear();
    for (int i = 494; i < 502 && h[i] != 0; ++i)
        out.collation.push_back(static_cast<char>(h[i]));
    int forPos = bytes::le16(h + 504), forLen = bytes::le16(h + 506);
    int keyPos = bytes::le16(h + 508), keyLen = bytes::le16(h + 510);
    auto poolText = [&](int pos, int len, std::string& s) {
        s.clear();
        // A stored length counts the closing zero, so 1 means an empty text, whatever its offset.
        if (len <= 1)
            return true;
        if (pos < 0 || pos + len > 512)
            return false;
        const char* b = reinterpret_cast<const char*>(h + 512 + pos);
        // strnlen stops at the first zero or at the stored length, so a text without a closing
        // zero does not run on.
        s.assign(b, strnlen(b, static_cast<std::size_t>(len)));
        return true;
    };
    // The expressions first: a caller keeps them even when the rest is damaged.
    if (!poolText(keyPos, keyLen, out.keyExpr) || !poolText(forPos, forLen, out.forExpr)) {
        error = "expression pool offsets are out of range";
        return false;
    }
    if (out.keyLength <= 0 || out.keyLength > 240) {
        error = "key length " + std::to_string(out.keyLength) + " is out of range";
        return false;
    }
    // A root must start on a page boundary and lie past the file's leading header.
    if (out.root % kPageSize != 0 || out.root < kHeaderSize) {
        error = "root offset " + std::to_string(out.root) + " is invalid";
        return false;
    }
    return true;
}

void encodeHeader(const IndexHeader& hd, std::uint8_t* h) {
    // The zeros also end the two expression texts and pad a short collation name, which are copied
    // below without terminators.
    std::memset(h, 0, kHeaderSize);
    bytes::putLe32(h, hd.root);
    bytes::putLe32(h + 4, hd.freeList);
    bytes::putBe32(h + 8, hd.changeCounter);
    bytes::putLe16(h + 12, static_cast<std::uint32_t>(hd.keyLength));
    h[14] = hd.options;
    h[15] = 0x01;
    std::memcpy(h + 494, hd.collation.data(), std::min<std::size_t>(hd.collation.size(), 8));
    bytes::putLe16(h + 502, hd.descending ? 1 : 0);
    // The key text sits at pool offset 0 and the FOR text right behind its zero. "NAME" gives
    // keyLen 5, so the FOR text starts at 5; an empty one has length 1 and reads back as empty.
    // Both texts with their zeros must fit the 512-byte pool, a precondition of this call.
    auto keyLen = static_cast<std::uint32_t>(hd.keyExpr.size() + 1);
    auto forLen = static_cast<std::uint32_t>(hd.forExpr.size() + 1);
    bytes::putLe16(h + 504, keyLen);
    bytes::putLe16(h + 506, forLen);
    bytes::putLe16(h + 508, 0);
    bytes::putLe16(h + 510, keyLen);
    std::memcpy(h + 512, hd.keyExpr.data(), hd.keyExpr.size());
    std::memcpy(h + 512 + keyLen, hd.forExpr.data(), hd.forExpr.size());
}

} // namespace cofferly::tablestore::cdx
