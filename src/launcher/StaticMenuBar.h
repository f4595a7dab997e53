#pragma once
// The launcher's static menu bar, built from staticMenuTable(). Pads carry
// objectName "pad<Name>", their popups "pop<Name>", bars "bar<Name>_<n>"
// (separators included, as the popup's actions). The pads' own keys are the
// table's (File answers Alt+S, Setup Alt+F, Transactions Alt+P - the first
// pad holding a key answers it); they take precedence over the toolkit's
// Alt+letter access keys, which stay for the underline and for choosing a
// letter while the bar is active.

#include "launcher/MenuTable.h"

#include <QMenuBar>

#include <functional>
#include <string>

class QMenu;

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

class StaticMenuBar : public QMenuBar {
    Q_OBJECT
public:
    // How the accessories are reached; tests replace them.
    struct Accessories {
        // Starts a desktop program; false when none could be started.
        std::function<bool(const QStringList& candidates)> startProgram;
        // Asks for a text (Find/Replace); empty = cancelled.
        std::function<QString(const QString& caption, const QString& label)> askText;
        // The Reports pad: the help message screen of `callcode`.
        std::function<void()> openHelpMessage;
    };

    StaticMenuBar(Session& session, QWidget* parent = nullptr);

    void setAccessories(Accessories a);
    const Accessories& accessories() const { return m_accessories; }

    QAction* pad(const std::string& name) const;
    QMenu* popup(const std::string& name) const;
    QAction* bar(const std::string& padName, int number) const;

    // The pad that a key opens (the first in the table), null when none.
    const PadDef* padForKey(const QKeySequence& key) const;
    // Opens a pad: its popup, or its own action.
    void openPad(const PadDef& def);

    // Runs a table action (as choosing the bar does).
    void run(const PadDef& pad, const BarDef& bar);

    // Desktop calculators tried in order.
    static QStringList calculatorCandidates();
    static QStringList calendarCandidates();

protected:
    bool event(QEvent* e) override;

private:
    void build();
    void editAction(MenuAction action);
    void runPadAction(const PadDef& pad);

    Session& m_session;
    Accessories m_accessories;
};

// Starts the first program of `candidates` found on PATH, detached.
bool startDesktopProgram(const QStringList& candidates);

} // namespace cofferly::launcher
