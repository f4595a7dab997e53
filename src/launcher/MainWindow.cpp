#include "launcher/MainWindow.h"

#include "runtime/ErrorTrap.h"
#include "runtime/PassGate.h"
#include "runtime/Session.h"
#include "runtime/modules/MenuHost.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>

namespace cofferly::launcher {

MainWindow::MainWindow(Session& session, runtime::MenuHost& menus, QWidget* parent)
    : QMainWindow(parent), m_session(session), m_menus(menus), m_workspace(new QMdiArea(this)) {
    setObjectName("mainWindow");
    m_workspace->setObjectName("workspace");
    m_workspace->setBackground(QBrush(QColor(0x4a, 0x6f, 0x8f)));
    // The program-selection screen fills the workspace; the screens opened
    // over it keep their own size and place, as saved.
    m_workspace->setOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    setCentralWidget(m_workspace);
    statusBar()->setObjectName("statusBar");
    // Closable, minimizable, maximizable and movable; starts normal.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    m_menus.setMainWindow(this, m_workspace);
}

std::string MainWindow::caption(const std::string& notice) {
    std::string c = "Cofferly 4 - Software for Personal Finances.";
    if (!notice.empty())
        c += " " + notice;
    return c;
}

void MainWindow::probeScreen() {
    // A maximized screen fills the workspace's viewport exactly, so its size
    // is read from the laid-out workspace rather than from an empty window
    // opened, painted and closed for the purpose (with the status bar off
    // while it is measured, as such a window would see it).
    statusBar()->hide();
    if (QLayout* l = layout())
        l->activate();
    const QSize area = m_workspace->viewport()->size();
    m_session.vars.set("scrheight", Value(area.height()));
    m_session.vars.set("scrwidth", Value(area.width()));
    statusBar()->show();
}

void MainWindow::closeEvent(QCloseEvent* e) {
    // Asked for while a long pass runs (the window system's close reaches
    // the event loop the pass keeps alive): the close comes once it is over.
    if (runtime::putOffDuringPass(m_session, [w = QPointer<MainWindow>(this)] {
            if (w)
                w->close();
        })) {
        e->ignore();
        return;
    }
    // The shutdown hook decides: MYshutdown records the geometry and ends
    // the program, or (with `pudoshutcode` false) leaves everything as it is.
    if (m_menus.hasShutdownHook()) {
        e->ignore();
        runtime::eventEntry(m_session, "ON SHUTDOWN", [&] { m_menus.runShutdownHook(); });
        return;
    }
    e->accept();
    m_menus.quit();
}

} // namespace cofferly::launcher
