#pragma once
// Checks of the engine's numbered rules (DbfTable.h: locking order and
// durability rules; CdxIndex.h: rules 1-9), compiled in with
// COFFERLY_ENGINE_CHECKS (the asan and ci builds) and to nothing without.
// A violated rule is a bug of ours, never bad input: it aborts at once,
// naming the rule, before the damage reaches the files.
//
// Asserted (and where):
// - table locking order 1-4 (record, header, memo, index): a lock is only
//   requested while no lock below it is held (DbfTable hold*, writeMemo);
// - table write rules: a record is written under its record lock (change)
//   or the header lock (append), the index only under the index lock,
//   unless exclusive use or the table lock keeps every writer out
//   (DbfTable storeRecord, storeAppend, indexRecord);
// - index rule 1: an update uses no cached page before it has checked the
//   change counter (refresh) (CdxIndex slot);
// - index rule 2: an update bumps the change counter once, before it writes
//   any page (CdxIndex bumpCounter, writePage, storeEncoded);
// - index rule 4: the entries of a node written are in key, then record
//   number order (CdxIndex storeEncoded);
// - index rule 5: an interior entry written equals the last entry of its
//   child, wherever that child is in the cache (CdxIndex storeEncoded).
// Rules 4 and 5 excuse what the file broke before the update (a node stored
// out of order, an entry kept beside a child it never named): that is
// damage, which verify reports and reindex repairs (CdxChecks.cpp).

#include <algorithm>
#include <cstdint>
#include <vector>

namespace cofferly::tablestore::checks {

#if defined(COFFERLY_ENGINE_CHECKS)
inline constexpr bool kOn = true;
#else
inline constexpr bool kOn = false;
#endif

// Writes "engine rule violated: <rule> (<condition>, <file>:<line>)" to
// stderr and aborts.
[[noreturn]] void violated(const char* rule, const char* condition, const char* file, int line);

} // namespace cofferly::tablestore::checks

#define COFFERLY_ENGINE_CHECK(condition, rule)                                                     \
    do {                                                                                           \
        if constexpr (::cofferly::tablestore::checks::kOn) {                                       \
            if (!(condition))                                                                      \
                ::cofferly::tablestore::checks::violated(rule, #condition, __FILE__, __LINE__);    \
        }                                                                                          \
    } while (0)

namespace cofferly::tablestore::checks {

// --- table locking order: the levels as bits of a mask of held locks
enum Level : unsigned { kRecordLock = 1, kHeaderLock = 2, kMemoLock = 4, kIndexLock = 8 };
// `taking` may be requested while `held` holds no lock of a higher level.
constexpr bool mayTake(unsigned taking, unsigned held) {
    return (held & ~((taking << 1) - 1)) == 0;
}

// --- index rules 1 and 2, followed through one update at a time
class IndexUpdateRules {
public:
    class Update {
    public:
        explicit Update(IndexUpdateRules& r) : m_r(r) {
            if (m_r.m_depth++ == 0)
                m_r.reset();
        }
        ~Update() {
            if (--m_r.m_depth == 0)
                m_r.reset();
        }
        Update(const Update&) = delete;
        Update& operator=(const Update&) = delete;

    private:
        IndexUpdateRules& m_r;
    };

    // Brackets one update call (insert, remove, replace, insertKey, removeKey).
    [[nodiscard]] Update update() { return Update(*this); }
    void counterChecked() { m_checked = true; }
    void counterBumped();
    // A page (or a tag header) at `offset` is about to be written.
    void pageWritten(std::uint32_t offset);
    void cachedPageUsed() const;
    // Whether the update under way has written the page at `offset`.
    bool writtenThisUpdate(std::uint32_t offset) const {
        return std::find(m_written.begin(), m_written.end(), offset) != m_written.end();
    }

private:
    void reset() {
        m_bumped = m_checked = false;
        m_written.clear();
    }

    int m_depth = 0;
    bool m_bumped = false;
    bool m_checked = false;
    std::vector<std::uint32_t> m_written; // with engine checks on, in an update
};

inline void IndexUpdateRules::counterBumped() {
    COFFERLY_ENGINE_CHECK(m_depth == 0 || !m_bumped,
                          "index rule 2: an update bumps the change counter once");
    m_bumped = true;
}

inline void IndexUpdateRules::pageWritten(std::uint32_t offset) {
    COFFERLY_ENGINE_CHECK(m_depth == 0 || m_bumped,
                          "index rule 2: the change counter is bumped before any page is written");
    if constexpr (kOn) {
        if (m_depth > 0)
            m_written.push_back(offset);
    }
}

inline void IndexUpdateRules::cachedPageUsed() const {
    COFFERLY_ENGINE_CHECK(m_depth == 0 || m_checked,
                          "index rule 1: no cached page is used before the change counter is "
                          "checked");
}

} // namespace cofferly::tablestore::checks
