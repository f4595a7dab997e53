#include "platform/QueuedProgress.h"

#include <QTimer>

namespace cofferly::platform {

void QueuedProgress::release() {
    if (m_holds > 0 && --m_holds == 0)
        scheduleAfterPasses();
}

void QueuedProgress::afterPasses(std::function<void()> work) {
    // Behind what was put off before, whose timer is still pending.
    if (!busy() && m_after.empty()) {
        work();
        return;
    }
    m_after.push_back(std::move(work));
}

void QueuedProgress::scheduleAfterPasses() {
    if (!busy() && !m_after.empty())
        // From the event loop: the caller still holds its tables now.
        QTimer::singleShot(0, &m_afterContext, [this] { runAfterPasses(); });
}

void QueuedProgress::runAfterPasses() {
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

} // namespace cofferly::platform
