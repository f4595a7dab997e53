#include "platform/QtProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QProgressDialog>

namespace cofferly::platform {

namespace {

constexpr int kBarSteps = 1000; // the bar's range: done / total in thousandths
constexpr int kBarWidth = 360;  // pixels: room for a caption and a bar that reads

// The bar of a pass stays until the pass ends: a close from the window
// system (its close box, Alt+F4) reaches it while the pass runs, and
// Escape has nothing to cancel.
class PassBar final : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void closeEvent(QCloseEvent* e) override { e->ignore(); }
    void reject() override {}
};

} // namespace

QtProgress::QtProgress(QWidget* parent) : m_parent(parent) {}

QtProgress::~QtProgress() = default;

void QtProgress::begin(const std::string& caption, std::uint64_t total) {
    if (m_depth++ == 0) {
        m_sinceBegin.start();
        // The work before a pass (opening tables, preparing the accounts) did
        // not let the loop turn: the window paints what it has now, and the
        // pass's own pumps follow every kPumpMs.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sincePump.start();
    }
    m_caption = caption;
    m_total = total;
    m_done = 0;
    if (m_bar)
        showValue();
}

void QtProgress::reached(std::uint64_t done) {
    m_done = done;
    if (m_sincePump.elapsed() < kPumpMs)
        return;
    if (!m_bar && m_sinceBegin.elapsed() >= kShowAfterMs) {
        QWidget* parent = m_parent ? m_parent.data() : QApplication::activeWindow();
        m_bar = std::make_unique<PassBar>(parent);
        m_bar->setObjectName(QStringLiteral("progressBar"));
        m_bar->setCancelButton(nullptr);
        m_bar->setAutoClose(false);
        m_bar->setAutoReset(false);
        m_bar->setMinimumDuration(0);
        m_bar->setWindowModality(Qt::NonModal);
        // The keyboard stays where it was: keys typed meanwhile go to the
        // screen once the pass is over.
        m_bar->setAttribute(Qt::WA_ShowWithoutActivating);
        m_bar->setWindowFlag(Qt::WindowDoesNotAcceptFocus);
        showValue();
        m_bar->setMinimumWidth(kBarWidth);
        m_bar->adjustSize();
        m_bar->show();
    } else if (m_bar) {
        showValue();
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sincePump.start();
}

void QtProgress::end() {
    if (m_depth == 0 || --m_depth > 0)
        return;
    if (m_bar) {
        m_bar->hide();
        m_bar.reset();
    }
    passEnded();
}

void QtProgress::showValue() {
    m_bar->setLabelText(QString::fromStdString(m_caption));
    m_bar->setWindowTitle(QString::fromStdString(m_caption));
    if (m_total == 0) {
        m_bar->setRange(0, 0); // a moving bar: the number of steps is not known
        return;
    }
    m_bar->setRange(0, kBarSteps);
    const std::uint64_t done = std::min(m_done, m_total);
    m_bar->setValue(static_cast<int>(done * kBarSteps / m_total));
}

} // namespace cofferly::platform
