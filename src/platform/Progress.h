#pragma once
// Progress: how a long pass (building the overview's work tables, the
// forecast, the potential-problems pass over every transaction) shows that
// it is working. The pass says what it does and how many steps it has, then
// reports the steps behind it now and then; the implementation decides
// whether anything shows (a bar after a short delay) and keeps the window
// alive meanwhile. Tests use a double that records what was reported.
//
// One pass at a time: a pass that begins while another is under way takes
// the bar over (its caption and steps), and the bar goes when the outer one
// ends.
//
// While a pass runs, the event loop it keeps alive still delivers timers,
// socket notifiers (a termination signal) and window-system requests. Work
// that must not run inside a pass (the shutdown procedure, closing the main
// window) asks for afterPasses() instead of running at once.
//
// A hold makes the same wait span more than one pass: a screen whose one
// change runs several passes with boxes between them holds the progress for
// the whole change (ProgressHold), so work asked for from a box's own event
// loop waits for the change to end. A hold shows nothing.

#include <cstdint>
#include <functional>
#include <string>

namespace cofferly::platform {

class Progress {
public:
    virtual ~Progress() = default;
    // A pass of `total` steps starts (0: the number is not known).
    virtual void begin(const std::string& caption, std::uint64_t total) = 0;
    // `done` steps of the pass are behind it; never more than `total`.
    virtual void reached(std::uint64_t done) = 0;
    // The pass is over (finished, or left by a failure).
    virtual void end() = 0;
    // A hold begins / ends; holds nest.
    virtual void hold() = 0;
    virtual void release() = 0;
    // True while a pass or a hold is under way.
    virtual bool busy() const = 0;
    // Runs `work` at once when no pass or hold is under way; otherwise from
    // the event loop once the outermost pass and every hold have ended and
    // their callers have returned there (and no new one has begun
    // meanwhile), in the order asked for.
    virtual void afterPasses(std::function<void()> work) = 0;
};

// A Progress that shows nothing, for runs nobody watches.
class NoProgress final : public Progress {
public:
    void begin(const std::string&, std::uint64_t) override {}
    void reached(std::uint64_t) override {}
    void end() override {}
    void hold() override {}
    void release() override {}
    bool busy() const override { return false; }
    void afterPasses(std::function<void()> work) override { work(); }
};

// One pass, begun when made and ended when it goes (also when a failure
// leaves the pass), so a bar never outlives its pass.
class ProgressPass {
public:
    ProgressPass(Progress& progress, const std::string& caption, std::uint64_t total)
        : m_progress(progress), m_total(total) {
        m_progress.begin(caption, total);
    }
    ~ProgressPass() { m_progress.end(); }
    ProgressPass(const ProgressPass&) = delete;
    ProgressPass& operator=(const ProgressPass&) = delete;

    // Reports `done` (at most `total`) unless it was the last value reported.
    void reached(std::uint64_t done) {
        const std::uint64_t d = m_total > 0 && done > m_total ? m_total : done;
        if (m_reported && d == m_done)
            return;
        m_done = d;
        m_reported = true;
        m_progress.reached(m_done);
    }
    // Every step is behind: the pass finished.
    void finished() { reached(m_total); }

private:
    Progress& m_progress;
    std::uint64_t m_total;
    std::uint64_t m_done = 0;
    bool m_reported = false;
};

// One hold, begun when made and ended when it goes.
class ProgressHold {
public:
    explicit ProgressHold(Progress& progress) : m_progress(progress) { m_progress.hold(); }
    ~ProgressHold() { m_progress.release(); }
    ProgressHold(const ProgressHold&) = delete;
    ProgressHold& operator=(const ProgressHold&) = delete;

private:
    Progress& m_progress;
};

} // namespace cofferly::platform
