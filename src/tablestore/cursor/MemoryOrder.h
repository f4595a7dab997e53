#pragma once
// An index order held in memory: every (key, recno) pair in one ordered set,
// ascending by key bytes (unsigned) and then record number. Descending and
// unique views are worked out while walking, so removing the record that
// represents a key in a unique tag brings the next one forward by itself.

#include "tablestore/table/Order.h"

#include <memory>
#include <set>

namespace cofferly::tablestore {

class MemoryOrder final : public Order {
public:
    MemoryOrder(TagDef tag, std::unique_ptr<KeyExpression> key,
                std::unique_ptr<KeyExpression> forCond);

    const TagDef& tag() const override { return m_tag; }
    KeyKind kind() const override { return m_key->kind(); }
    int keyLength() const override { return m_key->keyLength(); }
    bool nullable() const override { return m_key->nullable(); }
    std::optional<std::string> keyOf(const RecordView& r) const override;
    std::string positionKey(const RecordView& r) const override { return m_key->key(r); }

    std::optional<IndexEntry> first() override;
    std::optional<IndexEntry> last() override;
    std::optional<IndexEntry> next(const IndexEntry& from) override;
    std::optional<IndexEntry> prev(const IndexEntry& from) override;
    std::optional<IndexEntry> seek(std::string_view prefix) override;
    void insert(const IndexEntry& e) override { m_entries.insert(e); }
    void remove(const IndexEntry& e) override { m_entries.erase(e); }
    void clear() { m_entries.clear(); }
    std::size_t size() const { return m_entries.size(); }

private:
    struct Less {
        bool operator()(const IndexEntry& a, const IndexEntry& b) const {
            int c = a.key.compare(b.key);
            return c != 0 ? c < 0 : a.recno < b.recno;
        }
    };
    using Set = std::set<IndexEntry, Less>;
    // Ascending neighbours, with unique tags collapsed to each key's first record.
    std::optional<IndexEntry> ascAfter(const IndexEntry& from) const;
    std::optional<IndexEntry> ascBefore(const IndexEntry& from) const;
    std::optional<IndexEntry> representative(Set::const_iterator it) const;

    TagDef m_tag;
    std::unique_ptr<KeyExpression> m_key;
    std::unique_ptr<KeyExpression> m_for;
    Set m_entries;
};

} // namespace cofferly::tablestore
