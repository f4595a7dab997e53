/*
 * Turns the entries of staticMenuTable() into a Qt menu bar and carries out what is chosen from
 * it. A pad with bars becomes a popup whose bars lead to run(), which picks the work by the bar's
 * action; a pad without bars is a plain action that leads to runPadAction(). Keys take another
 * path: event() asks padForKey() for the pad and openPad() opens it or runs it. The object names
 * given while building are what the lookups search for later. The handlers hold references to
 * table entries, so the table must stay in place as long as the bar lives.
 */
#include "launcher/StaticMenuBar.h"

#include "launcher/MenuCommands.h"

#include "platform/Dialogs.h"
#include "runtime/ErrorTrap.h"
#include "runtime/Session.h"
#include "runtime/modules/Launching.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QShortcutEvent>
#include <QStandardPaths>

namespace cofferly::launcher {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Bar 3 of a pad named File gives "barFile_3".
QString barName(const PadDef& pad, const BarDef& bar) {
    return q("bar" + pad.name + "_" + std::to_string(bar.number));
}

} // namespace

// A candidate that is found but fails to start does not end the search; the next one is tried. An
// empty list gives false.
bool startDesktopProgram(const QStringList& candidates) {
    for (const QString& name : candidates) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty() && QProcess::startDetached(path, {}))
            return true;
    }
    return false;
}

QStringList StaticMenuBar::calculatorCandidates() {
    // The namespace qualifier is needed: without it the name would resolve to this member and call
    // itself without end.
    return launcher::calculatorCandidates();
}

QStringList StaticMenuBar::calendarCandidates() {
    return launcher::calendarCandidates();
}

StaticMenuBar::StaticMenuBar(Session& session, QWidget* parent)
    : QMenuBar(parent), m_session(session) {
    setObjectName("staticMenuBar");
    setNativeMenuBar(false);
    // The defaults cover starting programs and asking for text; openHelpMessage stays empty until
    // setAccessories() supplies it.
    m_accessories.startProgram = &startDesktopProgram;
    m_accessories.askText = &askTextDefault;
    build();
}

void StaticMenuBar::setAccessories(Accessories a) {
    // An empty member leaves the current function in place, so a caller can replace one accessory
    // without restating the others.
    if (a.startProgram)
        m_accessories.startProgram = std::move(a.startProgram);
    if (a.askText)
        m_accessories.askText = std::move(a.askText);
    if (a.openHelpMessage)
        m_accessories.openHelpMessage = std::move(a.openHelpMessage);
}

void StaticMenuBar::build() {
    clear();
    for (const PadDef& def : staticMenuTable()) {
        QAction* padAction = nullptr;
        if (def.bars.empty()) {
            padAction = addAction(q(markedPrompt(def.prompt, def.accessKey)));
            connect(padAction, &QAction::triggered, this, [this, &def] { runPadAction(def); });
        } else {
            // The bar must be the menu's parent, because popup() searches direct children only.
            auto* menu = new QMenu(q(markedPrompt(def.prompt, def.accessKey)), this);
            menu->setObjectName(q("pop" + def.name));
            for (const BarDef& b : def.bars) {
                QAction* a = b.separator()
                                 ? menu->addSeparator()
                                 : menu->addAction(q(markedPrompt(b.prompt, b.accessKey)));
                // Separators get a name and number too, before the loop skips the rest for them,
                // so bar() can find them like other bars.
                a->setObjectName(barName(def, b));
                a->setProperty("barNumber", b.number);
                if (b.separator())
                    continue;
                if (!b.message.empty())
                    a->setStatusTip(q(b.message));
                if (!b.shortcut.empty())
                    a->setShortcut(QKeySequence(q(b.shortcut)));
                if (!b.program.empty())
                    a->setProperty("program", q(b.program + ".exe"));
                connect(a, &QAction::triggered, this, [this, &def, &b] { run(def, b); });
            }
            padAction = addMenu(menu);
        }
        padAction->setObjectName(q("pad" + def.name));
        padAction->setProperty("keyText", q(def.shortcutText));
        // The key is only recorded here as a property; the matching is done from the table in
        // padForKey().
        padAction->setProperty("key", q(def.shortcut));
    }
}

QAction* StaticMenuBar::pad(const std::string& name) const {
    for (QAction* a : actions())
        if (a->objectName() == q("pad" + name))
            return a;
    return nullptr;
}

QMenu* StaticMenuBar::popup(const std::string& name) const {
    return findChild<QMenu*>(q("pop" + name), Qt::FindDirectChildrenOnly);
}

QAction* StaticMenuBar::bar(const std::string& padName, int number) const {
    QMenu* menu = popup(padName);
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->property("barNumber").toInt() == number)
            return a;
    return nullptr;
}

const PadDef* StaticMenuBar::padForKey(const QKeySequence& key) const {
    for (const PadDef& def : staticMenuTable())
        if (QKeySequence(q(def.shortcut)).matches(key) == QKeySequence::ExactMatch)
            return &def;
    return nullptr;
}

void StaticMenuBar::openPad(const PadDef& def) {
    if (def.bars.empty()) {
        runPadAction(def);
        return;
    }
    // Making the pad's action active drops its popup down.
    if (QAction* a = pad(def.name))
        setActiveAction(a);
}

bool StaticMenuBar::event(QEvent* e) {
    // The toolkit turns every pad's access letter into an Alt+letter key;
    // the pads' own keys come first.
    if (e->type() == QEvent::Shortcut) {
        auto* se = static_cast<QShortcutEvent*>(e);
        if (const PadDef* def = padForKey(se->key())) {
            openPad(*def);
            // Reporting the event as handled keeps the toolkit from also acting on its own access
            // letter; unmatched keys go on to QMenuBar.
            return true;
        }
    }
    return QMenuBar::event(e);
}

void StaticMenuBar::runPadAction(const PadDef& pad) {
    if (pad.action != MenuAction::Reports)
        return;
    runtime::eventEntry(m_session, "Reports", [&] {
        // Set before the hook runs, since the help screen is chosen by `callcode`; without a hook
        // the variable is still set.
        m_session.vars.set("callcode", Value("BS-Reports"));
        if (m_accessories.openHelpMessage)
            m_accessories.openHelpMessage();
    });
}

void StaticMenuBar::editAction(MenuAction action) {
    runEditCommand(action, m_accessories.askText);
}

void StaticMenuBar::run(const PadDef& pad, const BarDef& bar) {
    switch (bar.action) {
    case MenuAction::StartModule:
        // Nothing before or after: the trap the module's first screen
        // installs stays current.
        runtime::eventEntry(m_session, "doProgramfromMenu",
                            [&] { runtime::doProgramfromMenu(m_session, bar.program + ".exe"); });
        return;
    case MenuAction::Exit:
        runtime::eventEntry(m_session, "MYshutdown", [&] { runtime::MYshutdown(m_session); });
        return;
    case MenuAction::MenuVersion:
        m_session.dialogs().messageBox(kMenuVersionText, platform::style::kExclamation,
                                       kMenuVersionTitle);
        return;
    case MenuAction::Calculator:
    case MenuAction::Calendar:
        runAccessory(m_session, bar.action, m_accessories.startProgram);
        return;
    case MenuAction::Reports:
        runPadAction(pad);
        return;
    case MenuAction::None:
        return;
    default:
        // Every action without a case above is taken as an edit command, so a new kind of
        // MenuAction needs its own case.
        editAction(bar.action);
        return;
    }
}

} // namespace cofferly::launcher
