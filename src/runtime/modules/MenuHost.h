#pragma once
// The menu host: what the launcher's main window offers to every screen and
// module of the process - the workspace that screens open in, the menu bar
// with its default bar, the main window's geometry, the shutdown hook and the
// way to end the application. The launcher fills it in; tests may leave the
// window out (screens then open as top-level windows).

#include <QList>
#include <QMainWindow>
#include <QMargins>
#include <QMdiArea>
#include <QMenuBar>
#include <QPointer>
#include <QRect>

#include <functional>

namespace cofferly::runtime {

class MenuHost {
public:
    MenuHost() = default;

    void setMainWindow(QMainWindow* window, QMdiArea* workspace);
    QMainWindow* mainWindow() const { return m_window; }
    QMdiArea* workspace() const { return m_workspace; }

    // Shows a screen modeless: as a sub-window of the workspace when there is
    // one (returned), else as a window of its own (null returned).
    QWidget* showScreen(QWidget* screen, bool maximized = false);

    // Top and left of the main window's frame (its title bar's corner) with
    // the width and height of its client area (pixels); an empty rect
    // without a window. A frame above the screen's top reads as top 0.
    QRect mainGeometry() const;
    // Puts the main window back where mainGeometry() read it: the frame's
    // corner at the saved top and left, the client area at the saved size,
    // when the frame fits wholly on a screen's usable area. Otherwise it is
    // moved onto the screen that holds most of it (the nearest when none
    // does), and shrunk to that screen when it is larger.
    void placeMain(const QRect& saved);
    // The main window's client area at `wanted`, shrunk so that its frame
    // fits the primary screen's usable area (a first start on a small screen).
    void sizeMain(QSize wanted);
    // Where placeMain puts a window saved as `saved` (the frame's corner and
    // the client size) whose frame adds `frame` around the client area, on
    // screens with the usable areas `screens` (the first is the primary):
    // the frame's corner and the client size.
    static QRect placeOnScreen(const QRect& saved, const QMargins& frame,
                               const QList<QRect>& screens);

    // The bar that is up, and the default bar that a restore brings back.
    // The bars live in the window's menu area (owned by it): the bar that is
    // up is shown, the default bar is kept hidden while another is up, any
    // other replaced bar is deleted.
    void setBar(QMenuBar* bar);
    QMenuBar* bar() const { return m_bar; }
    void makeDefaultBar() { m_defaultBar = m_bar; }
    QMenuBar* defaultBar() const { return m_defaultBar; }
    void restoreDefaultBar();

    // The shutdown hook runs first whenever the program is asked to end.
    void setShutdownHook(std::function<void()> hook) { m_shutdownHook = std::move(hook); }
    void removeShutdownHook() { m_shutdownHook = {}; }
    bool hasShutdownHook() const { return static_cast<bool>(m_shutdownHook); }
    // Runs the hook when one is installed; returns whether one ran.
    bool runShutdownHook();

    // Ends the application (the event loop's quit; a test may record it).
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }
    void quit();
    bool quitRequested() const { return m_quitRequested; }

private:
    QList<QRect> screenAreas() const;
    QMargins frameMargins() const;

    QPointer<QMainWindow> m_window;
    QPointer<QMdiArea> m_workspace;
    QPointer<QMenuBar> m_bar;
    QPointer<QMenuBar> m_defaultBar;
    QPointer<QWidget> m_barArea;
    std::function<void()> m_shutdownHook;
    std::function<void()> m_quit;
    bool m_quitRequested = false;
};

} // namespace cofferly::runtime
