#pragma once
// The launcher's main window: the application menu bar on top and the
// workspace (a QMdiArea) that every screen of the suite opens in. A request
// to close it runs the shutdown hook first.

#include <QMainWindow>

#include <string>

class QMdiArea;

namespace cofferly {
class Session;
}

namespace cofferly::runtime {
class MenuHost;
}

namespace cofferly::launcher {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(Session& session, runtime::MenuHost& menus, QWidget* parent = nullptr);

    QMdiArea* workspace() const { return m_workspace; }

    // "Cofferly 4 - Software for Personal Finances." and the maker's notice.
    static std::string caption(const std::string& notice);

    // The screen probe `gethandw`: the size a maximized, empty window gets in
    // the workspace with the status bar off; fills `scrheight` and
    // `scrwidth`.
    void probeScreen();

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    Session& m_session;
    runtime::MenuHost& m_menus;
    QMdiArea* m_workspace;
};

} // namespace cofferly::launcher
