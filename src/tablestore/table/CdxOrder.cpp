#include "tablestore/table/CdxOrder.h"

namespace cofferly::tablestore {

CdxOrder::CdxOrder(cdx::CdxIndex& index, int tag, Hold hold)
    : m_index(index), m_tag(tag), m_hold(std::move(hold)) {}

std::string CdxOrder::keyProblem() const {
    const cdx::TagInfo& info = m_index.tagInfo(m_tag);
    if (info.compiled)
        return {};
    return info.problem.empty() ? "the key expression cannot be evaluated" : info.problem;
}

cdx::CdxCursor& CdxOrder::cursor() {
    if (!m_cursor)
        m_cursor = m_index.cursor(m_tag);
    return *m_cursor;
}

std::optional<std::string> CdxOrder::keyOf(const RecordView& r) const {
    if (!m_index.admits(m_tag, r))
        return std::nullopt;
    return m_index.keyOf(m_tag, r);
}

std::optional<IndexEntry> CdxOrder::here() const {
    if (!m_cursor || !m_cursor->valid())
        return std::nullopt;
    return IndexEntry{m_cursor->key(), m_cursor->recNo()};
}

std::optional<IndexEntry> CdxOrder::first() {
    auto hold = m_hold();
    cursor().first();
    return here();
}

std::optional<IndexEntry> CdxOrder::last() {
    auto hold = m_hold();
    cursor().last();
    return here();
}

bool CdxOrder::standsOn(const IndexEntry& e) const {
    return m_cursor && m_cursor->valid() && m_cursor->recNo() == e.recno &&
           m_cursor->key() == e.key;
}

std::optional<IndexEntry> CdxOrder::next(const IndexEntry& from) {
    // The common step of a walk: no lock, no read (rule 9 of CdxIndex.h).
    if (standsOn(from) && m_cursor->stepCached(true))
        return here();
    auto hold = m_hold();
    // Still on `from` (the cursor re-finds its entry when the index changed):
    // one step. Otherwise on a hit step past it; on a miss the cursor already
    // stands on the entry that follows where `from` would be.
    if (standsOn(from) || cursor().seekEntry(from.key, from.recno))
        cursor().next();
    return here();
}

std::optional<IndexEntry> CdxOrder::prev(const IndexEntry& from) {
    if (standsOn(from) && m_cursor->stepCached(false))
        return here();
    auto hold = m_hold();
    cdx::CdxCursor& c = cursor();
    if (standsOn(from)) {
        c.prev();
        return here();
    }
    c.seekEntry(from.key, from.recno);
    if (c.valid())
        c.prev();
    else
        c.last(); // `from` lies beyond the last entry
    return here();
}

std::optional<IndexEntry> CdxOrder::seek(std::string_view prefix) {
    auto hold = m_hold();
    cursor().seek(prefix);
    return here();
}

} // namespace cofferly::tablestore
