#include "runtime/modules/MenuHost.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QVBoxLayout>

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
    // The client area's position and size: the same geometry that the
    // first activation of a selection screen gives back (setGeometry), so
    // a restart puts the window where it was. The frame's position would
    // creep by the title bar's height on every restart, as the window
    // system reports the frame only after the window has been placed.
    return m_window->geometry();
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
