#pragma once
// QtDialogs: message boxes and transient notices on Qt Widgets.
//
// A style number adds up three parts, as the suite writes them:
//   buttons  (style & 0x0F): 0 OK, 1 OK/Cancel, 2 Abort/Retry/Ignore,
//                            3 Yes/No/Cancel, 4 Yes/No, 5 Retry/Cancel;
//   icon     (style & 0xF0): 16 stop, 32 question mark, 48 exclamation, 64 information;
//   default  (style & 0xF00): 0 first button, 256 second, 512 third.
// Answers: 1 OK, 2 Cancel, 3 Abort, 4 Retry, 5 Ignore, 6 Yes, 7 No, -1 timed out.

#include "platform/Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace cofferly::platform {

class QtDialogs : public Dialogs {
public:
    // Boxes are modal to `parent` (the main window) when one is given, else
    // to the active window.
    explicit QtDialogs(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    int messageBox(const std::string& text, int style, const std::string& title,
                   int timeoutMs = 0) override;
    void notice(const std::string& text, int timeoutMs = 0) override;
    void noticeNoWait(const std::string& text) override;

private:
    QWidget* parentWidget() const;
    QPointer<QWidget> m_parent;
};

} // namespace cofferly::platform
