#pragma once
// One tag of a table's structural CDX as an Order. Every operation first
// takes the index lock through the table (a no-op while the table already
// holds it or is open exclusively) and re-reads what changed, so a reader
// walks a tree that no other process is rewriting at that moment. The one
// exception is a step to a neighbour that is already cached while the
// index's change counter proves the cache current (rule 9 of CdxIndex.h).

#include "tablestore/cdx/CdxIndex.h"
#include "tablestore/table/Order.h"

#include <functional>
#include <memory>

namespace cofferly::tablestore {

class CdxOrder final : public Order {
public:
    using Hold = std::function<std::shared_ptr<void>()>;
    CdxOrder(cdx::CdxIndex& index, int tag, Hold hold);

    const TagDef& tag() const override { return m_index.tagInfo(m_tag).def; }
    KeyKind kind() const override { return m_index.tagInfo(m_tag).kind; }
    std::string keyProblem() const override;
    int keyLength() const override { return m_index.tagInfo(m_tag).keyLength; }
    bool nullable() const override { return m_index.tagInfo(m_tag).nullable; }
    std::optional<std::string> keyOf(const RecordView& r) const override;
    std::string positionKey(const RecordView& r) const override { return m_index.keyOf(m_tag, r); }

    std::optional<IndexEntry> first() override;
    std::optional<IndexEntry> last() override;
    std::optional<IndexEntry> next(const IndexEntry& from) override;
    std::optional<IndexEntry> prev(const IndexEntry& from) override;
    std::optional<IndexEntry> seek(std::string_view prefix) override;
    // The table updates the CDX record by record (CdxIndex::insert/replace).
    void insert(const IndexEntry&) override {}
    void remove(const IndexEntry&) override {}

private:
    std::optional<IndexEntry> here() const;
    bool standsOn(const IndexEntry& e) const;
    cdx::CdxCursor& cursor();

    cdx::CdxIndex& m_index;
    int m_tag;
    Hold m_hold;
    std::unique_ptr<cdx::CdxCursor> m_cursor;
};

} // namespace cofferly::tablestore
