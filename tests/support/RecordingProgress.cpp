/*
 * Records progress passes and fails the running test when calls do not pair up. Open passes form a
 * stack, so a report goes to the innermost one. Finished passes stay in the list.
 */
#include "support/RecordingProgress.h"

#include <gtest/gtest.h>

namespace cofferly::testing {

void RecordingProgress::begin(const std::string& caption, std::uint64_t total) {
    Pass p;
    p.caption = caption;
    p.total = total;
    // Counts the passes already open: 0 for an outer pass, 1 for one begun inside it.
    p.depth = static_cast<int>(m_open.size());
    m_passes.push_back(std::move(p));
    // An index, because adding a pass may move the vector's elements.
    m_open.push_back(m_passes.size() - 1);
}

void RecordingProgress::reached(std::uint64_t done) {
    if (m_open.empty()) {
        ADD_FAILURE() << "progress reported with no pass under way: " << done;
        return;
    }
    Pass& p = m_passes[m_open.back()];
    p.values.push_back(done);
    if (onReached)
        onReached(p);
}

void RecordingProgress::end() {
    if (m_open.empty()) {
        ADD_FAILURE() << "a pass ended that never began";
        return;
    }
    m_passes[m_open.back()].ended = true;
    m_open.pop_back();
    passEnded();
}

void RecordingProgress::release() {
    if (holds() == 0) {
        ADD_FAILURE() << "a hold ended that never began";
        return;
    }
    QueuedProgress::release();
}

std::vector<RecordingProgress::Pass> RecordingProgress::passes(const std::string& caption) const {
    std::vector<Pass> out;
    for (const Pass& p : m_passes)
        if (p.caption == caption)
            out.push_back(p);
    return out;
}

} // namespace cofferly::testing
