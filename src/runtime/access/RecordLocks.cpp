/*
 * Takes and gives back the locks of one change. Each lock granted is noted by table pointer, so
 * asking for it again answers true without going to the store, and the tables must outlive the set
 * that later unlocks them.
 */
#include "runtime/access/RecordLocks.h"

#include <algorithm>

namespace cofferly::runtime {

std::string recordInUseText() {
    return "This record is being changed by another user.\n\n"
           "Nothing has been saved. Please try again in a moment.";
}

LockSet::~LockSet() {
    release();
}

bool LockSet::record(tablestore::Table& t, std::uint32_t recno) {
    const auto held = std::find(m_records.begin(), m_records.end(), std::pair{&t, recno});
    if (held != m_records.end())
        return true;
    if (!t.lockRecordWait(recno, m_waitMs)) // the store's one back-off
        return false;
    m_records.emplace_back(&t, recno);
    return true;
}

bool LockSet::table(tablestore::Table& t) {
    if (std::find(m_tables.begin(), m_tables.end(), &t) != m_tables.end())
        return true;
    if (!t.lockTableWait(m_waitMs))
        return false;
    m_tables.push_back(&t);
    return true;
}

void LockSet::release() {
    for (tablestore::Table* t : m_tables)
        t->unlockAll();
    // Records of a table in m_tables are skipped, as unlockAll has already run on it. Clearing
    // both lists makes a second release do nothing.
    for (auto& [t, recno] : m_records)
        if (std::find(m_tables.begin(), m_tables.end(), t) == m_tables.end())
            t->unlockRecord(recno);
    m_tables.clear();
    m_records.clear();
}

} // namespace cofferly::runtime
