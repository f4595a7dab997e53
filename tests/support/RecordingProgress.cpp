#include "support/RecordingProgress.h"

#include <gtest/gtest.h>

#include <QTimer>

namespace cofferly::testing {

void RecordingProgress::begin(const std::string& caption, std::uint64_t total) {
    Pass p;
    p.caption = caption;
    p.total = total;
    p.depth = static_cast<int>(m_open.size());
    m_passes.push_back(std::move(p));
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
    scheduleAfterPasses();
}

void RecordingProgress::release() {
    if (m_holds == 0) {
        ADD_FAILURE() << "a hold ended that never began";
        return;
    }
    if (--m_holds == 0)
        scheduleAfterPasses();
}

void RecordingProgress::scheduleAfterPasses() {
    if (!busy() && !m_after.empty())
        // From the event loop, as the screen's progress does: the caller
        // still holds its tables now.
        QTimer::singleShot(0, &m_afterContext, [this] { runAfterPasses(); });
}

void RecordingProgress::runAfterPasses() {
    // Once at a time: a box of the work now running turns the event loop,
    // and the next in line waits for that work to return.
    if (m_runningAfter)
        return;
    m_runningAfter = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_runningAfter};
    while (!busy() && !m_after.empty()) {
        std::function<void()> work = std::move(m_after.front());
        m_after.erase(m_after.begin());
        work();
    }
}

void RecordingProgress::afterPasses(std::function<void()> work) {
    if (!busy() && m_after.empty())
        work();
    else
        m_after.push_back(std::move(work));
}

std::vector<RecordingProgress::Pass> RecordingProgress::passes(const std::string& caption) const {
    std::vector<Pass> out;
    for (const Pass& p : m_passes)
        if (p.caption == caption)
            out.push_back(p);
    return out;
}

} // namespace cofferly::testing
