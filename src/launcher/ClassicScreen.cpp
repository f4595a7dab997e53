/*
 * Shows the program selection screen, starts the module whose button is clicked and takes the
 * screen back when the user returns to it. The constructor builds the controls from one table of
 * module buttons and connects them; load and init then set the session variables, register the
 * screen and fill it. A click goes through entry to startModule, which closes the running module,
 * starts the chosen one and, for most buttons, shades the screen. gotFocus removes the shade and
 * refreshes the information boxes. Much of the state is shared with other screens through session
 * variables.
 */
#include "launcher/ClassicScreen.h"

#include "launcher/Launcher.h"
#include "launcher/MenuTable.h"
#include "launcher/SelectionActions.h"
#include "platform/Dialogs.h"
#include "runtime/PassGate.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/modules/Launching.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/traps/ErrorTraps.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#ifndef COFFERLY_MAKER_NAME
// Used unless the build defines the macro itself; the text ends the heading of the "More software"
// group.
#define COFFERLY_MAKER_NAME "Wendleworks"
#endif

namespace cofferly::launcher {

namespace {

using runtime::qs;

// One key for the form, the "progname" variable, the form list, the error traps and the closing of
// modules, so that they all refer to the same screen.
constexpr const char* kScreen = "MUSCREN4";

// The size is relative to the label's own font: with a 9 point font, extraPoints 2 gives 11 for a
// group heading and 8 gives 17 for the title.
QLabel* heading(QWidget* parent, const char* name, const QString& text, int extraPoints) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + extraPoints);
    l->setFont(f);
    return l;
}

// A display box only: disabled and without focus, it stays out of the keyboard order.
// fillInformation supplies the text.
QLineEdit* infoBox(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setEnabled(false);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// Each row holds the button's object name, caption, module code and whether the screen is shaded
// on start; only "cmdPrefs" leaves it unshaded. The names are looked up again in buildControls,
// and wireControls pairs rows with buttons by index. The vector is static, so references to its
// rows stay valid in the click handlers.
const std::vector<ModuleButton>& classicModuleButtons() {
    static const std::vector<ModuleButton> buttons = {
        {"cmdBS421", "Manage Transactions - BS421", "BS421", true},
        {"cmdBS408", "Transaction Analyser - BS408", "BS408", true},
        {"cmdBS418", "Net Worth - BS418", "BS418", true},
        {"cmdBS423", "Standing Orders - BS423", "BS423", true},
        {"cmdBS412", "On-Line Banking - BS412", "BS412", true},
        {"cmdBanks", "My Accounts - BS403", "BS403", true},
        {"cmdBankGrps", "Account Groups - BS415", "BS415", true},
        {"cmdBS420", "My Categories - BS420", "BS420", true},
        {"cmdBS416", "Category Groups - BS416", "BS416", true},
        {"cmdPrefs", "Preferences - BS497", "BS497", false},
        {"cmdBS402", "Help Topics - BS402", "BS402", true},
        {"cmdBS453", "Program Updates - BS453", "BS453", true},
        {"cmdBS400", "About Cofferly - BS400", "BS400", true},
        {"cmcMoreSW", "More Software", "BS456", true},
    };
    return buttons;
}

// wireControls uses the pointers set by buildControls, so the order matters. The filter on the
// shade picture lets eventFilter notice a click on the shaded screen.
ClassicScreen::ClassicScreen(Session& session, QWidget* parent) : Form(session, kScreen, parent) {
    setWindowTitle("Cofferly - Program Selection Screen");
    setMinMaxButtons(false);
    buildControls();
    wireControls();
    shadePicture()->installEventFilter(this);
}

// Finds a button by its object name. The result is null if the control of that name is not a push
// button.
QPushButton* ClassicScreen::button(const std::string& name) const {
    return qobject_cast<QPushButton*>(control(name));
}

void ClassicScreen::buildControls() {
    // Every control is a direct child of the screen (the layouts only place
    // them), so that translation and the font walk reach each one.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(6);

    std::vector<QPushButton*> byName;
    // The buttons are made before the grid is filled because the columns below find them by name.
    // They are stored in table order, on which wireControls relies.
    for (const ModuleButton& b : classicModuleButtons()) {
        auto* p = new QPushButton(qs(b.caption), this);
        p->setObjectName(b.name);
        p->setAutoDefault(true); // Enter starts the focused program
        p->setMinimumHeight(30);
        p->installEventFilter(this);
        m_moduleButtons.push_back(p);
    }
    const auto at = [this](const char* name) { return button(name); };

    // Three columns of groups, read top to bottom: the creation order below
    // is the Tab order.
    struct Group {
        // head is the object name of the heading label and text its caption; buttons lists object
        // names in the order they appear under it.
        const char* head;
        QString text;
        std::vector<const char*> buttons;
    };
    // Every button name here needs a row in classicModuleButtons, or the lookup finds nothing to
    // place. In turn, a new row in that table needs a place here, or its button is created outside
    // the grid and the Tab chain.
    const std::vector<std::vector<Group>> columns = {
        {{"LBLFORMHEAD5", "Action Programs", {"cmdBS421", "cmdBS408", "cmdBS418", "cmdBS423"}},
         {"LBLFORMHEAD6", "Import", {"cmdBS412"}}},
        {{"LBLFORMHEAD2",
          "Configure your system",
          {"cmdBanks", "cmdBankGrps", "cmdBS420", "cmdBS416"}},
         {"LBLFORMHEAD3", "Set-up Details", {"cmdPrefs"}}},
        {{"LBLFORMHEAD8", "Help", {"cmdBS402", "cmdBS453", "cmdBS400"}},
         {"LBLFORMHEAD7", QString("More software from ") + COFFERLY_MAKER_NAME, {"cmcMoreSW"}}},
    };
    // Made apart from the table because it starts no module: its click shows a message box.
    m_menuVersion = new QPushButton("Menu Version", this);
    m_menuVersion->setObjectName("cmdMuVer");
    m_menuVersion->setAutoDefault(true);
    m_menuVersion->setMinimumHeight(30);
    m_menuVersion->installEventFilter(this);

    std::vector<QWidget*> tabOrder;
    for (int c = 0; c < static_cast<int>(columns.size()); ++c) {
        // Rows are counted afresh in each column. In the first, the heading takes row 0, four
        // buttons rows 1 to 4, a 12 pixel gap row 5, the next heading row 6 and its button row 7.
        // The other columns come to the same rows, so the headings line up across the screen.
        int row = 0;
        for (const Group& g : columns[static_cast<std::size_t>(c)]) {
            if (row > 0)
                grid->setRowMinimumHeight(row++, 12);
            grid->addWidget(heading(this, g.head, g.text, 2), row++, c);
            for (const char* name : g.buttons) {
                grid->addWidget(at(name), row++, c);
                tabOrder.push_back(at(name));
            }
            // The menu version button follows the module buttons of the Help group, both in the
            // grid and in the Tab order. The std::string makes this a comparison of text instead
            // of pointers.
            if (std::string(g.head) == "LBLFORMHEAD8") {
                grid->addWidget(m_menuVersion, row++, c);
                tabOrder.push_back(m_menuVersion);
            }
        }
    }
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);

    auto* title = heading(this, "LBLFORMHEAD1", "Cofferly - Program Selection Screen", 8);
    auto* product = new QLabel(qs(MainWindow::caption(defaultMakerNotice())), this);
    product->setObjectName("lblProduct");
    m_flag = new runtime::ClickLabel(QString(), this);
    m_flag->setObjectName("FLAG");
    m_flag->setFixedSize(40, 26);
    m_flag->setScaledContents(true);
    // The flag and the guide link take the focus too: Space or Enter on
    // them does what a click does, and a frame shows where the focus is.
    m_flag->setFocusPolicy(Qt::StrongFocus);
    m_flag->installEventFilter(this);

    m_dbname = infoBox(this, "dbname");
    m_username = infoBox(this, "username");
    m_dbUsername = infoBox(this, "dbUsername");

    m_balloons = new QCheckBox("Show Help Balloons", this);
    m_balloons->setObjectName("chkBalloons");
    m_progNames = new QCheckBox("Show  Program Names", this);
    m_progNames->setObjectName("chkProgNames");
    m_ugLink = new runtime::ClickLabel("User Guide", this);
    m_ugLink->setObjectName("UGlink");
    m_ugLink->setCursor(Qt::PointingHandCursor);
    m_ugLink->setStyleSheet("QLabel { color: #1a4fa0; text-decoration: underline; }"
                            "QLabel:focus { border: 1px dotted #1a4fa0; }");
    m_ugLink->setFocusPolicy(Qt::StrongFocus);
    m_ugLink->installEventFilter(this);
    m_hypUG = new QLabel("UG", this);
    m_hypUG->setObjectName("hypUG");
    m_hypUG->hide();
    m_quit = new QPushButton("Exit", this);
    m_quit->setObjectName("cmdQuit");
    m_quit->setAutoDefault(true);
    m_quit->setMinimumHeight(30);
    m_quit->installEventFilter(this);
    // The controls outside the grid end the Tab order. The flag comes last although it stands at
    // the top of the screen.
    tabOrder.push_back(m_balloons);
    tabOrder.push_back(m_progNames);
    tabOrder.push_back(m_ugLink);
    tabOrder.push_back(m_quit);
    tabOrder.push_back(m_flag);
    // Links each widget to the one before it, from front to back, which turns the list into one
    // chain.
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    auto* top = new QHBoxLayout;
    auto* titles = new QVBoxLayout;
    titles->addWidget(title);
    titles->addWidget(product);
    top->addLayout(titles, 1);
    top->addWidget(m_flag, 0, Qt::AlignTop);

    auto* info = new QVBoxLayout;
    info->setSpacing(3);
    info->addWidget(m_dbname);
    info->addWidget(m_username);
    info->addWidget(m_dbUsername);

    auto* switches = new QHBoxLayout;
    switches->addWidget(m_balloons);
    switches->addSpacing(16);
    switches->addWidget(m_progNames);
    switches->addSpacing(16);
    switches->addWidget(m_ugLink);
    switches->addStretch(1);
    switches->addWidget(m_quit);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 16, 24, 16);
    outer->addLayout(top);
    outer->addSpacing(16);
    outer->addLayout(grid);
    outer->addStretch(1);
    outer->addLayout(info);
    outer->addSpacing(8);
    outer->addLayout(switches);
}

// Sends the clicks through entry under the control's name. m_moduleButtons and
// classicModuleButtons must have the same length and order, since index i picks both the button
// and its definition.
void ClassicScreen::wireControls() {
    for (std::size_t i = 0; i < m_moduleButtons.size(); ++i) {
        const ModuleButton& def = classicModuleButtons()[i];
        connect(m_moduleButtons[i], &QPushButton::clicked, this, [this, &def] {
            entry(std::string(def.name) + ".Click", [this, &def] { startModule(def); });
        });
    }
    connect(m_menuVersion, &QPushButton::clicked, this, [this] {
        entry("cmdMuVer.Click", [this] {
            session().dialogs().messageBox(kMenuVersionText, platform::style::kExclamation,
                                           kMenuVersionTitle);
        });
    });
    connect(m_quit, &QPushButton::clicked, this,
            [this] { entry("cmdQuit.Click", [this] { runtime::MYshutdown(session()); }); });
    // clicked comes from the user alone. The setChecked calls in init and setProgramNames do not
    // emit it, so they cannot start this handler again.
    connect(m_progNames, &QCheckBox::clicked, this,
            [this](bool on) { entry("chkProgNames.Click", [this, on] { setProgramNames(on); }); });
    wireSelectionGuideLink(*this, m_ugLink);
}

void ClassicScreen::load() {
    Form::load();
    session().vars.set("progname", Value(std::string(kScreen)));
    runtime::installErrtrapa(session(), kScreen);
}

void ClassicScreen::init() {
    Session& s = session();
    // 2: saved place and balloon setting, registration after the
    // launcher's "MAINFORM" row, no shade, the balloon switch.
    restorePosition();
    runtime::addtoformlist(s, this, kScreen);
    setFormlogged(true);
    windowShade(false);
    initBalloonSwitch();
    // 3
    fillInformation();
    // Publishes this screen as the main form for code that reaches it through the session.
    s.vars.set("objmainform", Value(static_cast<QObject*>(this)));
    m_hypUG->hide();
    // 4: the flag (a screen that opens in the other language switches to it,
    // menu bar included).
    initFlag();
    // 5
    applyFonts();
    // 6
    vizprognames(s, *this, m_bunames, "I");
    // Setting the check box from code emits no clicked, so setProgramNames does not run; the call
    // below has to apply the stored choice itself.
    m_progNames->setChecked(s.vars.logicalOr("puprgnams"));
    vizprognames(s, *this, m_bunames, m_progNames->isChecked() ? "Y" : "N");
}

// Called by init and again on each return of the focus, so it must be harmless to repeat. setText
// leaves the cursor at the end; moving it to 0 makes a text too long for its box show its
// beginning.
void ClassicScreen::fillInformation() {
    Session& s = session();
    m_dbname->setText(qs(dataSourceText(s)));
    m_username->setText(qs(profileText(s)));
    m_dbUsername->setText(qs(databaseUserText(s)));
    for (QLineEdit* e : {m_dbname, m_username, m_dbUsername})
        e->setCursorPosition(0);
}

// Starts a module in a fixed order: put off if a pass is running, install the trap, close the
// running module, then run the new one. If the running module does not close, nothing is started
// and the screen stays as it is.
void ClassicScreen::startModule(const ModuleButton& button) {
    Session& s = session();
    // The start closes the running module and its tables: not under a pass.
    // (The buttons' definitions live as long as the program.)
    if (runtime::putOffDuringPass(s, [self = QPointer<ClassicScreen>(this), b = &button] {
            // The screen may be gone by the time the delayed start comes up, hence the guarded
            // pointer. The start goes through entry again because the click that asked for it has
            // ended by then.
            if (self)
                self->entry(std::string(b->name) + ".Click", [&] { self->startModule(*b); });
        }))
        return;
    installSelectionTrap(s, kScreen);
    if (!closeRunningModule(s, kScreen))
        return;
    const bool shade = button.shade;
    // The shading is handed over as a callback, so runSelectedProgram decides when it happens. The
    // flag is copied first, and the callback needs no reference to the button's definition.
    runSelectedProgram(s, button.code, [this, shade] {
        if (shade)
            windowShade(true);
    });
}

// Returns false if the running module does not close; the error trap then stays in place. The trap
// is removed only after a successful close.
bool ClassicScreen::progended() {
    Session& s = session();
    if (!closeRunningModule(s, kScreen))
        return false;
    runtime::removeTrap(s);
    return true;
}

// Runs when the user comes back from a module, but may also come before init has registered the
// screen. In that case it stops after the boxes are filled, before the shade or a running module
// is touched.
void ClassicScreen::gotFocus() {
    Session& s = session();
    s.vars.set("objthisform", Value(static_cast<QObject*>(this)));
    restoreMainWindowOnce(s);
    // A module may have signed another database user in (dbusername,
    // dbusercd) or opened another database: the boxes show it on return.
    fillInformation();
    // Before the screen is registered nothing else happens.
    if (!formlogged())
        return;
    windowShade(false);
    // With "puclickout" set, returning to this screen also ends the running module. The result is
    // not needed here, since the shade is already off.
    if (s.vars.logicalOr("puclickout"))
        progended();
}

// Stores the choice in the session, where init reads it when the screen is opened again, then
// brings the check box and the button names into line with it.
void ClassicScreen::setProgramNames(bool on) {
    session().vars.set("puprgnams", Value(on));
    m_progNames->setChecked(on);
    vizprognames(session(), *this, m_bunames, on ? "Y" : "N");
}

// The menu bar is not part of this form, so it has to be switched to the new language separately.
void ClassicScreen::languageSwitched() {
    showLanguageMenuBar(session(), altlang());
}

void ClassicScreen::destroyForm() {
    saveSelectionScreen(*this);
}

// Handles the watched controls in turn: the shade picture, the focus frame of the flag, the keys
// on the flag and guide link, and the arrow keys on buttons. Returning true ends the event here;
// the rest goes on to Form.
bool ClassicScreen::eventFilter(QObject* watched, QEvent* e) {
    // A click on the shaded screen is the user coming back to it, also when
    // the workspace still counts it as the active screen (a module that
    // failed to start leaves no screen in front to take the focus away).
    // When the same press activated the screen, that activation has already
    // removed the shade: the screen regains the focus once, not twice.
    if (watched == shadePicture() && e->type() == QEvent::MouseButtonPress) {
        if (shadePicture()->isVisible())
            focusGained();
        return true;
    }
    // Only the frame changes here. The event is not consumed, so the label still receives its
    // focus change.
    if (watched == m_flag && (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut))
        m_flag->setFrameStyle(e->type() == QEvent::FocusIn ? QFrame::Box | QFrame::Plain
                                                           : QFrame::NoFrame);
    if (e->type() == QEvent::KeyPress && (watched == m_flag || watched == m_ugLink)) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Key_Return is the main Enter key and Key_Enter the one on the number pad, so both have
        // to be tested.
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_flag)
                entry("flag.Click", [this] { flagClick(); });
            else
                emit m_ugLink->clicked();
            return true;
        }
    }
    // Arrow keys move between the buttons as Tab and Shift+Tab do.
    if (e->type() == QEvent::KeyPress && qobject_cast<QPushButton*>(watched)) {
        // Reached by the module buttons, the menu version button and Exit, which had the filter
        // installed. True is returned after the move so that the button does not handle the same
        // arrow key again and shift the focus a second time.
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Down || key == Qt::Key_Right) {
            focusNextPrevChild(true);
            return true;
        }
        if (key == Qt::Key_Up || key == Qt::Key_Left) {
            focusNextPrevChild(false);
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

} // namespace cofferly::launcher
