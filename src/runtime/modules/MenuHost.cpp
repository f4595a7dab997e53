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

QRect MenuHost::placeOnScreen(const QRect& saved, const QMargins& frame,
                              const QList<QRect>& screens) {
    if (screens.isEmpty())
        return saved;
    const QRect outer = saved.marginsAdded(frame).translated(frame.left(), frame.top());
    for (const QRect& s : screens)
        if (s.contains(outer))
            return saved; // fits where it was: exactly as saved
    // The screen holding the most of the frame takes it; off every screen,
    // the one nearest to the asked-for corner.
    const QRect* best = &screens.front();
    long most = -1;
    for (const QRect& s : screens) {
        const QRect on = s.intersected(outer);
        const long area = on.isEmpty() ? 0 : static_cast<long>(on.width()) * on.height();
        if (area > most) {
            most = area;
            best = &s;
        }
    }
    if (most == 0) {
        long nearest = -1;
        for (const QRect& s : screens) {
            const int dx = std::max({s.left() - outer.left(), 0, outer.left() - s.right()});
            const int dy = std::max({s.top() - outer.top(), 0, outer.top() - s.bottom()});
            const long d = static_cast<long>(dx) * dx + static_cast<long>(dy) * dy;
            if (nearest < 0 || d < nearest) {
                nearest = d;
                best = &s;
            }
        }
    }
    const QRect& s = *best;
    // A size saved on a larger screen shrinks to this one, frame included.
    const QSize size(
        std::max(1, std::min(saved.width(), s.width() - frame.left() - frame.right())),
        std::max(1, std::min(saved.height(), s.height() - frame.top() - frame.bottom())));
    const int outerW = size.width() + frame.left() + frame.right();
    const int outerH = size.height() + frame.top() + frame.bottom();
    const int x = std::clamp(saved.left(), s.left(), std::max(s.left(), s.right() + 1 - outerW));
    const int y = std::clamp(saved.top(), s.top(), std::max(s.top(), s.bottom() + 1 - outerH));
    return QRect(QPoint(x, y), size);
}

QList<QRect> MenuHost::screenAreas() const {
    QList<QRect> screens;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        screens.append(primary->availableGeometry());
    for (QScreen* s : QGuiApplication::screens())
        if (s != QGuiApplication::primaryScreen())
            screens.append(s->availableGeometry());
    return screens;
}

QMargins MenuHost::frameMargins() const {
    // The frame's own edges once the window system has framed the window,
    // else the style's title bar height and no borders.
    const QRect inner = m_window->geometry();
    const QRect outer = m_window->frameGeometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    if (frame.top() <= 0)
        return QMargins(0, m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0);
    return frame;
}

void MenuHost::placeMain(const QRect& saved) {
    if (!m_window || saved.isEmpty())
        return;
    const QRect placed = placeOnScreen(saved, frameMargins(), screenAreas());
    m_window->resize(placed.size());
    // The frame's corner, also while the window system has not yet told the
    // window how wide its frame is (a move() would then place the client
    // area there, one title bar higher than saved).
    if (QWindow* handle = m_window->windowHandle())
        handle->setFramePosition(placed.topLeft());
    else
        m_window->move(placed.topLeft());
}

void MenuHost::sizeMain(QSize wanted) {
    if (!m_window || wanted.isEmpty())
        return;
    const QList<QRect> screens = screenAreas();
    // Only the size: where a first window goes is the window system's choice.
    if (!screens.isEmpty())
        wanted = wanted.boundedTo(screens.front().size().shrunkBy(frameMargins()))
                     .expandedTo(QSize(1, 1));
    m_window->resize(wanted);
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
