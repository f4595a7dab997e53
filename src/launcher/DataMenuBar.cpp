/*
 * Turns the fixed pad and bar table into a real menu bar, taking the visible texts from
 * `nodefile`. The constructor reads everything in one go: first the pads, then the program bars,
 * each pass under its own table order, with NodeRead holding the table for just that time. A click
 * later carries only the popup name and bar number into choice(), which looks the bar up again and
 * starts, ends or informs. Edit commands and the two accessories bypass choice() and use the
 * functions in m_accessories. DoOtherMenu() is the way a finished bar reaches the window.
 */
#include "launcher/DataMenuBar.h"

#include "launcher/DataMenuTable.h"
#include "launcher/EscapeAsEnter.h"
#include "launcher/StaticMenuBar.h"
#include "platform/Dialogs.h"
#include "runtime/ErrorTrap.h"
#include "runtime/Session.h"
#include "runtime/forms/TableUse.h"
#include "runtime/modules/Launching.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/NodeFile.h"
#include "tablestore/Table.h"

#include <QMainWindow>
#include <QMenu>

namespace cofferly::launcher {

namespace {

// Seek keys are filled up to these lengths. "TRANSACTIONS" is exactly 12 characters, while "BS496"
// has 5 and gets 3 more.
constexpr int kPadnameWidth = 12;
constexpr int kPrognameWidth = 8;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// build() reads the switch once, so a bar that is already up keeps its texts until a new one is
// built.
bool otherLanguage(const Session& s) {
    return s.vars.logicalOr("pa_altlang");
}

// The node text of the record found by `key` in the current order, empty
// when there is none. Keys are padded to the field's width, so a seek finds
// exactly that identifier or code.
bool nodeText(tablestore::Table& nodes, const std::string& key, int width, bool other,
              std::string& text) {
    // The caller must have set the matching order first. On a miss `text` stays as it was, so
    // callers go by the return value.
    if (!nodes.seek(runtime::padTo(key, width)))
        return false;
    text = nodes.trimmed(other ? "otext" : "etext");
    return true;
}

// nodefile opened for one read and closed again, unless a screen had it
// open already; then its order is put back.
class NodeRead {
public:
    // m_wasOpen has to be settled before openNodefile() runs; asked afterwards, the answer would
    // be yes every time and the table would never be closed.
    explicit NodeRead(Session& s) : m_session(s), m_wasOpen(s.tables.isOpen("nodefile")) {
        runtime::openNodefile(s);
        m_table = &s.tables.table("nodefile");
        m_order = m_table->order();
    }
    ~NodeRead() {
        if (!m_wasOpen) {
            m_session.tables.close("nodefile");
            return;
        }
        // A destructor must not let an exception out, as that would terminate the program, so a
        // failure to put the order back is dropped.
        try {
            m_table->setOrder(m_order);
        } catch (...) {
        }
    }
    NodeRead(const NodeRead&) = delete;
    NodeRead& operator=(const NodeRead&) = delete;
    tablestore::Table& operator*() const { return *m_table; }

private:
    Session& m_session;
    bool m_wasOpen;
    // Points into the session's tables and is not owned here.
    tablestore::Table* m_table = nullptr;
    std::string m_order;
};

// The hook goes first, so that quitting no longer finds the shutdown procedure to run.
void endWithoutShutdown(Session& s) {
    s.menus().removeShutdownHook();
    s.menus().quit();
}

} // namespace

// A failure in build() leaves the constructor as an exception, so no half-filled bar is ever
// handed out.
DataMenuBar::DataMenuBar(Session& session, QWidget* parent) : QMenuBar(parent), m_session(session) {
    setObjectName("dataMenuBar");
    setNativeMenuBar(false);
    m_accessories.startProgram = &startDesktopProgram;
    m_accessories.askText = &askTextDefault;
    build();
}

// An empty member keeps the function already in place, so one can be replaced without the other.
// The menu actions look at m_accessories when they are clicked, so a change also reaches a bar
// that is already built.
void DataMenuBar::setAccessories(Accessories a) {
    if (a.startProgram)
        m_accessories.startProgram = std::move(a.startProgram);
    if (a.askText)
        m_accessories.askText = std::move(a.askText);
}

void DataMenuBar::build() {
    const bool other = otherLanguage(m_session);
    NodeRead read(m_session);
    tablestore::Table& nodes = *read;

    // Pads, each only when the node table has its identifier (Edit always).
    std::vector<std::pair<const DataPadDef*, std::string>> pads;
    // nodeText() seeks in the current order, so this must stand before the pad loop, just as
    // "progname" must be set before the bars are looked up.
    nodes.setOrder("padname");
    for (const DataPadDef& def : dataMenuTable()) {
        std::string prompt = "Edit";
        // Edit has no identifier, so the seek is skipped and its prompt stays "Edit" in both
        // languages. Other pads without a record are dropped here together with their popup.
        if (!def.identifier.empty() &&
            !nodeText(nodes, def.identifier, kPadnameWidth, other, prompt))
            continue;
        // Keeping the address is fine because the table is built once and lives to the end of the
        // run.
        pads.emplace_back(&def, prompt);
    }

    // Popups: the static bar's Edit popup; code bars only for listed programs.
    nodes.setOrder("progname");
    // Edit is picked by position: it must remain the second pad of the static table.
    const PadDef& staticEdit = staticMenuTable()[1];
    for (const auto& [def, prompt] : pads) {
        // The menu is a direct child of the bar and bears the popup's name; popup() finds it by
        // both.
        auto* menu = new QMenu(q(markedPrompt(prompt, 0)), this);
        menu->setObjectName(q(def->popup));
        // Separators stay where the table puts them, also side by side when
        // the program between them is not listed.
        menu->setSeparatorsCollapsible(false);
        if (def->identifier.empty()) {
            for (const BarDef& b : staticEdit.bars) {
                QAction* a = b.separator()
                                 ? menu->addSeparator()
                                 : menu->addAction(q(markedPrompt(b.prompt, b.accessKey)));
                a->setObjectName(q("Edit_" + std::to_string(b.number)));
                a->setProperty("barNumber", b.number);
                if (b.separator())
                    continue;
                a->setStatusTip(q(b.message));
                a->setShortcut(QKeySequence(q(b.shortcut)));
                // Copied for the click, which comes long after this loop. askText, by contrast, is
                // fetched through `this` at that moment.
                const MenuAction action = b.action;
                connect(a, &QAction::triggered, this,
                        [this, action] { runEditCommand(action, m_accessories.askText); });
            }
        }
        for (const DataBarDef& b : def->bars) {
            QAction* a = nullptr;
            if (b.kind == DataBarKind::Separator) {
                a = menu->addSeparator();
            } else if (b.kind == DataBarKind::Fixed) {
                a = menu->addAction(q(markedPrompt(b.prompt, b.accessKey)));
            } else {
                // An unlisted program is skipped, but the other bars keep their table numbers:
                // without BS426, PopFile goes from bar 1 straight to separator 3. A node text T
                // for BS496 gives the prompt "T - BS496" and the property "BS496.exe".
                std::string text;
                if (!nodeText(nodes, b.code, kPrognameWidth, other, text))
                    continue;
                a = menu->addAction(q(markedPrompt(text + " - " + b.code, 0)));
                a->setProperty("program", q(b.code + ".exe"));
            }
            a->setObjectName(q(def->popup + "_" + std::to_string(b.number)));
            a->setProperty("barNumber", b.number);
            if (b.kind == DataBarKind::Separator)
                continue;
            const std::string popupName = def->popup;
            const int number = b.number;
            const MenuAction action = b.action;
            // The accessories are dealt with here because choice() has no case for them and would
            // do nothing.
            connect(a, &QAction::triggered, this, [this, popupName, number, action] {
                if (action == MenuAction::Calculator || action == MenuAction::Calendar) {
                    runAccessory(m_session, action, m_accessories.startProgram);
                    return;
                }
                runtime::eventEntry(m_session, "choice",
                                    [&] { choice(m_session, popupName, number); });
            });
        }
        QAction* padAction = addMenu(menu);
        padAction->setObjectName(q("pad" + def->name));
    }
}

// Null also for a pad that was left out because `nodefile` lacks its identifier.
QAction* DataMenuBar::pad(std::string_view name) const {
    const QString wanted = q("pad" + std::string(name));
    for (QAction* a : actions())
        if (a->objectName() == wanted)
            return a;
    return nullptr;
}

QMenu* DataMenuBar::popup(std::string_view popupName) const {
    return findChild<QMenu*>(q(std::string(popupName)), Qt::FindDirectChildrenOnly);
}

// Goes by the number property, not the position, since skipped programs make the two differ. Null
// when the popup or the bar was not built.
QAction* DataMenuBar::bar(std::string_view popupName, int number) const {
    QMenu* menu = popup(popupName);
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->property("barNumber").toInt() == number)
            return a;
    return nullptr;
}

DataMenuBar* DoOtherMenu(Session& session) {
    runtime::MenuHost& host = session.menus();
    QMainWindow* window = host.mainWindow();
    // Built before anything changes: a node table that cannot be read
    // leaves the bar that is up in place.
    auto* bar = new DataMenuBar(session, window);
    // This must come before setBar(), while the static bar is still up. On a second call in a row
    // the bar is a DataMenuBar, so the default is left alone.
    if (host.bar() && !qobject_cast<DataMenuBar*>(host.bar()))
        host.makeDefaultBar();
    host.setBar(bar);
    EscapeAsEnter::install(window);
    return bar;
}

void choice(Session& session, std::string_view popup, int bar) {
    // Looked up in the fixed table, not in the menu on screen. Separators are found but carry no
    // action, and Edit has no bars there, so both end without effect.
    const DataBarDef* def = dataMenuBar(popup, bar);
    if (!def)
        return;
    switch (def->action) {
    case MenuAction::StartModule:
        // Nothing after the start: the trap the module's first screen
        // installed stays current.
        runtime::doProgramfromMenu(session, def->code + ".exe");
        return;
    case MenuAction::Exit:
        endWithoutShutdown(session);
        return;
    case MenuAction::MenuVersion:
        session.dialogs().messageBox(kOtherMenuVersionText, platform::style::kExclamation,
                                     kOtherMenuVersionTitle);
        return;
    default:
        return;
    }
}

} // namespace cofferly::launcher
