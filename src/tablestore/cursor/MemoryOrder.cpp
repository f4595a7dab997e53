/*
 * Answers index navigation over an in-memory set of entries sorted ascending by key, then record
 * number. A descending tag uses the same set and swaps the direction of each step. Unique and
 * candidate tags may hold several entries per key; these are collapsed on reading, when a found
 * position is mapped to the entry shown for its key.
 */
#include "tablestore/cursor/MemoryOrder.h"

#include <limits>

namespace cofferly::tablestore {

MemoryOrder::MemoryOrder(TagDef tag, std::unique_ptr<KeyExpression> key,
                         std::unique_ptr<KeyExpression> forCond)
    : m_tag(std::move(tag)), m_key(std::move(key)), m_for(std::move(forCond)) {}

// No value means the record fails the FOR condition and has no key in this order.
std::optional<std::string> MemoryOrder::keyOf(const RecordView& r) const {
    if (m_for && !m_for->test(r))
        return std::nullopt;
    return m_key->key(r);
}

// For a unique tag the entry shown for a key is its lowest record number.
std::optional<IndexEntry> MemoryOrder::representative(Set::const_iterator it) const {
    if (it == m_entries.end())
        return std::nullopt;
    if (m_tag.unique || m_tag.candidate) {
        auto first = m_entries.lower_bound(IndexEntry{it->key, 0});
        return *first;
    }
    return *it;
}

std::optional<IndexEntry> MemoryOrder::ascAfter(const IndexEntry& from) const {
    Set::const_iterator it;
    // Passing the highest record number skips the remaining duplicates of the key. With (A,1),
    // (A,4), (B,2), stepping on from (A,1) gives (B,2) for a unique tag and (A,4) otherwise.
    if (m_tag.unique || m_tag.candidate)
        it = m_entries.upper_bound(IndexEntry{from.key, std::numeric_limits<std::uint32_t>::max()});
    else
        it = m_entries.upper_bound(from);
    return representative(it);
}

std::optional<IndexEntry> MemoryOrder::ascBefore(const IndexEntry& from) const {
    auto it = m_entries.lower_bound(from);
    if (it == m_entries.begin())
        return std::nullopt;
    // This may land on a later duplicate, such as (A,4) when coming from (B,2); representative()
    // then turns it into (A,1) for a unique tag.
    --it;
    return representative(it);
}

std::optional<IndexEntry> MemoryOrder::first() {
    if (m_entries.empty())
        return std::nullopt;
    return m_tag.descending ? representative(std::prev(m_entries.end()))
                            : representative(m_entries.begin());
}

std::optional<IndexEntry> MemoryOrder::last() {
    if (m_entries.empty())
        return std::nullopt;
    return m_tag.descending ? representative(m_entries.begin())
                            : representative(std::prev(m_entries.end()));
}

std::optional<IndexEntry> MemoryOrder::next(const IndexEntry& from) {
    return m_tag.descending ? ascBefore(from) : ascAfter(from);
}

std::optional<IndexEntry> MemoryOrder::prev(const IndexEntry& from) {
    return m_tag.descending ? ascAfter(from) : ascBefore(from);
}

std::optional<IndexEntry> MemoryOrder::seek(std::string_view prefix) {
    if (!m_tag.descending)
        return representative(m_entries.lower_bound(IndexEntry{std::string(prefix), 0}));
    // Descending: the highest entry whose first prefix.size() bytes are <= prefix.
    std::string bound(prefix);
    // The padding sorts after keys that begin with the prefix. For prefix AB and key length 3, ABZ
    // lies below the bound and ACA above it, so stepping back from upper_bound finds ABZ.
    bound.append(static_cast<std::size_t>(keyLength()) + 1, '\xFF');
    auto it = m_entries.upper_bound(IndexEntry{bound, std::numeric_limits<std::uint32_t>::max()});
    if (it == m_entries.begin())
        return std::nullopt;
    return representative(std::prev(it));
}

} // namespace cofferly::tablestore
