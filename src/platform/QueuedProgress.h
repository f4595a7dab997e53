#pragma once
// QueuedProgress: the part of a Progress that puts work off while a pass or
// a hold is under way and runs it afterwards, shared by the screen's
// progress and its test double so that both wait the same way.
//
// A class built on it says whether a pass is running (passRunning) and calls
// passEnded() when its outermost pass ends.

#include "platform/Progress.h"

#include <QObject>

#include <functional>
#include <vector>

namespace cofferly::platform {

class QueuedProgress : public Progress {
public:
    void hold() override { ++m_holds; }
    void release() override;
    bool busy() const final { return passRunning() || m_holds > 0; }
    void afterPasses(std::function<void()> work) override;

protected:
    virtual bool passRunning() const = 0;
    // Work put off starts from the event loop once nothing is busy any more.
    void passEnded() { scheduleAfterPasses(); }
    int holds() const { return m_holds; }

private:
    void scheduleAfterPasses();
    void runAfterPasses();

    int m_holds = 0;
    bool m_runningAfter = false;                // runAfterPasses is at work
    std::vector<std::function<void()>> m_after; // put off until nothing is busy
    // The context of the zero-timer that runs m_after: going with this
    // object, it takes a timer still pending with it.
    QObject m_afterContext;
};

} // namespace cofferly::platform
