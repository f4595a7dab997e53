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

#include <cstdint>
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
};

// A Progress that shows nothing, for runs nobody watches.
class NoProgress final : public Progress {
public:
    void begin(const std::string&, std::uint64_t) override {}
    void reached(std::uint64_t) override {}
    void end() override {}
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

} // namespace cofferly::platform
