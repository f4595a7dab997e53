#pragma once
// The open-form registry `pfrms`: one row per open screen, newest last.
//
// The registry lives in the session variable `pfrms` (an array), so that
// program modules see the same rows as the launcher. Columns:
//   1  screen name, upper case as the screen names itself (at most 8 chars);
//      compared exactly, case and length
//   2  pending changes (logical)
//   3  reference to the screen object; present on rows written by
//      addtoformlist - a launch reset leaves only the first two columns
// Invariants: row 1 is the program-selection screen whatever its name;
// rows 2.. are module screens in the order of their first activation, so
// the registry is a stack whose top is the newest screen.
//
// Closing a screen "by name" goes through a closer; the default one closes
// the row's screen (its MDI sub-window when it has one) and, for a row
// without a live reference, the open top-level or sub-window screen of that
// objectName.

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

struct FormRow {
    std::string name;
    bool pending = false;
    QObject* form = nullptr; // null when the row has no live reference
};

class FormRegistry {
public:
    using Closer = std::function<void(const std::string& name, QObject* form)>;

    explicit FormRegistry(Session& session);

    // Registers `form` under `fnm`. A name beginning "MAINFORM" or "MAINFRM4"
    // is row 1 and cuts the registry back to that one row; any other name is
    // a new last row. Sets the form's dynamic property "formlogged" to true.
    void addtoformlist(QObject* form, const std::string& fnm);
    // Makes `fnm` the top of the stack, closing every screen registered
    // after it (asking "Discard changes?" for a pending one). Returns false
    // when the user kept the changes: then nothing is closed, the registry is
    // untouched and `objfname`/`objpfrmsx` name the newest row and the count.
    // Called while a launch or cut-back is closing screens, it does nothing;
    // called while a long pass runs, it returns true and cuts back once the
    // pass is over.
    bool undoformlist(const std::string& fnm);
    // Sets the pending flag of the newest row named `fnm`; unknown: no-op.
    void chgpending(const std::string& fnm, bool torf);

    // Steps 1-3 of a menu launch: asks about pending changes (newest first),
    // closes every screen but the launcher's own, resets the registry to its
    // placeholder row. Returns false, changing nothing, when the user keeps
    // the changes.
    bool closeForLaunch();
    // The same for a start from a program-selection screen named `keep`:
    // asks about pending changes (newest first; false, changing nothing,
    // when the user keeps them), closes every screen whose row is not named
    // `keep`, and resets the registry to the one row `keep`.
    bool closeForSelection(const std::string& keep);

    std::vector<FormRow> rows() const;
    int count() const;
    int columns() const;

    void setCloser(Closer closer) { m_closer = std::move(closer); }
    // The default closer (public for screens that close a child by name).
    static void closeScreen(const std::string& name, QObject* form);

    // Names of the launcher's own screens, which a launch never closes.
    static bool isLauncherScreen(const std::string& name);

private:
    void writeRows(const std::vector<FormRow>& rows, int cols);
    bool confirmDiscard();
    void closeNewestFirst(const std::vector<FormRow>& toClose);

    Session& m_session;
    Closer m_closer;
    // True while a launch or a cut-back closes screens. Closing a screen
    // hands the focus to the one below it, whose GotFocus asks for a
    // cut-back of its own; that nested call changes nothing (the outer one
    // rewrites the registry) and must not ask about the screens being closed
    // a second time.
    bool m_closing = false;
};

// The system's procedure names, for callers that hold only the session.
// They act on session.forms().
void addtoformlist(Session& session, QObject* objformname, const std::string& fnm);
bool undoformlist(Session& session, const std::string& fnm);
void chgpending(Session& session, const std::string& fnm, bool torf);

} // namespace cofferly::runtime
