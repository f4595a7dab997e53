#pragma once
// RecordLocks: the locks one change of shared records takes before it writes
// anything. Every lock is asked for in turn, each waited for up to a short
// time while another session holds it; when one is refused the change writes
// nothing and the user is told (recordInUseText()). Whatever was taken is
// released when the LockSet goes, so a refused change leaves no lock behind.
//
//   runtime::LockSet locks;
//   if (!locks.record(banks, recno) || !locks.record(rights, rightsRecno)) {
//       session.dialogs().messageBox(runtime::recordInUseText(), style::kExclamation,
//                                    runtime::kRecordInUseTitle);
//       return;                                  // nothing written
//   }
//   ... write both records, flush ...

#include "tablestore/Table.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cofferly::runtime {

// How long one lock is waited for while another session holds it.
inline constexpr int kLockWaitMs = 1500;

inline constexpr const char* kRecordInUseTitle = "Warning";
// The box shown (style 48) when a record or table is locked by another
// session: "This record is being changed by another user.", a blank line,
// "Nothing has been saved. Please try again in a moment."
std::string recordInUseText();

class LockSet {
public:
    explicit LockSet(int waitMs = kLockWaitMs) : m_waitMs(waitMs) {}
    ~LockSet();
    LockSet(const LockSet&) = delete;
    LockSet& operator=(const LockSet&) = delete;

    // Locks record `recno` of `t` (waiting up to the wait time); false when
    // another session keeps it locked. A record this set holds already is true.
    bool record(tablestore::Table& t, std::uint32_t recno);
    // Locks the whole table, as appending a record with a new key needs.
    bool table(tablestore::Table& t);
    // Releases everything now.
    void release();

private:
    int m_waitMs;
    std::vector<std::pair<tablestore::Table*, std::uint32_t>> m_records;
    std::vector<tablestore::Table*> m_tables;
};

} // namespace cofferly::runtime
