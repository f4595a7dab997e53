/*
 * Puts up a plain titled screen for program selection and ties it into the session. The
 * constructor builds the title and an information label; load() records the screen's name in
 * `progname` and installs its trap; init() registers the screen, publishes it as `objmainform` and
 * fills the label. gotFocus() publishes it as `objthisform` and, while `pufirstcycle` is still
 * true, places the main window. What the screen shows and leaves behind passes through session
 * variables.
 */
#include "launcher/SelectionPlaceholder.h"

#include "runtime/Session.h"
#include "runtime/forms/TableUse.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Table.h"

#include <QLabel>
#include <QVBoxLayout>

namespace cofferly::launcher {

namespace {

// A variable that is missing or not text reads as empty, so the information box then shows its
// label with nothing after it.
std::string textVar(const Session& s, const char* name) {
    return s.vars.has(name) && s.vars.get(name).isText() ? s.vars.get(name).text() : std::string();
}

// Missing or not logical counts as false, so without `pufirstcycle` gotFocus() leaves the main
// window alone.
bool logicalVar(const Session& s, const char* name) {
    return s.vars.has(name) && s.vars.get(name).isLogical() && s.vars.get(name).logical();
}

} // namespace

SelectionPlaceholder::SelectionPlaceholder(Session& session, bool classic, QWidget* parent)
    : Form(session, classic ? "MUSCREN4" : "MAINFORM", parent), m_classic(classic) {
    setWindowTitle(classic ? "Cofferly 4 - Programs" : "Cofferly 4 - Program Tree");
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel("Cofferly 4", this);
    title->setObjectName("lblTitle");
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 10);
    f.setBold(true);
    title->setFont(f);
    layout->addWidget(title);
    m_info = new QLabel(this);
    m_info->setObjectName("lblInfo");
    m_info->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_info);
    layout->addStretch(1);
}

QString SelectionPlaceholder::infoText() const {
    return m_info->text();
}

void SelectionPlaceholder::load() {
    Form::load();
    const std::string name = screenName();
    session().vars.set("progname", Value(name));
    runtime::installErrtrapa(session(), name);
}

void SelectionPlaceholder::init() {
    Form::init();
    Session& s = session();
    // Selection screens register at Init: "MAINFORM" takes row 1, the
    // classic screen a new row after the launcher's "MAINFORM" row.
    runtime::addtoformlist(s, this, screenName());
    setFormlogged(true);
    s.vars.set("objmainform", Value(static_cast<QObject*>(this)));
    m_info->setText(QString::fromStdString(
        "User: " + textVar(s, "puusername") + "\nDatabase user: " + textVar(s, "dbusername") +
        "\nData source: " + textVar(s, "fipath") + "\n\nChoose a program from the menu bar."));
}

void SelectionPlaceholder::gotFocus() {
    Session& s = session();
    s.vars.set("objthisform", Value(static_cast<QObject*>(this)));
    if (!logicalVar(s, "pufirstcycle"))
        return;
    QMainWindow* window = s.menus ? s.menus->mainWindow() : nullptr;
    if (window) {
        runtime::TableUse pos(s, "formposn", "UCDxFNM");
        const Decimal usercd = s.vars.has("puusercd") && s.vars.get("puusercd").isNumber()
                                   ? s.vars.number("puusercd")
                                   : Decimal::fromInt(1);
        // The key is the user code as str() renders it, directly followed by the name. Without
        // such a row the window keeps its place.
        if (pos->seek(tablestore::FieldValue(tablestore::str(usercd) + std::string("MENUSIZE")))) {
            // QRect takes left before top, hence `l` before `t`.
            s.menus->placeMain(QRect(static_cast<int>(pos->number("l").toInt()),
                                     static_cast<int>(pos->number("t").toInt()),
                                     static_cast<int>(pos->number("w").toInt()),
                                     static_cast<int>(pos->number("h").toInt())));
        }
    }
    // Cleared even without a main window or a saved row, so a later activation does not undo the
    // user's own resizing.
    s.vars.set("pufirstcycle", Value(false));
}

} // namespace cofferly::launcher
