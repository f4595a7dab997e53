// Leaf and interior node codecs: the worked example byte for byte, the
// encoder's width and compression rules, and rejection of malformed pages.
#include "tablestore/cdx/CdxNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace cofferly::tablestore::cdx;
namespace bytes = cofferly::tablestore::bytes;

namespace {

Node leafOf(std::vector<std::pair<std::string, std::uint32_t>> keys, std::uint16_t attr = 3) {
    Node n;
    n.attr = attr;
    for (auto& [k, r] : keys)
        n.entries.push_back({k, r, 0});
    return n;
}

std::string intKey(std::uint32_t v) {
    v ^= 0x80000000u;
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
}

} // namespace

TEST(CdxNode, WorkedExampleLeafIsByteExact) {
    Page p;
    ASSERT_TRUE(encodeLeaf(leafOf({{"APPLE   ", 3}, {"APRICOT ", 1}, {"BANANA  ", 2}}), 8, ' ', p));
    Page want{};
    const std::uint8_t head[] = {0x03, 0x00, 0x03, 0x00, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
                                 0xff, 0xff, 0xd2, 0x01, 0xff, 0x00, 0x00, 0x00, 0x0f, 0x0f,
                                 0x08, 0x04, 0x04, 0x02, 0x03, 0x30, 0x01, 0x12, 0x02, 0x20};
    std::copy(std::begin(head), std::end(head), want.begin());
    const char tail[] = "BANANARICOTAPPLE";
    std::copy(tail, tail + 16, want.begin() + 0x1f0);
    EXPECT_EQ(p, want);

    Node back;
    std::string why;
    ASSERT_TRUE(decodeNode(p, 8, ' ', back, why)) << why;
    ASSERT_EQ(back.entries.size(), 3u);
    EXPECT_EQ(back.entries[1].key, "APRICOT ");
    EXPECT_EQ(back.entries[1].recNo, 1u);
}

TEST(CdxNode, LeafWidthsAndRoundTrips) {
    struct Case {
        const char* name;
        int keyLength;
        char fill;
        std::vector<std::pair<std::string, std::uint32_t>> keys;
        int entryBytes, recBits, freeBytes;
    } cases[] = {
        {"char 8", 8, ' ', {{"APPLE   ", 3}, {"APRICOT ", 1}, {"BANANA  ", 2}}, 2, 8, 466},
        {"int 4", 4, '\0', {{intKey(1), 1}, {intKey(2), 2}, {intKey(3), 3}}, 1, 2, 479},
        {"large record", 10, ' ', {{"AAAAAAAAAA", 70000}}, 4, 24, 474},
        {"nullable int",
         5,
         '\0',
         {{std::string("\x80\x80\0\0\0", 5), 2}, {std::string("\x80\x80\0\0\x02", 5), 1}},
         1,
         2,
         481},
        {"empty key 10", 10, ' ', {}, 3, 16, 488},
        {"all fill", 6, ' ', {{"      ", 1}, {"      ", 2}, {"A     ", 3}}, 1, 2, 484},
        {"record above 2^24", 20, ' ', {{std::string(20, 'x'), 0x01000001}}, 5, 30, 463},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Page p;
        Node n = leafOf(c.keys);
        ASSERT_TRUE(encodeLeaf(n, c.keyLength, c.fill, p));
        EXPECT_EQ(p[23], c.entryBytes);
        EXPECT_EQ(p[20], c.recBits);
        EXPECT_EQ(bytes::le16(p.data() + 12), c.freeBytes);
        EXPECT_EQ(leafBytesNeeded(n.entries, c.keyLength, c.fill), kLeafSpace - c.freeBytes);
        Node back;
        std::string why;
        ASSERT_TRUE(decodeNode(p, c.keyLength, c.fill, back, why)) << why;
        ASSERT_EQ(back.entries.size(), c.keys.size());
        for (std::size_t i = 0; i < c.keys.size(); ++i) {
            EXPECT_EQ(back.entries[i].key, c.keys[i].first);
            EXPECT_EQ(back.entries[i].recNo, c.keys[i].second);
        }
    }
}

TEST(CdxNode, DuplicateCountStopsAtEitherKeysTrailingFill) {
    Page p;
    ASSERT_TRUE(encodeLeaf(
        leafOf({{std::string("\x80\x80\0\0\0", 5), 2}, {std::string("\x80\x80\0\0\x02", 5), 1}}), 5,
        '\0', p));
    // Second entry (1 byte): record 1, dup 2, trail 0 with recBits 2, dupBits 3.
    EXPECT_EQ(p[25], 1 | (2 << 2));
    EXPECT_EQ(bytes::le16(p.data() + 12), 488 - 2 - 2 - 3);
}

TEST(CdxNode, LeafSizerAgreesWithTheEncoder) {
    LeafSizer sizer(12, ' ');
    Node n = leafOf({});
    for (std::uint32_t r = 1;; ++r) {
        Entry e{"K" + std::to_string(r * 7919 % 100000), r, 0};
        e.key.resize(12, ' ');
        if (!sizer.tryAdd(e))
            break;
        n.entries.push_back(e);
    }
    Page p;
    EXPECT_TRUE(encodeLeaf(n, 12, ' ', p));
    n.entries.push_back({std::string(12, 'z'), 1, 0});
    EXPECT_FALSE(encodeLeaf(n, 12, ' ', p));
}

TEST(CdxNode, InteriorRoundTripAndCapacity) {
    Node n;
    n.attr = 1;
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(interiorCapacity(20)); ++i)
        n.entries.push_back(
            {std::string(20, static_cast<char>('a' + i % 26)), i + 1, 1024 + 512 * i});
    Page p;
    ASSERT_TRUE(encodeInterior(n, 20, p));
    EXPECT_EQ(p[12 + 20], 0); // record number big-endian
    EXPECT_EQ(p[12 + 23], 1);
    Node back;
    std::string why;
    ASSERT_TRUE(decodeNode(p, 20, ' ', back, why));
    ASSERT_EQ(back.entries.size(), n.entries.size());
    EXPECT_EQ(back.entries.back().child, n.entries.back().child);
    n.entries.push_back(n.entries.back());
    EXPECT_FALSE(encodeInterior(n, 20, p));
}

TEST(CdxNode, MalformedPagesAreRejected) {
    Page good;
    ASSERT_TRUE(encodeLeaf(leafOf({{"APPLE   ", 3}, {"APRICOT ", 1}}), 8, ' ', good));
    struct Case {
        const char* name;
        std::size_t offset;
        std::uint8_t value;
    } cases[] = {
        {"key count too large", 2, 0xff}, {"entry bytes zero", 23, 0},
        {"entry bytes nine", 23, 9},      {"bit widths exceed entry", 20, 30},
        {"trail beyond key", 25, 0xff},
    };
    for (const auto& c : cases) {
        Page p = good;
        p[c.offset] = c.value;
        if (std::string(c.name) == "key count too large")
            p[3] = 0x01;
        Node n;
        std::string why;
        EXPECT_FALSE(decodeNode(p, 8, ' ', n, why)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    Node n;
    std::string why;
    Page interior{};
    interior[2] = 100; // 100 entries of 28 bytes cannot fit
    EXPECT_FALSE(decodeNode(interior, 20, ' ', n, why));
}

TEST(CdxNode, KeysMoveBetweenInlineAndHeapStorage) {
    std::string longText(100, 'x');
    longText[0] = 'a';
    Key shortKey("ABC");
    Key longKey(longText);
    EXPECT_EQ(shortKey, "ABC");
    EXPECT_EQ(longKey, longText);
    // Growing past the inline size, assigning from its own bytes, moving and copying.
    shortKey.append(30, '-');
    EXPECT_EQ(shortKey.view(), "ABC" + std::string(30, '-'));
    longKey.assign(longKey.view().substr(0, 5));
    EXPECT_EQ(longKey, "axxxx");
    Key moved(std::move(shortKey));
    EXPECT_EQ(moved.size(), 33u);
    EXPECT_TRUE(shortKey.empty());
    Key copy = moved;
    copy.resize(2);
    EXPECT_EQ(copy, "AB");
    EXPECT_EQ(moved.size(), 33u);
    moved = Key(longText);
    EXPECT_EQ(moved, longText);
    moved = copy;
    EXPECT_EQ(moved, "AB");
}

// Patching a leaf for one more entry writes exactly what encoding the
// whole leaf writes, wherever the entry goes: first, last, between equal
// keys, beside keys with more or less trailing fill; and it gives up
// (false) when the entry width must grow or the page is full.
TEST(CdxNode, LeafInsertPatchEqualsAFullEncode) {
    struct Case {
        const char* name;
        int keyLength;
        char fill;
        std::vector<std::string> pool; // keys drawn at random
    } cases[] = {
        {"text", 10, ' ', {"A", "AB", "ABC", "ABCDEFGHIJ", "B", "BA", "", "ZZZZ", "AB  X"}},
        {"numbers", 4, '\0', {intKey(0), intKey(1), intKey(256), intKey(70000), intKey(5)}},
    };
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int patched = 0, refused = 0, fullSeen = 0;
        for (int round = 0; round < 200; ++round) {
            Node leaf;
            leaf.attr = 3;
            Page page;
            ASSERT_TRUE(encodeLeaf(leaf, c.keyLength, c.fill, page));
            for (int i = 0; i < 400; ++i) {
                std::string k = c.pool[rng() % c.pool.size()];
                k.resize(static_cast<std::size_t>(c.keyLength), c.fill);
                // Record numbers mostly small, now and then past a byte boundary.
                const std::uint32_t rec = rng() % 8 == 0 ? 200 + rng() % 70000 : 1 + rng() % 200;
                Entry e{k, rec, 0};
                auto at =
                    std::lower_bound(leaf.entries.begin(), leaf.entries.end(), e,
                                     [](const Entry& a, const Entry& b) {
                                         return compareEntry(a.key, a.recNo, b.key, b.recNo) < 0;
                                     });
                const std::size_t pos = static_cast<std::size_t>(at - leaf.entries.begin());
                Node next = leaf;
                next.entries.insert(next.entries.begin() + static_cast<std::ptrdiff_t>(pos), e);
                Page want;
                const bool fits = encodeLeaf(next, c.keyLength, c.fill, want);
                Page got = page;
                bool full = false;
                if (insertIntoLeaf(got, next, pos, c.keyLength, c.fill, &full)) {
                    ASSERT_TRUE(fits) << "patched a leaf that does not fit, entry " << i;
                    ASSERT_EQ(got, want) << "entry " << i << " at " << pos;
                    ++patched;
                } else {
                    // "Full" sends the caller to a split: the whole encode must not fit either.
                    ASSERT_FALSE(full && fits) << "called full a leaf that fits, entry " << i;
                    ++refused;
                    fullSeen += full ? 1 : 0;
                }
                if (!fits)
                    break;
                leaf = std::move(next);
                page = want;
            }
        }
        EXPECT_GT(patched, 1000);
        EXPECT_GT(refused, 10); // full pages and wider entries were met
        EXPECT_GT(fullSeen, 10);
    }

    // A page whose keys do not end at the page's end (another writer's
    // slack) is left to the full encode, not patched in the wrong place.
    Node leaf;
    leaf.attr = 3;
    for (std::uint32_t r = 1; r <= 3; ++r)
        leaf.entries.push_back({"K" + std::to_string(r) + "        ", r, 0});
    Page page;
    ASSERT_TRUE(encodeLeaf(leaf, 10, ' ', page));
    Node next = leaf;
    next.entries.insert(next.entries.begin() + 1, {"K1A       ", 4, 0});
    Page sound = page;
    EXPECT_TRUE(insertIntoLeaf(sound, next, 1, 10, ' '));
    const std::size_t low = 24 + 3 * page[23] + bytes::le16(page.data() + 12);
    std::rotate(page.begin() + static_cast<std::ptrdiff_t>(low) - 1,
                page.begin() + static_cast<std::ptrdiff_t>(low), page.end()); // keys end early
    bytes::putLe16(page.data() + 12, bytes::le16(page.data() + 12) - 1);
    EXPECT_FALSE(insertIntoLeaf(page, next, 1, 10, ' '));
}

// An entry that takes exactly the free bytes left fits: it is patched in,
// not sent to a split. The leaf is filled with short entries until fewer
// than a whole key's bytes are free, then given a last key whose stored
// bytes (after the entry itself) are exactly those.
TEST(CdxNode, LeafInsertTakingTheLastFreeByteIsPatched) {
    Node leaf;
    leaf.attr = 3;
    Page page;
    ASSERT_TRUE(encodeLeaf(leaf, 10, ' ', page));
    std::uint32_t rec = 1;
    const auto freeBytes = [&] { return static_cast<int>(bytes::le16(page.data() + 12)); };
    while (leaf.entries.empty() || freeBytes() - page[23] > 10) {
        char key[11];
        std::snprintf(key, sizeof key, "A%03u      ", rec);
        leaf.entries.push_back({key, rec, 0});
        ++rec;
        ASSERT_TRUE(encodeLeaf(leaf, 10, ' ', page));
    }
    const int keep = freeBytes() - page[23]; // key bytes the last entry may store
    ASSERT_GE(keep, 1);
    std::string last = "~" + std::string(static_cast<std::size_t>(keep - 1), 'x');
    last.resize(10, ' ');
    Node next = leaf;
    next.entries.push_back({last, rec, 0});
    Page want;
    ASSERT_TRUE(encodeLeaf(next, 10, ' ', want));
    ASSERT_EQ(bytes::le16(want.data() + 12), 0u); // no byte left over
    Page got = page;
    bool full = true;
    EXPECT_TRUE(insertIntoLeaf(got, next, next.entries.size() - 1, 10, ' ', &full));
    EXPECT_FALSE(full);
    EXPECT_EQ(got, want);
}
