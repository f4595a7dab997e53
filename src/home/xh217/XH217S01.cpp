#include "home/xh217/XH217S01.h"

#include "finance/Months.h"
#include "home/model/AccountOverview.h"
#include "home/model/OverviewLines.h"
#include "home/xh217/HeaderTexts.h"
#include "home/xh217/HomeRules.h"
#include "platform/Dialogs.h"
#include "platform/Progress.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/BS100S04.h"
#include "runtime/help/UserGuide.h"
#include "runtime/modules/ModuleHost.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

namespace cofferly::home {

using runtime::ClickLabel;
using runtime::qs;
using runtime::ss;

namespace {

constexpr const char* kCaption = "Home screen";
constexpr const char* kForecastPending = "Calculating the forecast ...";
// Set on the list while its figures are still being calculated.
constexpr const char* kPendingProperty = "figuresPending";
constexpr const char* kResetPugohome = "RESET-PUGOHOME";
constexpr int kTimerMs = 1000;
constexpr int kPanelHeight = 200; // the hint panel's height, pixels
// A list line's record number in banks (account lines only).
constexpr int kRecordRole = Qt::UserRole + 1;

std::string folderOf(const Session& s, std::string_view name) {
    std::string f = s.vars.textOr(name);
    if (!f.empty() && f.back() != '/')
        f.push_back('/');
    return f;
}

QString labelStyle(Rgb c) {
    return QStringLiteral("QLabel { background-color: rgb(%1, %2, %3); color: black;"
                          " padding: 2px 6px; border: 1px solid rgb(128, 128, 128); }"
                          " QLabel:focus { border: 2px solid black; }")
        .arg(c.red)
        .arg(c.green)
        .arg(c.blue);
}

} // namespace

XH217S01::XH217S01(Session& session, QWidget* parent, std::uint32_t forecastLaterAbove)
    : Form(session, "XH217S01", parent), m_viewPtr(std::make_unique<AccountOverview>(session)),
      m_view(*m_viewPtr), m_forecastLaterAbove(forecastLaterAbove) {
    setMinMaxButtons(false);
    setWindowTitle(qs(kCaption));
    buildControls();
    wireControls();
}

XH217S01::~XH217S01() = default;

// ---------------------------------------------------------------- pattern

void XH217S01::load() {
    Form::load();
    Session& s = session();
    s.tables.settings.nearSearch = true;
    s.tables.settings.exactCompare = false;

    s.vars.set("pubRecno", Value(0));
    s.vars.set("errors", Value("N"));
    s.vars.set("mode", Value(""));
    s.vars.set("recexists", Value(false));
    s.vars.set("goahead", Value(false));
    s.vars.set("bankno", Value(0));
    s.vars.set("bank_desc", Value(""));
    s.vars.set("complete", Value(false));
    s.vars.set("oktoadd", Value(false));
    s.vars.set("actrecs", Value(0));

    installScreenTrap();

    s.tables.open("parametr");
    const std::string data = folderOf(s, "fipath");
    for (const char* name : {"trans", "expelts", "bankstat", "banks", "currency", "wsecfile",
                             "wsecuser", "storders", "bankgrps", "mybkgrps"})
        s.tables.open(data + name, name);
    tablestore::Table& banks = s.tables.table("banks");
    s.tables.select("banks");
    banks.setOrder("bank_desc");
    banks.goTop();
    s.vars.set("actrecs", Value(countActiveAccounts(s)));
}

void XH217S01::init() {
    Session& s = session();
    m_filling = true;
    m_horizons->clear();
    for (const HorizonChoice& h : m_view.REDDAYS)
        m_horizons->addItem(qs(h.text));
    m_horizons->setCurrentIndex(0);
    m_view.horizonRow = 1;
    m_panel->hide();

    finance::makeMONTHS(s);

    const bool hide = s.vars.logicalOr("puHomHidAct");
    m_hideDead->setChecked(hide);
    m_view.hideInactive = hide;
    m_filling = false;

    setWindowTitle(qs(std::string(kCaption) + "   Ver:- " + kProgVersion));

    // A forecast over many transactions runs once the screen is up, with
    // its progress showing; until then the list says what it waits for.
    // The opening's passes and the boxes between them (a limit message) hold
    // the tables together, as a change does: a launch or close asked for in
    // a box's loop waits for them.
    bool later = false;
    {
        platform::ProgressHold hold(s.progress());
        m_view.prepareStart();
        later = s.tables.table("trans").recCount() > m_forecastLaterAbove;
        if (later) {
            m_view.showmode = "FORECAST";
            m_view.setAccOptColors();
            const Decimal initno = s.vars.number("initno");
            m_view.BKS = {{"", initno, initno},
                          {std::string(15, ' ') + kForecastPending, initno, initno}};
            m_view.colHeader = m_view.columnHeader();
            m_list->setProperty(kPendingProperty, true);
            // A change asked for before the forecast has run (a click already
            // queued) waits for it, as one asked for during a pass does.
            m_refilling = true;
        } else {
            m_view.finishStart();
        }
    }
    refreshChoices();
    refresh();
    selectRow(1);
    windowShade(false);
    restorePosition();
    applyFonts();
    applyFixedPitch();
    initBalloonSwitch();
    s.vars.set("objThisform", Value(static_cast<QObject*>(this)));
    initFlag();
    // Asked for last: a box of Init (the first-resize note) runs an event
    // loop, which must not calculate the forecast before the screen is up.
    if (later)
        QTimer::singleShot(0, this, [this] {
            if (formDestroyed())
                return; // closed first: its tables are closed
            m_refilling = false;
            refill("XH217S01.Init", [this] {
                m_view.finishStart();
                m_list->setProperty(kPendingProperty, false);
                refresh();
                selectRow(1);
            });
        });
}

void XH217S01::gotFocus() {
    Session& s = session();
    // Activate: the hand-over request stays set until BS421's screen has
    // finished unloading, so it is cleared a second later.
    if (s.vars.logicalOr("pugohome")) {
        m_timercode = kResetPugohome;
        m_timer->start(kTimerMs);
    }

    Form::gotFocus();
    const std::string doing = offdoing();
    if (doing.empty())
        return;
    // Back from a child screen: the shade goes even when the registry was
    // cut back meanwhile (the selection screen had the focus) and this
    // screen registered itself anew.
    windowShade(false);
    if (s.vars.logicalOr("getoutprog")) {
        closeForm();
        return;
    }
    s.vars.set("goscreen1", Value(false));

    if (doing == "ADDACC") {
        const Value& added = s.vars.get("pubRecno");
        if (added.isNumber() && added.number() > Decimal()) {
            recountActiveAccounts(s, false);
            rebuildAfterChild();
            selectRecord(static_cast<std::uint32_t>(added.number().toInt()));
        }
    } else if (doing == "EDITACC") {
        recountActiveAccounts(s, true);
        rebuildAfterChild();
        selectRow(std::min(m_hbksx, m_list->count()));
        selectRecord(m_hldrec);
    }
}

void XH217S01::destroyForm() {
    Form::destroyForm();
    Session& s = session();
    if (!m_goProgram.empty()) {
        // The catcher names the module file, as every other start does.
        const std::string file = m_goProgram + ".exe";
        runtime::installErrcatcher(s, file);
        runtime::guard(s, "DO (progspath + goProgram)", "XH217S01.Destroy",
                       [&] { s.modules().run(file); });
    }
    // Unload: the started module's screen works in the same open tables.
    s.vars.set("getoutprog", Value(false));
    if (m_goProgram.empty())
        s.tables.closeAll();
}

void XH217S01::languageSwitched() {
    Session& s = session();
    if (altlang()) {
        const std::string caption =
            ss(windowTitle()) + " " + s.vars.textOr("puVersText") + " " + kProgVersion;
        setWindowTitle(qs(caption));
    }
    // The column header is written by the screen, so it follows the
    // language here rather than through the caption walk.
    m_view.headerWords = headerWords(s, altlang());
    m_view.colHeader = m_view.columnHeader();
    showColumnHeader();
    if (s.tables.isOpen("banks"))
        s.tables.select("banks");
    applyFixedPitch();
}

// ---------------------------------------------------------------- view

void XH217S01::refreshChoices() {
    m_filling = true;
    m_currencies->clear();
    for (const CurrencyChoice& c : m_view.MCDS)
        m_currencies->addItem(qs(c.text));
    m_currencies->setCurrentIndex(std::max(0, m_view.currencyRow - 1));
    m_groups->clear();
    for (const GroupChoice& g : m_view.BGPS)
        m_groups->addItem(qs(g.text));
    m_groups->setCurrentIndex(std::max(0, m_view.groupRow - 1));
    m_filling = false;
}

void XH217S01::showColumnHeader() {
    // From its first column, as the list shows its lines: a line edit keeps
    // the end of a text longer than itself in view, which on a narrow screen
    // set the header off against the columns below it.
    m_colHeader->setText(qs(m_view.colHeader));
    m_colHeader->setCursorPosition(0);
}

void XH217S01::refresh() {
    // The account selected before stays selected while it is listed; the
    // model's lines have changed already, so each line carries its record.
    const int row = selectedRow();
    QVariant account;
    if (const QListWidgetItem* item = m_list->currentItem())
        account = item->data(kRecordRole);
    m_list->clear();
    for (std::size_t i = 0; i < m_view.BKS.size(); ++i) {
        auto* item = new QListWidgetItem(qs(m_view.BKS[i].text));
        if (m_view.isAccountLine(static_cast<int>(i) + 1))
            item->setData(kRecordRole, QVariant::fromValue<qulonglong>(
                                           static_cast<qulonglong>(m_view.BKS[i].recnum.toInt())));
        m_list->addItem(item);
    }
    showColumnHeader();
    if (!(account.isValid() && selectRecord(static_cast<std::uint32_t>(account.toULongLong()))) &&
        row > 0)
        selectRow(std::min(row, m_list->count()));

    const Visibility& v = m_view.visible;
    m_allActive->setVisible(v.lblAllActive);
    m_hideDead->setVisible(v.chkHideDead);
    m_currencies->setVisible(v.MCDSx);
    m_currencyLabel->setVisible(v.lblMCDSx);
    m_groups->setVisible(v.BGPSx);
    m_groupLabel->setVisible(v.lblBGPSx);
    m_forePrev->setVisible(v.cmdForePrev);
    m_foreNext->setVisible(v.cmdForeNext);
    m_horizons->setVisible(v.REDDAYSx);
    m_horizonLabel->setVisible(v.lblRedDaysx);
    recolour();
}

void XH217S01::recolour() {
    for (ClickLabel* l : m_typeLabels)
        l->setStyleSheet(labelStyle(m_view.labelColour(ss(l->objectName()))));
    for (ClickLabel* l : m_optionLabels)
        l->setStyleSheet(labelStyle(m_view.labelColour(ss(l->objectName()))));
}

void XH217S01::applyFixedPitch() {
    // The font walk gives every control the user's font; the list lines
    // are built by character position and need a fixed pitch whatever it is.
    // The platform's fixed font comes last: some platforms answer it with
    // a proportional face.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QStringList families = {QStringLiteral("DejaVu Sans Mono"),
                                  QStringLiteral("Noto Sans Mono"),
                                  QStringLiteral("Liberation Mono"),
                                  QStringLiteral("Courier New"),
                                  system.family(),
                                  QStringLiteral("monospace")};
    for (QWidget* w : std::initializer_list<QWidget*>{m_list, m_colHeader}) {
        QFont f = system;
        f.setFamilies(families);
        if (w->font().pointSize() > 0)
            f.setPointSize(w->font().pointSize());
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        w->setFont(f);
    }
    // Wide enough for the longest line the model builds (72 characters).
    const QString widest(kSeparatorWidth + 2, u'M');
    m_list->setMinimumWidth(m_list->fontMetrics().horizontalAdvance(widest) + 24);
}

void XH217S01::rebuildAfterChild() {
    platform::ProgressHold hold(session().progress()); // as a refill does
    m_view.mkWorkFiles();
    m_view.resetForecastDates();
    m_view.calcForecast();
    m_view.chooseView("DETS");
    refreshChoices();
    refresh();
}

void XH217S01::refill(std::string_view procedure, std::function<void()> body) {
    if (formDestroyed())
        return; // one left waiting when the screen closed: its tables are closed
    if (m_refilling) {
        m_nextProcedure = procedure;
        m_nextRefill = std::move(body);
        return;
    }
    m_refilling = true;
    entry(procedure, [this, &body] {
        // One change's passes and the boxes between them (a limit message)
        // hold the tables together: a launch or close asked for in a box's
        // loop waits for the whole change. Held inside the statement guard:
        // a failure lets go of it before the trap runs, so the trap's
        // release of the screens and its end of the program are not put off.
        platform::ProgressHold hold(session().progress());
        body();
    });
    m_refilling = false;
    if (m_nextRefill) {
        // After the event that started the first has been dealt with.
        QTimer::singleShot(
            0, this,
            [this, procedure = std::move(m_nextProcedure),
             next = std::move(m_nextRefill)]() mutable { refill(procedure, std::move(next)); });
        m_nextRefill = nullptr;
    }
}

int XH217S01::selectedRow() const {
    // The selection, not the current row: a line deselected with Ctrl+click
    // stays current but is chosen no more.
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    return chosen.isEmpty() ? 0 : m_list->row(chosen.front()) + 1;
}

void XH217S01::selectRow(int row) {
    if (row < 1 || row > m_list->count()) {
        m_list->setCurrentRow(-1);
        m_list->clearSelection();
        return;
    }
    m_list->setCurrentRow(row - 1);
}

bool XH217S01::selectRecord(std::uint32_t recno) {
    for (int row = 1; row <= static_cast<int>(m_view.BKS.size()); ++row) {
        if (m_view.isAccountLine(row) &&
            m_view.BKS[static_cast<std::size_t>(row - 1)].recnum == Decimal::fromInt(recno)) {
            selectRow(row);
            return true;
        }
    }
    return false;
}

// Makes the account of list row `row` the current record of banks.
bool XH217S01::chosenAccount(int row) {
    if (!m_view.isAccountLine(row))
        return false;
    tablestore::Table& banks = session().tables.table("banks");
    session().tables.select("banks");
    banks.go(
        static_cast<std::uint32_t>(m_view.BKS[static_cast<std::size_t>(row - 1)].recnum.toInt()));
    return true;
}

// ---------------------------------------------------------------- actions

void XH217S01::addTransactions() {
    entry("AddTrans.Click", [this] {
        Session& s = session();
        const int row = selectedRow();
        if (row < 1 || !m_view.isAccountLine(row)) {
            s.dialogs().messageBox("Click on an Account and try again", platform::style::kQuestion,
                                   "Invalid selection", 2000);
            return;
        }
        chosenAccount(row);
        tablestore::Table& banks = s.tables.table("banks");
        if (!banks.logical("active")) {
            s.dialogs().messageBox(inactiveTransactionsText(), platform::style::kQuestion,
                                   "Warning");
            return;
        }
        s.vars.set("pugobankno", Value(banks.number("bankno")));
        s.vars.set("pugohome", Value(true));
        m_goProgram = "BS421";
        // BS421 starts from Destroy; the screen itself is deleted later.
        closeForm();
    });
}

void XH217S01::more() {
    entry("cmdMore.Click", [this] {
        session().dialogs().messageBox(moreText(), platform::style::kInformation,
                                       "For your information");
    });
}

void XH217S01::listMenu(const QPoint& globalPos) {
    entry("BKSx.RightClick", [this, globalPos] {
        const int row = selectedRow();
        const bool account = row >= 1 && m_view.isAccountLine(row);
        bool active = true;
        bool isMain = false;
        if (account) {
            chosenAccount(row);
            tablestore::Table& banks = session().tables.table("banks");
            active = banks.logical("active");
            isMain = banks.logical("mainbank");
        }
        const int choice = runtime::showShortcutMenu(
            session(), *this, listMenuEntries(account, active, isMain), globalPos);
        switch (choice) {
        case 1:
            editAccount();
            break;
        case 3:
            makeMain();
            break;
        case 5:
            switchActive();
            break;
        default:
            break;
        }
    });
}

// The selected account, positioned in `banks`, when the user may change it;
// otherwise the refusal is shown and nothing is returned.
tablestore::Table* XH217S01::changeableAccount() {
    Session& s = session();
    if (!chosenAccount(selectedRow()))
        return nullptr;
    tablestore::Table& banks = s.tables.table("banks");
    if (accountWriteRight(s) != WriteRight::Write) {
        s.dialogs().messageBox("You do not have permissions to make changes to this record",
                               platform::style::kQuestion, "Warning");
        return nullptr;
    }
    return &banks;
}

void XH217S01::makeMain() {
    Session& s = session();
    tablestore::Table* account = changeableAccount();
    if (!account)
        return;
    tablestore::Table& banks = *account;
    const std::uint32_t recno = banks.recNo();
    if (!banks.logical("active")) {
        s.dialogs().messageBox(inactiveMainText(), platform::style::kQuestion, "Warning");
        return;
    }
    setMainAccount(s, recno);
}

void XH217S01::switchActive() {
    Session& s = session();
    tablestore::Table* account = changeableAccount();
    if (!account)
        return;
    tablestore::Table& banks = *account;
    const std::uint32_t recno = banks.recNo();
    if (!switchActiveAllowed(s))
        return;
    if (!setAccountActive(s, recno, !banks.logical("active")))
        return;
    // The main flag never stays on an inactive account, and the account
    // form trusts actrecs to refuse making the last active one inactive.
    recountActiveAccounts(s, true);
    // Whether every listed account is active decides the marker column and
    // which of chkHideDead / lblAllActive shows.
    tablestore::Table& accounts = s.tables.table("wfAccounts");
    bool all = true;
    for (accounts.goTop(); !accounts.eof(); accounts.skip())
        all = all && accounts.logical("active");
    m_view.allActive = all;
    m_view.visible.lblAllActive = all;
    m_view.visible.chkHideDead = !all;
    m_view.fillBKS();
    refresh();
    selectRecord(recno);
}

void XH217S01::ugMenu(const QPoint& globalPos) {
    entry("UGlink.RightClick", [this, globalPos] {
        using runtime::MenuEntry;
        const std::vector<MenuEntry> entries = {
            MenuEntry::item("User Guide-Online", 'U'), MenuEntry::line(),
            MenuEntry::item("User Guide-Local", 'U'), MenuEntry::line(),
            MenuEntry::item("User Guide Options", 'U')};
        switch (runtime::showShortcutMenu(session(), *this, entries, globalPos)) {
        case 1:
            runtime::showUGpage(session(), "UG217S0101", "R");
            break;
        case 3:
            runtime::showUGpage(session(), "UG217S0101", "L");
            break;
        case 5: {
            windowShade(true);
            setOffdoing("UGOPTS");
            runtime::openScreen(new runtime::UserGuideOptionsScreen(session()));
            break;
        }
        default:
            break;
        }
    });
}

void XH217S01::setVizMsg(const std::string& which, bool show) {
    if (!show) {
        m_panel->hide();
        return;
    }
    QPushButton* b = which == "CLOSE" ? m_close : m_addTrans;
    const int width = m_more->x() - m_addTrans->x();
    const int left = which == "CLOSE" ? b->geometry().right() + 1 - width : b->x();
    m_panel->setGeometry(left, b->y() - kPanelHeight, width, kPanelHeight);
    m_mesage->setPlainText(qs(which == "CLOSE" ? closeHint() : addTransactionsHint()));
    m_panel->raise();
    m_panel->show();
}

void XH217S01::timerTick() {
    if (m_timercode != kResetPugohome)
        return;
    m_timercode.clear();
    m_timer->stop();
    session().vars.set("pugohome", Value(false));
}

bool XH217S01::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type type = e->type();
    if (watched == m_addTrans || watched == m_close) {
        const std::string which = watched == m_close ? "CLOSE" : "ADDTRANS";
        if (type == QEvent::Enter && m_balloons->isChecked())
            setVizMsg(which, true);
        else if (type == QEvent::Leave || type == QEvent::MouseButtonPress)
            setVizMsg(which, false);
    } else if (auto* label = qobject_cast<ClickLabel*>(watched);
               label && label != m_ugLink && label != m_flag) {
        const std::string name = ss(label->objectName());
        if (type == QEvent::Enter) {
            m_view.pointerEnters(name);
            recolour();
        } else if (type == QEvent::Leave) {
            m_view.pointerLeaves(name);
            recolour();
        } else if (type == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                emit label->clicked();
                return true;
            }
        }
    } else if (watched == m_list && type == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            addTransactions();
            return true;
        }
        if (key == Qt::Key_Menu) {
            const QRect r = m_list->visualItemRect(m_list->currentItem());
            listMenu(m_list->viewport()->mapToGlobal(r.center()));
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

} // namespace cofferly::home
