/*
 * Keeps the stack of open screens in the session's pfrms array and closes screens when the stack
 * is cut back. The cutting operations share one course: take a copy of the rows, ask about pending
 * changes, close the gathered screens newest first, then write the shortened list. Because the
 * questions come before the first close, a refusal leaves everything as it was. Reads and writes
 * go through registryArray, which creates the array when it is missing.
 */
#include "runtime/modules/FormRegistry.h"

#include "runtime/ErrorTrap.h"
#include "runtime/PassGate.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "tablestore/text/Text.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace cofferly::runtime {

namespace {

constexpr const char* kDiscardText = "Discard changes?";
constexpr const char* kDiscardTitle = "Confirmation required";

bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

// The `pfrms` array, created with its start row when a session lacks it.
ArrayRef registryArray(Session& session) {
    // A variable that exists but holds no array is replaced by a fresh one too, so callers can
    // rely on at least the two columns.
    if (session.vars.has("pfrms")) {
        const Value& v = session.vars.get("pfrms");
        if (v.kind() == Value::Kind::Array && v.array())
            return v.array();
    }
    auto a = std::make_shared<Array>(1, 2);
    a->at(1, 1) = Value("MAINFORM");
    a->at(1, 2) = Value(false);
    session.vars.set("pfrms", Value(a));
    return a;
}

std::string sysissue(const Session& session) {
    if (!session.vars.has("sysissue"))
        return {};
    const Value& v = session.vars.get("sysissue");
    return v.isText() ? v.text() : std::string();
}

} // namespace

FormRegistry::FormRegistry(Session& session) : m_session(session), m_closer(&closeScreen) {}

bool FormRegistry::isLauncherScreen(const std::string& name) {
    return name == "MAINFORM" || name == "MUSCREEN" || name == "MAINFRM4" || name == "MUSCREN4";
}

// Gives a copy, so the caller's list stays put while closing screens change the array. A cell of
// an unexpected type reads as an empty name, not pending or no form.
std::vector<FormRow> FormRegistry::rows() const {
    const ArrayRef a = registryArray(m_session);
    std::vector<FormRow> out;
    out.reserve(static_cast<std::size_t>(a->rows));
    for (int r = 1; r <= a->rows; ++r) {
        FormRow row;
        const Value& name = a->at(r, 1);
        row.name = name.isText() ? name.text() : std::string();
        const Value& pending = a->at(r, 2);
        row.pending = pending.isLogical() && pending.logical();
        if (a->cols >= 3 && a->at(r, 3).kind() == Value::Kind::Object)
            row.form = a->at(r, 3).object();
        out.push_back(std::move(row));
    }
    return out;
}

int FormRegistry::count() const {
    return registryArray(m_session)->rows;
}

int FormRegistry::columns() const {
    return registryArray(m_session)->cols;
}

void FormRegistry::writeRows(const std::vector<FormRow>& rows, int cols) {
    // Written in place: a module holding the array by reference sees the change.
    ArrayRef a = registryArray(m_session);
    a->resize(static_cast<int>(rows.size()), cols);
    for (int r = 1; r <= a->rows; ++r) {
        const FormRow& row = rows[static_cast<std::size_t>(r - 1)];
        a->at(r, 1) = Value(row.name);
        a->at(r, 2) = Value(row.pending);
        // A missing form is stored as false, which rows() reads back as null. With two columns the
        // references are dropped altogether.
        if (cols >= 3)
            a->at(r, 3) = row.form ? Value(row.form) : Value(false);
    }
}

bool FormRegistry::confirmDiscard() {
    return m_session.dialogs().messageBox(kDiscardText, platform::style::kYesNoNoDefault,
                                          kDiscardTitle) == platform::answer::kYes;
}

void FormRegistry::closeNewestFirst(const std::vector<FormRow>& toClose) {
    // toClose was gathered walking from the newest row, so it is in order.
    // Each reference is watched: a screen that an earlier close took with it
    // comes through as null and is looked up by name.
    std::vector<QPointer<QObject>> forms;
    // All watchers are set up before the first close, since a QPointer can only notice a deletion
    // that happens after it was made.
    forms.reserve(toClose.size());
    for (const FormRow& row : toClose)
        forms.emplace_back(row.form);
    // Puts the flag back on leaving the function, by an exception too; otherwise later cut-backs
    // would be ignored.
    struct Closing {
        bool& flag;
        bool was;
        explicit Closing(bool& f) : flag(f), was(f) { flag = true; }
        ~Closing() { flag = was; }
    } closing(m_closing);
    for (std::size_t i = 0; i < toClose.size(); ++i)
        m_closer(toClose[i].name, forms[i].data());
}

void FormRegistry::addtoformlist(QObject* form, const std::string& fnm) {
    std::vector<FormRow> current = rows();
    const FormRow row{fnm, false, form};
    // A prefix is enough here, so a longer name beginning this way also resets the list. Other
    // names are appended without a check for duplicates.
    if (startsWith(fnm, "MAINFORM") || startsWith(fnm, "MAINFRM4"))
        current.assign(1, row);
    else
        current.push_back(row);
    writeRows(current, 3);
    if (form)
        form->setProperty("formlogged", true);
}

bool FormRegistry::undoformlist(const std::string& fnm) {
    // The outer call rewrites the rows from its own copy when its closing is done.
    if (m_closing)
        return true;
    // Cutting back closes screens: not under a running pass, but once it is over.
    if (putOffDuringPass(m_session, [this, fnm] {
            // The name is captured by value because this may run long after the caller's string is
            // gone.
            eventEntry(m_session, "undoformlist", [&] { undoformlist(fnm); });
        }))
        return true;
    const std::vector<FormRow> copy = rows();
    std::vector<bool> keep(copy.size(), true);
    std::vector<FormRow> toClose;
    // Walks down from the top to the wanted row. With MAINFORM, A, B, C and fnm A, it gathers C
    // and B, keep becomes true, true, false, false, and MAINFORM, A remain. A name that is not
    // registered lets the walk reach the bottom, closing all but the main rows.
    for (std::size_t i = copy.size(); i-- > 0;) {
        const FormRow& row = copy[i];
        if (row.name == fnm)
            break;
        if (row.pending && !confirmDiscard()) {
            m_session.vars.set("objfname",
                               copy.back().form ? Value(copy.back().form) : Value(false));
            m_session.vars.set("objpfrmsx", Value(static_cast<int>(copy.size())));
            return false;
        }
        // Tested after the pending question, so a main row with changes is asked about though it
        // is not closed. MUSCREEN is not spared here, unlike in closeForLaunch.
        if (row.name == "MAINFORM" || row.name == "MAINFRM4")
            continue;
        toClose.push_back(row);
        keep[i] = false;
    }
    closeNewestFirst(toClose);

    // Rebuild: the placeholder row, then the copy's rows up to the first one
    // that was closed; a kept row 1 replaces the placeholder.
    std::vector<FormRow> rebuilt;
    for (std::size_t i = 0; i < copy.size() && keep[i]; ++i)
        rebuilt.push_back(copy[i]);
    // Happens when row 1 itself was closed, for example a lone MUSCREEN row when fnm is unknown.
    if (rebuilt.empty()) {
        const bool cy = startsWith(sysissue(m_session), "CY");
        rebuilt.push_back(FormRow{cy ? "MAINFRM4" : "MAINFORM", false, nullptr});
    }
    // Keeps the column count, so the references of the kept rows survive a cut-back.
    writeRows(rebuilt, columns());
    return true;
}

void FormRegistry::chgpending(const std::string& fnm, bool torf) {
    ArrayRef a = registryArray(m_session);
    // Searches from the top so that the newest of several rows with one name is changed. The cell
    // is set directly in the shared array, leaving the form references alone.
    for (int r = a->rows; r >= 1; --r) {
        const Value& name = a->at(r, 1);
        if (name.isText() && name.text() == fnm) {
            a->at(r, 2) = Value(torf);
            return;
        }
    }
}

bool FormRegistry::closeForLaunch() {
    const std::vector<FormRow> current = rows();
    std::vector<FormRow> toClose;
    for (std::size_t i = current.size(); i-- > 0;) {
        const FormRow& row = current[i];
        if (row.pending && !confirmDiscard())
            return false;
        // The launcher's screens stay open, but their rows still go: MUSCREEN, BS421 closes BS421
        // and leaves one placeholder row without a reference.
        if (isLauncherScreen(row.name))
            continue;
        toClose.push_back(row);
    }
    closeNewestFirst(toClose);
    const bool cy = text::trim(sysissue(m_session)) == "CY";
    writeRows({FormRow{cy ? "MAINFRM4" : "MAINFORM", false, nullptr}}, 2);
    return true;
}

bool FormRegistry::closeForSelection(const std::string& keep) {
    const std::vector<FormRow> current = rows();
    // Asks about each pending row, the one named keep included, before anything is gathered.
    // Launcher screens get no exemption in this function: only the name keep spares a screen.
    for (std::size_t i = current.size(); i-- > 0;)
        if (current[i].pending && !confirmDiscard())
            return false;
    std::vector<FormRow> toClose;
    for (std::size_t i = current.size(); i-- > 0;)
        if (current[i].name != keep)
            toClose.push_back(current[i]);
    closeNewestFirst(toClose);
    writeRows({FormRow{keep, false, nullptr}}, 2);
    return true;
}

void FormRegistry::closeScreen(const std::string& name, QObject* form) {
    QWidget* widget = qobject_cast<QWidget*>(form);
    // The cast gives null for a null form and for an object that is no widget; both are then
    // looked up by name. Without an application there are no widgets to search.
    if (!widget && qApp) {
        // No live reference: the open screen of that name, if any.
        const QString wanted = QString::fromStdString(name);
        for (QWidget* w : QApplication::allWidgets()) {
            // Limits the match to whole screens, so that a control inside a screen with the same
            // object name is not closed instead.
            const bool screenLike =
                w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget()) != nullptr;
            if (screenLike && w->objectName().compare(wanted, Qt::CaseInsensitive) == 0) {
                widget = w;
                break;
            }
        }
    }
    if (!widget)
        return;
    // In the workspace the sub-window is closed, not the screen inside it, so that the frame goes
    // along with its content.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(widget->parentWidget())) {
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->close();
    } else {
        // A closed screen is released, as the runtime's RELEASE does.
        widget->setAttribute(Qt::WA_DeleteOnClose);
        widget->close();
    }
}

void addtoformlist(Session& session, QObject* objformname, const std::string& fnm) {
    session.forms().addtoformlist(objformname, fnm);
}

// False tells the caller to stay where it is. True does not prove the stack was cut: the call may
// have been skipped during closing or put off until a pass ends.
bool undoformlist(Session& session, const std::string& fnm) {
    return session.forms().undoformlist(fnm);
}

void chgpending(Session& session, const std::string& fnm, bool torf) {
    session.forms().chgpending(fnm, torf);
}

} // namespace cofferly::runtime
