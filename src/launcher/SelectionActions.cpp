/*
 * Carries out what is chosen on a selection screen: closing the running module, starting another,
 * leaving, and restoring or saving window state. The functions keep nothing themselves; variables,
 * forms, tables and menus are all reached through the Session. A program start installs its error
 * trap first and then runs the file through runModule(), whose guard() gives the result. Smaller
 * helpers make the status texts and wire the guide link.
 */
#include "launcher/SelectionActions.h"

#include "launcher/DataMenuBar.h"

#include "runtime/Session.h"
#include "runtime/folders/Folders.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/Form.h"
#include "runtime/forms/Geometry.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/BS000S01.h"
#include "runtime/help/Balloons.h"
#include "runtime/help/HelpMenus.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/Launching.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Table.h"

#include <QCheckBox>
#include <QMainWindow>
#include <QPointer>
#include <QWidget>

namespace cofferly::launcher {

// Works on its own copy of the rows, so a registry change while screens are shown does not disturb
// the loop. Row 0 is passed over, and the last row ends up on top.
void showRegisteredScreens(Session& session) {
    const std::vector<runtime::FormRow> rows = session.forms().rows();
    for (std::size_t i = 1; i < rows.size(); ++i) {
        auto* widget = qobject_cast<QWidget*>(rows[i].form);
        if (!widget)
            continue;
        QWidget* frame = widget;
        // A Form is shown and raised through its frame(); other widgets stand for themselves.
        if (auto* form = qobject_cast<runtime::Form*>(widget))
            frame = form->frame();
        frame->show();
        frame->raise();
    }
}

namespace {

// Runs `fileName` from the programs folder under the trap now installed.
bool runModule(Session& session, const std::string& fileName) {
    return runtime::guard(session, "DO (progspath + lcprogname)", "runModule",
                          [&] { session.modules().run(fileName); });
}

} // namespace

// "BS421" becomes "BS421.exe". An empty code stays empty instead of turning into a bare ".exe".
std::string moduleFile(std::string_view progcode) {
    if (progcode.empty())
        return {};
    return std::string(progcode) + ".exe";
}

void installSelectionTrap(Session& session, const std::string& selfName) {
    session.vars.set("progname", Value(selfName));
    runtime::installErrtrapa(session, selfName);
}

// Forms come first because closing them can be refused. In that case the tables stay open for the
// screens that remain, and those are brought to the front; tables are closed only after the forms
// have agreed.
bool closeRunningModule(Session& session, const std::string& selfName) {
    if (!session.forms().closeForSelection(selfName)) {
        showRegisteredScreens(session);
        return false;
    }
    session.tables.closeAll();
    return true;
}

// An empty code does nothing and gives false. The reports code opens a help screen in place of a
// module, and any other code runs as a file. beforeRun is called only in that last case.
bool runSelectedProgram(Session& session, const std::string& progcode,
                        const std::function<void()>& beforeRun) {
    if (progcode.empty())
        return false;
    if (progcode == kReportsCode) {
        // Set before the help screen is constructed, so the code is in place when the screen
        // starts up.
        session.vars.set("callcode", Value(std::string(kReportsHelpCode)));
        return runtime::openScreen(new runtime::HelpMessageScreen(session)) != nullptr;
    }
    const std::string file = moduleFile(progcode);
    runtime::installErrcatcher(session, file);
    // Runs with the new program's trap already installed, but outside the guard() of runModule().
    if (beforeRun)
        beforeRun();
    return runModule(session, file);
}

bool startHome(Session& session) {
    runtime::installErrcatcher(session, kHomeCode);
    return runModule(session, moduleFile(kHomeCode));
}

void exitFromSelection(Session& session) {
    runtime::MYshutdown(session);
}

// Works once per session: the flag is cleared at the end even if there is no main window or no
// saved position, so a later call does not move a window the user has since placed.
void restoreMainWindowOnce(Session& session) {
    if (!session.vars.logicalOr("pufirstcycle"))
        return;
    QMainWindow* window = session.menus().mainWindow();
    if (window) {
        runtime::TableUse pos(session, "formposn", "UCDxFNM");
        const Decimal usercd = session.vars.numberOr("puusercd", Decimal::fromInt(1));
        // The key joins the profile's code, 1 if none is set, with "MENUSIZE", so each profile has
        // its own saved position. Without a record the window stays where it is.
        if (pos->seek(tablestore::FieldValue(tablestore::str(usercd) + std::string("MENUSIZE")))) {
            // The frame's corner and the client size, as the shutdown
            // recorded them; the title bar always lands on a screen.
            session.menus().placeMain(QRect(static_cast<int>(pos->number("l").toInt()),
                                            static_cast<int>(pos->number("t").toInt()),
                                            static_cast<int>(pos->number("w").toInt()),
                                            static_cast<int>(pos->number("h").toInt())));
        }
    }
    session.vars.set("pufirstcycle", Value(false));
}

std::string dataSourceText(Session& session) {
    return "Data source: " + runtime::getGoodPath(session, session.vars.textOr("fipath"));
}

std::string profileText(Session& session) {
    return "User Preferences for: " + session.vars.textOr("puusername") +
           tablestore::str(session.vars.numberOr("puusercd", Decimal::fromInt(0)));
}

// The database user has its own name and code variables, separate from the profile's pair used in
// profileText().
std::string databaseUserText(Session& session) {
    return "Database permissions: " + session.vars.textOr("dbusername") +
           tablestore::str(session.vars.numberOr("dbusercd", Decimal::fromInt(0)));
}

void wireSelectionGuideLink(runtime::Form& form, runtime::ClickLabel* link) {
    runtime::wireGuideLabel(form, link, kSelectionGuideCode);
    runtime::wireBalloon(form, link, "BLOPTIONS", "BL");
}

void showLanguageMenuBar(Session& session, bool otherLanguage) {
    // A bar lives in the main window's menu area; a session without the
    // main window (a screen on its own) has no bar to switch.
    if (!session.menus().mainWindow())
        return;
    if (!otherLanguage) {
        session.menus().restoreDefaultBar();
        return;
    }
    // Only the other language needs a bar built for it; English goes back to the default bar
    // above.
    DoOtherMenu(session);
}

// Lends the check box's state to pshowballoons while resizform() runs, then puts the old value
// back. With true in the session and the box unchecked, resizform() sees false and the session has
// true again afterwards. A variable that did not exist is left behind as true.
void saveSelectionScreen(runtime::Form& form) {
    Session& s = form.session();
    const bool hadValue = s.vars.has("pshowballoons");
    const Value previous = hadValue ? s.vars.get("pshowballoons") : Value(true);
    if (const auto* box = form.balloonCheck())
        s.vars.set("pshowballoons", Value(box->isChecked()));
    runtime::resizform(form, form.screenName(), "C");
    s.vars.set("pshowballoons", previous);
}

} // namespace cofferly::launcher
