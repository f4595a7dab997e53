#pragma once
// Commands that both menu bars share: the Edit popup's, which act on the
// control that has the focus (the line edit inside an editable list), and
// the desktop accessories of the Tools popup.

#include "launcher/MenuTable.h"

#include <QString>

#include <QStringList>

#include <functional>

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

// Asks for a text (Find/Replace); empty = cancelled.
using AskText = std::function<QString(const QString& caption, const QString& label)>;

// The toolkit's own text prompt.
QString askTextDefault(const QString& caption, const QString& label);

// Runs Undo, Cut, Copy, Paste, Select All, Find or Replace on the focused
// control; any other action, or no focused control, does nothing.
void runEditCommand(MenuAction action, const AskText& askText);

// Starts a desktop program; false when none could be started.
using StartProgram = std::function<bool(const QStringList& candidates)>;

// Desktop calculators and calendars tried in order.
QStringList calculatorCandidates();
QStringList calendarCandidates();

// Calculator or Calendar: starts the first desktop program found, else says
// that there is none (style 48, "Warning").
void runAccessory(Session& session, MenuAction action, const StartProgram& start);

} // namespace cofferly::launcher
