#pragma once
// RecordingProgress: the Progress double. Every pass is recorded with its
// caption, its number of steps, every value it reported and whether it
// ended; a pass begun inside another is recorded as nested, which the
// overview's passes never are.
//
//   t.progress.onReached = [&](const RecordingProgress::Pass& p) { ... };
//   ... run the pass ...
//   ASSERT_EQ(t.progress.passes().size(), 1u);
//   EXPECT_EQ(t.progress.passes()[0].caption, "Calculating the forecast");

#include "platform/QueuedProgress.h"

#include <functional>
#include <string>
#include <vector>

namespace cofferly::testing {

class RecordingProgress : public platform::QueuedProgress {
public:
    struct Pass {
        std::string caption;
        std::uint64_t total = 0;
        std::vector<std::uint64_t> values;
        bool ended = false;
        int depth = 0; // 0 for a pass begun while no other ran
    };

    // Called at every reached() with the pass under way, as a long pass
    // would let the event loop run then.
    std::function<void(const Pass&)> onReached;

    void begin(const std::string& caption, std::uint64_t total) override;
    void reached(std::uint64_t done) override;
    void end() override;
    // A release without a hold fails the test; otherwise as the screen's.
    void release() override;

    const std::vector<Pass>& passes() const { return m_passes; }
    // The passes whose caption is `caption`.
    std::vector<Pass> passes(const std::string& caption) const;
    bool running() const { return !m_open.empty(); }
    void clear() { m_passes.clear(); }

protected:
    bool passRunning() const override { return running(); }

private:
    std::vector<Pass> m_passes;
    std::vector<std::size_t> m_open; // indexes of the passes begun and not ended
};

} // namespace cofferly::testing
