/*
 * Carries out the Edit menu's commands on the control that has the focus, and starts the
 * calculator and calendar accessories. runEditCommand() calls the control's own slot by name for
 * the simple commands, and asks for text and hands over to findIn() or replaceIn() for the other
 * two. Asking for text and starting programs come in as callables, so a caller can supply its own.
 * Nothing is kept between calls: a repeated Find goes on from the control's own cursor or
 * selection.
 */
#include "launcher/MenuCommands.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"

#include <QApplication>
#include <QComboBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <string>

namespace cofferly::launcher {

namespace {

// The control that has the focus, or the line edit inside an editable list.
QWidget* focusedEditor() {
    QWidget* w = QApplication::focusWidget();
    // The edit slots belong to the inner line edit, not to the list around it. Without focus the
    // cast gives null, and null is returned.
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
        return combo->lineEdit();
    return w;
}

void findIn(QWidget* w, const QString& what) {
    if (auto* te = qobject_cast<QTextEdit*>(w)) {
        te->find(what);
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        pe->find(what);
    } else if (auto* le = qobject_cast<QLineEdit*>(w)) {
        // Starting one past the selection moves a repeated search on. In "banana", "an" is found
        // at 1, then from 2 at 3; from 4 there is no match and the selection stays.
        const int from = le->hasSelectedText() ? le->selectionStart() + 1 : 0;
        const int at = le->text().indexOf(what, from, Qt::CaseInsensitive);
        if (at >= 0)
            le->setSelection(at, static_cast<int>(what.size()));
    }
}

// Replaces every match in the whole text, whatever is selected, ignoring case: "a" by "b" turns
// "Aa" into "bb". Read-only controls keep their text.
void replaceIn(QWidget* w, const QString& what, const QString& with) {
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        if (!le->isReadOnly())
            le->setText(le->text().replace(what, with, Qt::CaseInsensitive));
    } else if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        if (!pe->isReadOnly())
            pe->setPlainText(pe->toPlainText().replace(what, with, Qt::CaseInsensitive));
    } else if (auto* te = qobject_cast<QTextEdit*>(w)) {
        if (!te->isReadOnly())
            te->setPlainText(te->toPlainText().replace(what, with, Qt::CaseInsensitive));
    }
}

} // namespace

QString askTextDefault(const QString& caption, const QString& label) {
    // Cancelling gives an empty string, which Find and the first question of Replace take as
    // nothing to do.
    return QInputDialog::getText(QApplication::activeWindow(), caption, label);
}

void runEditCommand(MenuAction action, const AskText& askText) {
    // Taken before any question is asked, since the dialog takes the focus away from the control.
    QWidget* w = focusedEditor();
    if (!w)
        return;
    const char* slot = nullptr;
    switch (action) {
    case MenuAction::Undo:
        slot = "undo";
        break;
    case MenuAction::Cut:
        slot = "cut";
        break;
    case MenuAction::Copy:
        slot = "copy";
        break;
    case MenuAction::Paste:
        slot = "paste";
        break;
    case MenuAction::SelectAll:
        slot = "selectAll";
        break;
    case MenuAction::Find: {
        const QString what = askText("Find", "Find what:");
        if (!what.isEmpty())
            findIn(w, what);
        return;
    }
    case MenuAction::Replace: {
        const QString what = askText("Replace", "Find what:");
        if (what.isEmpty())
            return;
        replaceIn(w, what, askText("Replace", "Replace with:"));
        return;
    }
    // Actions that are not edit commands stop here, so `slot` is set whenever the lookup below is
    // reached.
    default:
        return;
    }
    // Every text control of the toolkit offers these as slots; a control
    // without one is left alone.
    const int index = w->metaObject()->indexOfMethod((std::string(slot) + "()").c_str());
    // The lookup needs the full signature, "undo()", while the call takes the bare name, "undo".
    if (index >= 0)
        QMetaObject::invokeMethod(w, slot);
}

QStringList calculatorCandidates() {
    return {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"};
}

QStringList calendarCandidates() {
    return {"gnome-calendar", "korganizer", "evolution", "orage"};
}

// `start` gets the whole list of candidates, and a false result brings up the message. Other
// actions are ignored.
void runAccessory(Session& session, MenuAction action, const StartProgram& start) {
    if (action == MenuAction::Calculator) {
        if (!start(calculatorCandidates()))
            session.dialogs().messageBox("No calculator program was found on this computer",
                                         platform::style::kExclamation, "Warning");
    } else if (action == MenuAction::Calendar) {
        if (!start(calendarCandidates()))
            session.dialogs().messageBox("No calendar or diary program was found on this computer",
                                         platform::style::kExclamation, "Warning");
    }
}

} // namespace cofferly::launcher
