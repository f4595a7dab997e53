#pragma once
// QtProgress: the progress of long passes on Qt Widgets.
//
// Nothing shows for a pass that ends within kShowAfterMs; a longer one gets
// a bar (a QProgressDialog without a cancel button, shown without taking
// the keyboard focus) with the pass's caption. As a pass begins, and then
// every kPumpMs while it runs, the event loop turns, but for window-system
// events only (painting, resizing, moving, timers): keys and clicks wait until the pass
// is over and are then delivered in order, so no key is lost and nothing
// the user does can start a second pass inside the first or close the
// screen under it.

#include "platform/QueuedProgress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <memory>

class QProgressDialog;

namespace cofferly::platform {

class QtProgress : public QueuedProgress {
public:
    static constexpr int kShowAfterMs = 300;
    static constexpr int kPumpMs = 40;

    // The bar is centred over `parent` (the main window) when one is given.
    explicit QtProgress(QWidget* parent = nullptr);
    ~QtProgress() override;
    void setParent(QWidget* parent) { m_parent = parent; }

    void begin(const std::string& caption, std::uint64_t total) override;
    void reached(std::uint64_t done) override;
    void end() override;

    // The bar now shown, null when none (for tests).
    QProgressDialog* bar() const { return m_bar.get(); }

protected:
    bool passRunning() const override { return m_depth > 0; }

private:
    void showValue();

    QPointer<QWidget> m_parent;
    int m_depth = 0;
    std::string m_caption;
    std::uint64_t m_total = 0;
    std::uint64_t m_done = 0;
    QElapsedTimer m_sinceBegin;
    QElapsedTimer m_sincePump;
    std::unique_ptr<QProgressDialog> m_bar;
};

} // namespace cofferly::platform
