#pragma once
// An index order as a work area walks it: entries of (key bytes, record
// number) in tag order. Descending tags run from the highest key; a unique
// tag shows one entry per key. Positions are values, not iterators, so an
// entry that another handle removed meanwhile still gives a place to go on
// from: next()/prev() answer the neighbour of where `from` would stand.

#include "tablestore/expr/KeyExpression.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly::tablestore {

struct IndexEntry {
    std::string key;
    std::uint32_t recno = 0;
    bool operator==(const IndexEntry&) const = default;
};

class Order {
public:
    virtual ~Order() = default;
    virtual const TagDef& tag() const = 0;
    virtual KeyKind kind() const = 0;
    // Stored key length, the NULL prefix byte included.
    virtual int keyLength() const = 0;
    virtual bool nullable() const = 0;
    int valueLength() const { return keyLength() - (nullable() ? 1 : 0); }
    // Why a seek key cannot be built for this order (its expression does not
    // compile against the table's fields, ...); empty when it can.
    virtual std::string keyProblem() const { return {}; }

    // The key a record has in this tag, or nullopt when the FOR condition
    // leaves it out. Failures of the expression propagate.
    virtual std::optional<std::string> keyOf(const RecordView& r) const = 0;
    // The key regardless of FOR: where the record would stand.
    virtual std::string positionKey(const RecordView& r) const = 0;

    virtual std::optional<IndexEntry> first() = 0;
    virtual std::optional<IndexEntry> last() = 0;
    virtual std::optional<IndexEntry> next(const IndexEntry& from) = 0;
    virtual std::optional<IndexEntry> prev(const IndexEntry& from) = 0;
    // The first entry in tag order whose key, compared over prefix.size()
    // bytes, does not come before `prefix`.
    virtual std::optional<IndexEntry> seek(std::string_view prefix) = 0;

    // Single-entry updates (orders that the work area maintains itself).
    virtual void insert(const IndexEntry& e) = 0;
    virtual void remove(const IndexEntry& e) = 0;
};

} // namespace cofferly::tablestore
