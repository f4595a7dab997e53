#include "runtime/access/RecordLocks.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

namespace cofferly::runtime {

namespace {

// Asks `attempt` again every few milliseconds until it succeeds or the wait
// time is over.
bool retry(int waitMs, const std::function<bool()>& attempt) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        if (attempt())
            return true;
        if (std::chrono::steady_clock::now() >= until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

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
    if (!retry(m_waitMs, [&] { return t.lockRecord(recno); }))
        return false;
    m_records.emplace_back(&t, recno);
    return true;
}

bool LockSet::table(tablestore::Table& t) {
    if (std::find(m_tables.begin(), m_tables.end(), &t) != m_tables.end())
        return true;
    if (!retry(m_waitMs, [&] { return t.lockTable(); }))
        return false;
    m_tables.push_back(&t);
    return true;
}

void LockSet::release() {
    for (tablestore::Table* t : m_tables)
        t->unlockAll();
    for (auto& [t, recno] : m_records)
        if (std::find(m_tables.begin(), m_tables.end(), t) == m_tables.end())
            t->unlockRecord(recno);
    m_tables.clear();
    m_records.clear();
}

} // namespace cofferly::runtime
