#pragma once
// A program-selection screen as the workspace's backdrop: a sub-window
// without a frame that always fills the workspace (following it as the main
// window is resized) and stays behind every other screen, also when it is
// clicked and takes the focus. A workspace smaller than the screen needs
// scrolls it. It is not "maximized" in the workspace's
// sense, so module screens opened in front keep their own size.

class QMdiSubWindow;

namespace cofferly::launcher {

void makeBackdrop(QMdiSubWindow* sub);

} // namespace cofferly::launcher
