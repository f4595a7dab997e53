#include "platform/QtDialogs.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <utility>
#include <vector>

namespace cofferly::platform {
namespace {

QMessageBox::Icon iconOf(int style) {
    switch (style & 0xF0) {
    case 16:
        return QMessageBox::Critical;
    case 32:
        return QMessageBox::Question;
    case 48:
        return QMessageBox::Warning;
    case 64:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

// The buttons of a style with the answer each gives, in the order shown.
std::vector<std::pair<QMessageBox::StandardButton, int>> buttonsOf(int style) {
    using B = QMessageBox;
    switch (style & 0x0F) {
    case 1:
        return {{B::Ok, answer::kOk}, {B::Cancel, answer::kCancel}};
    case 2:
        return {{B::Abort, 3}, {B::Retry, 4}, {B::Ignore, 5}};
    case 3:
        return {{B::Yes, answer::kYes}, {B::No, answer::kNo}, {B::Cancel, answer::kCancel}};
    case 4:
        return {{B::Yes, answer::kYes}, {B::No, answer::kNo}};
    case 5:
        return {{B::Retry, 4}, {B::Cancel, answer::kCancel}};
    default:
        return {{B::Ok, answer::kOk}};
    }
}

// A frameless notice window: closes on a key, a click or its time-out.
class NoticeWindow : public QWidget {
public:
    NoticeWindow(const QString& text, QWidget* parent)
        : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        setAttribute(Qt::WA_ShowWithoutActivating, false);
        setObjectName("cofferlyNotice");
        auto* layout = new QVBoxLayout(this);
        auto* label = new QLabel(text, this);
        label->setObjectName("noticeText");
        label->setMargin(12);
        layout->addWidget(label);
        setStyleSheet("QWidget#cofferlyNotice { border: 1px solid palette(dark); }");
        adjustSize();
        if (parent) {
            move(parent->mapToGlobal(parent->rect().center()) - rect().center());
        }
    }
    // Called once, when the window closes for whatever reason.
    std::function<void()> onDone;

protected:
    void keyPressEvent(QKeyEvent*) override { close(); }
    void mousePressEvent(QMouseEvent*) override { close(); }
    void closeEvent(QCloseEvent* e) override {
        if (onDone) {
            auto f = std::move(onDone);
            onDone = nullptr;
            f();
        }
        QWidget::closeEvent(e);
    }
};

} // namespace

QWidget* QtDialogs::parentWidget() const {
    if (m_parent)
        return m_parent;
    return QApplication::activeWindow();
}

int QtDialogs::messageBox(const std::string& text, int style, const std::string& title,
                          int timeoutMs) {
    QMessageBox box(parentWidget());
    box.setObjectName("cofferlyMessageBox");
    box.setWindowTitle(QString::fromStdString(title));
    box.setText(QString::fromStdString(text));
    box.setTextFormat(Qt::PlainText);
    box.setIcon(iconOf(style));

    const auto buttons = buttonsOf(style);
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const auto& [b, a] : buttons)
        made.emplace_back(box.addButton(b), a);
    const std::size_t def = std::size_t((style & 0xF00) >> 8);
    const auto& [defaultButton, defaultAnswer] = made[def < made.size() ? def : 0];
    box.setDefaultButton(static_cast<QPushButton*>(defaultButton));
    // Escape answers Cancel where the box has it, else the default button
    // (No on the "Discard changes?" box), never a button that discards.
    QAbstractButton* escape = defaultButton;
    for (const auto& [btn, a] : made)
        if (a == answer::kCancel)
            escape = btn;
    box.setEscapeButton(escape);

    bool timedOut = false;
    QTimer timer;
    if (timeoutMs > 0) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &box, [&] {
            timedOut = true;
            box.done(0);
        });
        timer.start(timeoutMs);
    }
    box.exec();
    if (timedOut)
        return answer::kTimedOut;
    QAbstractButton* clicked = box.clickedButton();
    for (const auto& [btn, a] : made)
        if (btn == clicked)
            return a;
    // Ended without a click: closed by the window manager, or exec() returned
    // at once because the application is ending. Either way the user chose
    // nothing, so the box answers its default, the choice that keeps data.
    return defaultAnswer;
}

void QtDialogs::notice(const std::string& text, int timeoutMs) {
    auto* w = new NoticeWindow(QString::fromStdString(text), parentWidget());
    w->setAttribute(Qt::WA_DeleteOnClose);
    QEventLoop loop;
    w->onDone = [&loop] { loop.quit(); };
    if (timeoutMs > 0)
        QTimer::singleShot(timeoutMs, w, [w] { w->close(); });
    w->show();
    w->raise();
    w->activateWindow();
    w->setFocus();
    loop.exec();
}

void QtDialogs::noticeNoWait(const std::string& text) {
    auto* w = new NoticeWindow(QString::fromStdString(text), parentWidget());
    w->setAttribute(Qt::WA_DeleteOnClose);
    QTimer::singleShot(kNoWaitNoticeMs, w, [w] { w->close(); });
    w->show();
}

} // namespace cofferly::platform
