#pragma once
// Form: the base of every screen of the suite.
//
// A screen is a modeless widget, usually the widget of a QMdiArea sub-window
// of the main window (top-level in tests). Its objectName is its screen name:
// upper case, at most eight characters ("XH217S01", "BS000S01"). Controls
// carry the system's names as objectName so caption keys, the font walk,
// balloons and tests find them by name; a screen keeps its controls directly
// on itself, on pages of a QTabWidget (a page frame) or in an OptionGroup
// (the font walk also enters a CommandGroup).
//
// The screen pattern, driven by start() and by Qt events:
//   load()      close all tables, the session's date format from datefmt,
//               deleted records hidden, formlogged = false, offdoing = "";
//               overrides then install their trap (a module screen:
//               installScreenTrap(): progname and errtrapa set to
//               programCode()) and open
//               what they need. Screens opened over another screen (help,
//               options) keep its tables and replace load().
//   init()      saved size and position (resizform "I"), fonts (rescale),
//               the "Show Help Balloons" box from pshowballoons, the flag
//               and captions in the preferred language.
//   gotFocus()  first time: register in the open-form registry
//               (addtoformlist(session, this, name)); later times: cut
//               the registry back to this screen (undoformlist(session,
//               name)), remove the
//               window-shade picture; objthisform = this. offdoing is
//               cleared after it (overrides read it first).
//   destroyForm() chkBalloons into pshowballoons, resizform "C".
//
// The balloon, the window-shade picture and the shortcut-menu service live
// here too; a screen's own logic lives in a plain class beside it.

#include "runtime/ErrorTrap.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QMdiSubWindow;
class QMenu;

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

class HelpBalloon;

// One entry of a shortcut menu. `accessKey` is the letter shown underlined
// (0 = none). Separators have no text and never come back as a choice.
struct MenuEntry {
    std::string text;
    char accessKey = 0;
    bool separator = false;
    bool disabled = false;

    static MenuEntry item(std::string text, char accessKey = 0) {
        return MenuEntry{std::move(text), accessKey, false, false};
    }
    static MenuEntry line() { return MenuEntry{{}, 0, true, false}; }
    // The suite's prompt markup: "\-" is a separator, a leading "\" disables
    // the entry, "\<" marks the letter after it as the access key.
    static MenuEntry parse(std::string_view prompt);
};

class Form : public QWidget {
    Q_OBJECT
    // The registry writes "formlogged" through the property system.
    Q_PROPERTY(bool formlogged READ formlogged WRITE setFormlogged)
public:
    // `screenName` is stored upper case as objectName (at most 8 characters;
    // a longer name is a programmer error).
    Form(Session& session, std::string_view screenName, QWidget* parent = nullptr);
    ~Form() override;

    Session& session() const { return m_session; }
    std::string screenName() const;

    // Runs load() then init(). Failures go to the caller's statement guard.
    void start();

    // The frame whose geometry is the screen's top, left, width and height:
    // the QMdiSubWindow around the screen when there is one, else the
    // screen itself. Geometry is relative to the main window's client area.
    QWidget* frame();
    const QWidget* frame() const;
    QRect formRect() const;
    void setFormRect(const QRect& r);
    // Closes the screen (its sub-window too); runs destroyForm() once.
    bool closeForm();
    // destroyForm() has run: the screen is closing or closed, and the
    // tables it had opened may be closed.
    bool formDestroyed() const { return m_destroyed; }

    // The Escape key presses `button` (a screen's close or cancel button),
    // except while a pop-up of the screen is open (a drop-down list, a
    // menu): then Escape closes only that pop-up, as it does anywhere.
    void escapePresses(QAbstractButton* button);

    // The screen that was in front when this one was opened, and comes back
    // to the front when this one closes (null when none, or it has gone).
    Form* opener() const;
    void setOpener(Form* opener);

    // Screens without minimise and maximise buttons say so before openScreen().
    void setMinMaxButtons(bool on) { m_minMax = on; }
    bool minMaxButtons() const { return m_minMax; }

    // Entered by the first activation of the screen; public so that the
    // launcher and tests can drive activation without a window manager.
    void focusGained();
    // Whether focusGained() has run at least once.
    bool activated() const { return m_activated; }

    // --- registry properties (added in Load)
    bool formlogged() const { return m_formlogged; }
    void setFormlogged(bool v) { m_formlogged = v; }
    const std::string& offdoing() const { return m_offdoing; }
    void setOffdoing(std::string v) { m_offdoing = std::move(v); }

    // --- help balloon: the name of the balloon member now shown ("CYimg"),
    // empty when none. At most one per screen.
    const std::string& objBalloon() const { return m_objBalloon; }
    HelpBalloon* balloon() const;
    // Used by showHelpballoon/burstBalloon only.
    HelpBalloon* addBalloon();
    void removeBalloon();
    void setObjBalloon(std::string name) { m_objBalloon = std::move(name); }

    // --- language: `altlang` is true while the screen shows the other language.
    bool altlang() const { return m_altlang; }
    // The flag picture's click: switches captions (and calls
    // languageSwitched()). Public so that tests and menus can trigger it.
    void flagClick();

    // --- window-shade picture (`lbImage`): nothing when the session's
    // `windowshade` is off; cover stretches it over the screen and shows it,
    // uncover shrinks it to 10 by 10 at the top-left corner and hides it.
    void windowShade(bool cover);
    QLabel* shadePicture() const { return m_shade; }

    // --- shortcut-menu service: shows `entries` at `globalPos` and returns
    // the 1-based number of the entry chosen (separators count), 0 when the
    // menu was dismissed. Tests replace the chooser to script the choice.
    int shortcutMenu(const std::vector<MenuEntry>& entries, const QPoint& globalPos);
    using MenuChooser = std::function<QAction*(QMenu& menu, const QPoint& globalPos)>;
    void setMenuChooser(MenuChooser chooser) { m_menuChooser = std::move(chooser); }

    // Finds a control of this screen by objectName, without regard to case.
    QWidget* control(std::string_view name) const;
    // The screen's "Show Help Balloons" box (`chkBalloons`), null when none.
    QCheckBox* balloonCheck() const;
    // Value for showHelpballoon's switch: the box's state; pshowballoons on a
    // screen without a box.
    bool balloonsOn() const;

    // The program code the screen's trap reports: the name before its "Snn"
    // ("XH217S01" -> "XH217"); the whole name when it has none.
    virtual std::string programCode() const;

    // Runs an event-loop entry's body under the session's statement guard.
    void entry(std::string_view procedure, const std::function<void()>& body);

protected:
    // --- pattern hooks; overrides call the base first unless they replace it.
    virtual void load();
    virtual void init();
    virtual void gotFocus();
    virtual void destroyForm();
    // After the flag switched the captions; altlang() tells which way.
    virtual void languageSwitched() {}

    // progname = programCode() and errtrapa with it: the trap of a
    // module's screens.
    void installScreenTrap();

    // Pieces of the standard init, for screens that order them differently.
    void restorePosition(); // resizform "I"
    void applyFonts();      // rescale
    void initBalloonSwitch();
    void initFlag();
    // Makes a click on the flag picture run flagClick(); initFlag() does it
    // for the standard init, screens with their own flag logic call it.
    void wireFlag(QWidget* flag);

    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void hookSubWindow();
    // `before`: the windows there were when this screen began to close.
    void bringOpenerForward(const QList<QPointer<QWidget>>& before);

    Session& m_session;
    bool m_formlogged = false;
    std::string m_offdoing;
    std::string m_objBalloon;
    bool m_altlang = false;
    bool m_destroyed = false;
    bool m_shaded = false;
    bool m_minMax = true;
    bool m_activated = false;
    bool m_focusPutOff = false; // an activation waits for a pass to end
    QMdiSubWindow* m_hookedSub = nullptr;
    QPointer<Form> m_opener;
    QPointer<QAbstractButton> m_escapeButton;
    HelpBalloon* m_balloon = nullptr;
    QLabel* m_shade = nullptr;
    MenuChooser m_menuChooser;
};

// Puts a new screen up, modeless: as a sub-window of the main window's MDI
// area when there is one (the area that objmainform lives in, else the
// central widget of the application's QMainWindow), else as a top-level
// window; then start()s and shows it. A failure in start() deletes the
// screen and goes on to the caller's statement guard. The screen in front
// at that moment becomes the new screen's opener: when the new screen
// closes, the opener is brought to the front and activated again (which
// runs its GotFocus), whatever screen the window system would pick.
Form* openScreen(Form* form);

// The main program of a module whose work is one screen: makes the screen
// with `make` and opens it (openScreen) as an entry from the event loop
// labelled `program`, so a failure goes to the trap the screen's Load
// installed and a trap that quits ends the application. Answers the module
// entry's result: 0 when the screen is up, 1 when it is not.
int openModuleScreen(Session& session, std::string_view program,
                     const std::function<Form*()>& make);

// The program-selection screen's shortcut-menu service, as every screen
// reaches it through `objmainform`; falls back to `owner`'s own service when
// objmainform is not a Form.
int showShortcutMenu(Session& session, Form& owner, const std::vector<MenuEntry>& entries,
                     const QPoint& globalPos);

} // namespace cofferly::runtime
