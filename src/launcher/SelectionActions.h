#pragma once
// What the two program-selection screens (the tree view "MAINFORM" and the
// classic buttons "MUSCREN4") do alike: starting a program from a tree node
// or a button, the Home button, Exit, the first activation's main-window
// geometry, the three information boxes, the user-guide link, the language
// switch of the menu bar and the closing rule for `pshowballoons`.
//
// A program start from a selection screen is the screen's own copy of the
// menu launch: installSelectionTrap(), closeRunningModule(), then
// runSelectedProgram(). The Home button skips the first two.

#include <functional>
#include <string>
#include <string_view>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {
class ClickLabel;
class Form;
} // namespace cofferly::runtime

namespace cofferly::launcher {

// The program code that opens the reports help message instead of a module.
inline constexpr const char* kReportsCode = "REPORTS";
// Its help code (`callcode`).
inline constexpr const char* kReportsHelpCode = "BS-Reports";
// The home screen module.
inline constexpr const char* kHomeCode = "XH217";
// The user-guide page of the selection screens' link.
inline constexpr const char* kSelectionGuideCode = "UGINFORM01";

// `progcode` + ".exe" ("BS421" -> "BS421.exe"); empty for an empty code.
std::string moduleFile(std::string_view progcode);

// progname = `selfName`, and the trap errtrapa with it.
void installSelectionTrap(Session& session, const std::string& selfName);

// Closes the running module: walks the open-form registry from its newest
// row to its first, asking "Discard changes?" for every row with pending
// changes. When the user keeps changes, every registered screen from the
// second row on is shown again (rows without a screen are passed over),
// nothing is closed and false comes back. Otherwise every row's screen but
// those named `selfName` is closed by name, newest first, the registry is
// reset to the one row `selfName` without pending changes, and every table
// is closed. All questions come before the first close: a refusal leaves
// every screen as it was.
bool closeRunningModule(Session& session, const std::string& selfName);

// Shows every registered screen from the second row on again and brings it
// to the front (rows without a screen are passed over).
void showRegisteredScreens(Session& session);

// Starts the program of a node or button: "REPORTS" sets `callcode` to
// "BS-Reports" and opens the help message screen BS000S01; any other code
// installs errcatcher with its module file, runs `beforeRun` (the classic
// screen's shade) and runs the file from the programs folder `progspath`.
// An empty code starts nothing. Returns true when a module ran or the help
// screen opened; false when errcatcher reported a failure.
bool runSelectedProgram(Session& session, const std::string& progcode,
                        const std::function<void()>& beforeRun = {});

// The Home button: errcatcher with "XH217" (the code, no ".exe") and the
// run of XH217.exe. No question, nothing closed before the start.
bool startHome(Session& session);

// The Exit button: the shutdown procedure MYshutdown.
void exitFromSelection(Session& session);

// First activation of the run: while `pufirstcycle` is true, the main window
// takes top, left, width and height of the formposn row of `puusercd` and
// "MENUSIZE" (when there is one); then `pufirstcycle` is cleared.
void restoreMainWindowOnce(Session& session);

// The three information boxes.
// "Data source: " + getGoodPath(fipath).
std::string dataSourceText(Session& session);
// "User Preferences for: " + puusername + puusercd right-aligned in ten.
std::string profileText(Session& session);
// "Database permissions: " + dbusername + dbusercd right-aligned in ten.
std::string databaseUserText(Session& session);

// The user-guide link "User Guide": click opens "UGINFORM01" in the guide of
// `puuserguid`; right-click offers the online page, the local page and the
// options screen BS100S04; pointing at it shows balloon "BLOPTIONS" ("BL").
void wireSelectionGuideLink(runtime::Form& form, runtime::ClickLabel* link);

// The menu bar that goes with the language a selection screen switched to:
// English restores the default (static) bar; the other language puts up
// the data-driven bar from the node table.
void showLanguageMenuBar(Session& session, bool otherLanguage);

// Closing rule of a selection screen: its "Show Help Balloons" box is
// saved with its geometry (resizform "C") as `pshowballoons`, and the value
// `pshowballoons` held before is put back afterwards, so the value a module
// used last is not disturbed.
void saveSelectionScreen(runtime::Form& form);

} // namespace cofferly::launcher
