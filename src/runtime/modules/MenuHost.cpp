#include "runtime/modules/MenuHost.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

namespace cofferly::runtime {

void MenuHost::setMainWindow(QMainWindow* window, QMdiArea* workspace) {
    m_window = window;
    m_workspace = workspace;
}

QWidget* MenuHost::showScreen(QWidget* screen, bool maximized) {
    if (!screen)
        return nullptr;
    if (m_workspace) {
        QMdiSubWindow* sub = m_workspace->addSubWindow(screen);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setObjectName(screen->objectName() + "_window");
        sub->setWindowTitle(screen->windowTitle());
        if (maximized)
            sub->showMaximized();
        else
            sub->show();
        m_workspace->setActiveSubWindow(sub);
        return sub;
    }
    if (maximized)
        screen->showMaximized();
    else
        screen->show();
    return nullptr;
}

QRect MenuHost::mainGeometry() const {
    if (!m_window)
        return {};
    // The frame's corner and the client size: what placeMain puts back.
    const QPoint corner = m_window->frameGeometry().topLeft();
    return QRect(QPoint(corner.x(), std::max(0, corner.y())), m_window->size());
}

QPoint MenuHost::titleBarOnScreen(QPoint frameTopLeft, QSize size, int titleHeight,
                                  const QList<QRect>& screens) {
    if (screens.isEmpty())
        return frameTopLeft;
    // Enough of the title bar to take hold of it and drag the window.
    const int grip = std::min(size.width(), 100);
    const QRect bar(frameTopLeft, QSize(size.width(), titleHeight));
    for (const QRect& s : screens) {
        const QRect on = s.intersected(bar);
        if (on.height() == bar.height() && on.width() >= grip)
            return frameTopLeft;
    }
    // The screen nearest to the asked-for corner takes the window.
    const QRect* nearest = &screens.front();
    long best = -1;
    for (const QRect& s : screens) {
        const int dx = std::max({s.left() - bar.left(), 0, bar.left() - s.right()});
        const int dy = std::max({s.top() - bar.top(), 0, bar.top() - s.bottom()});
        const long d = static_cast<long>(dx) * dx + static_cast<long>(dy) * dy;
        if (best < 0 || d < best) {
            best = d;
            nearest = &s;
        }
    }
    const QRect& s = *nearest;
    const int x = std::clamp(frameTopLeft.x(), s.left() - size.width() + grip,
                             std::max(s.left(), s.right() + 1 - grip));
    const int y =
        std::clamp(frameTopLeft.y(), s.top(), std::max(s.top(), s.bottom() + 1 - titleHeight));
    return QPoint(x, y);
}

void MenuHost::placeMain(const QRect& saved) {
    if (!m_window || saved.isEmpty())
        return;
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            screens.append(s->availableGeometry());
    // The frame's own title bar height once the window system has framed the
    // window, else the style's.
    int title = m_window->geometry().top() - m_window->frameGeometry().top();
    if (title <= 0)
        title = m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QPoint corner = titleBarOnScreen(saved.topLeft(), saved.size(), title, screens);
    m_window->resize(saved.size());
    // The frame's corner, also while the window system has not yet told the
    // window how wide its frame is (a move() would then place the client
    // area there, one title bar higher than saved).
    if (QWindow* handle = m_window->windowHandle())
        handle->setFramePosition(corner);
    else
        m_window->move(corner);
}

void MenuHost::setBar(QMenuBar* bar) {
    if (m_window && bar) {
        // The window's menu area holds every bar; replacing the window's menu
        // widget would delete the bar it replaces, the default one included.
        if (!m_barArea || m_window->menuWidget() != m_barArea) {
            m_barArea = new QWidget(m_window);
            m_barArea->setObjectName("menuArea");
            auto* layout = new QVBoxLayout(m_barArea);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            m_window->setMenuWidget(m_barArea);
        }
        if (bar->parentWidget() != m_barArea) {
            bar->setParent(m_barArea);
            m_barArea->layout()->addWidget(bar);
        }
        // The bar it replaces goes, unless it is the default bar, which is
        // only hidden until a restore brings it back.
        for (QMenuBar* other : m_barArea->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly)) {
            if (other == bar)
                continue;
            other->hide();
            if (other != m_defaultBar)
                other->deleteLater();
        }
        bar->show();
    }
    m_bar = bar;
}

void MenuHost::restoreDefaultBar() {
    if (m_defaultBar)
        setBar(m_defaultBar);
}

bool MenuHost::runShutdownHook() {
    if (!m_shutdownHook)
        return false;
    auto hook = m_shutdownHook; // the hook may remove itself
    hook();
    return true;
}

void MenuHost::quit() {
    m_quitRequested = true;
    if (m_quit)
        m_quit();
    else if (QCoreApplication::instance())
        QCoreApplication::exit(0); // every loop ends; no window is asked to close
}

} // namespace cofferly::runtime
