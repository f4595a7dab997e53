/*
 * Runs a screen for one bank account at a time: its statements, the transactions of the chosen
 * statement, and those on no statement yet. The tables are opened first, then the account list is
 * filled, and choosing an account or statement sets m_bankno or m_statno and calls refresh(),
 * which rebuilds the lists from the tables. Row numbers in the lists are indexes into the vectors
 * of State, so the two must be filled together. m_mode says which panel is open, and saving,
 * deleting, reconciling and undoing hand the writing to other modules and then refresh.
 */
#include "bs421/BS421S01.h"
#include "bs421/LineList.h"

#include "bs421/Posting.h"
#include "bs421/Reconcile.h"
#include "bs421/Register.h"
#include "bs421/Texts.h"
#include "controls/Calendar.h"
#include "controls/DatePicker.h"
#include "finance/CategoryLookup.h"
#include "finance/Statements.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/access/AccessRights.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/modules/ModuleHost.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Table.h"

#include <QComboBox>
#include <QEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <algorithm>

namespace cofferly::bs421 {

using runtime::qs;
using runtime::ss;

namespace {

constexpr const char* kProgVersion = "1";

// Gives a folder setting one closing slash, so that a table name can be added directly: "data"
// becomes "data/". An empty setting stays empty, and the name is then a relative path instead of
// one from the root.
std::string folderOf(const Session& s, std::string_view name) {
    std::string f = s.vars.textOr(name);
    if (!f.empty() && f.back() != '/')
        f.push_back('/');
    return f;
}

} // namespace

// What the lists show, in the same order: line i of a list widget is element i of its vector. The
// statements run from newest to oldest, so front() is the latest one.
struct BS421S01::State {
    std::vector<AccountChoice> accounts;
    std::vector<StatementRow> statements;
    std::vector<std::pair<std::string, std::int64_t>> categories; // path text, catno
    RegisterList reg;
    RegisterList pending;
};

// This and the next two return references into State; the next refresh() replaces the contents
// behind them.
const std::vector<StatementRow>& BS421S01::statements() const {
    return m_state->statements;
}
const RegisterList& BS421S01::shownRegister() const {
    return m_state->reg;
}
const RegisterList& BS421S01::pending() const {
    return m_state->pending;
}

// Only the controls are made here. No table is read before load() has opened them and init() fills
// the lists.
BS421S01::BS421S01(Session& session, QWidget* parent)
    : Form(session, kScreenName, parent), m_state(std::make_unique<State>()) {
    setWindowTitle(qs(kCaption));
    buildControls();
    wireControls();
}

// Defined here, where State is a complete type, because the unique_ptr needs that to delete it.
BS421S01::~BS421S01() = default;

// ---------------------------------------------------------------- pattern

void BS421S01::load() {
    Form::load();
    Session& s = session();
    s.tables.settings.nearSearch = true;
    s.tables.settings.exactCompare = false;
    installScreenTrap();
    const std::string data = folderOf(s, "fipath");
    // Each table is opened under its bare file name, and that name is what later calls such as
    // table("banks") ask for.
    for (const char* name :
         {"trans", "expelts", "bankstat", "banks", "catcodes", "catstru", "wsecuser"})
        s.tables.open(data + name, name);
    ensureLockList(s);
}

// The lists are filled before the layout work, and the size is fitted last, after the restored
// position, the fonts and the minimum widths have had their say. fillAccounts() also does the
// first refresh() by way of chooseAccount().
void BS421S01::init() {
    Session& s = session();
    setWindowTitle(qs(std::string(kCaption) + "   Ver:- " + kProgVersion));
    fillCategories();
    fillAccounts();
    showEntry(false);
    showReconcile(false);
    restorePosition();
    applyFonts();
    applyFixedPitch();
    keepFieldsWhole();
    fitIntoParent();
    initBalloonSwitch();
    s.vars.set("objThisform", Value(static_cast<QObject*>(this)));
    initFlag();
    if (m_state->accounts.empty())
        tell(s, kNoAccount);
}

// Locks are given up before the tables close. Without pugohome the tables are closed and nothing
// else runs; with it they are left open here and the home screen is started.
void BS421S01::destroyForm() {
    Form::destroyForm();
    Session& s = session();
    releaseLocks(s);
    if (!s.vars.logicalOr("pugohome")) {
        s.tables.closeAll();
        return;
    }
    // Back to the home screen, which reads the tables afresh.
    runtime::installErrcatcher(s, "XH217");
    runtime::guard(s, "DO (progspath + 'XH217.exe')", "BS421S01.Destroy",
                   [&] { s.modules().run("XH217.exe"); });
}

// A saved or first size larger than the main window's area (a smaller
// screen than last time) is cut down to it, so the buttons stay reachable;
// the lists give up their height first.
void BS421S01::fitIntoParent() {
    QWidget* f = frame();
    QWidget* area = f ? f->parentWidget() : nullptr;
    if (!area || area->width() <= 0 || area->height() <= 0)
        return;
    // The part of the area on the screen: the main window may reach past
    // the bottom of a small screen.
    QRect room(QPoint(0, 0), area->size());
    // Example: an area 1000 high that starts at y 200, on a screen whose free part ends at 1040,
    // leaves a room 840 high. If nothing of the area is on the screen, the whole area counts as
    // room.
    if (QScreen* screen = area->screen()) {
        const QRect onScreen = screen->availableGeometry();
        const QRect global(area->mapToGlobal(QPoint(0, 0)), area->size());
        const QRect visible = global.intersected(onScreen);
        if (!visible.isEmpty())
            room = QRect(area->mapFromGlobal(visible.topLeft()), visible.size());
    }
    QRect r = formRect();
    r.setWidth(std::min(r.width(), room.width()));
    r.setHeight(std::min(r.height(), room.height()));
    // QRect's right() is left + width - 1, hence the + 1. In a room from 0 with width 800, a form
    // 300 wide may start at 500 at most. The size has to be cut first, or the upper bound of clamp
    // could fall below the lower one.
    r.moveLeft(std::clamp(r.left(), room.left(), room.right() + 1 - r.width()));
    r.moveTop(std::clamp(r.top(), room.top(), room.bottom() + 1 - r.height()));
    if (r != formRect())
        setFormRect(r);
}

void BS421S01::languageSwitched() {
    if (altlang()) {
        const std::string vers = session().vars.textOr("puVersText");
        setWindowTitle(qs(ss(windowTitle()) + " " + vers + " " + kProgVersion));
    }
    applyFixedPitch();
    keepFieldsWhole();
    // The headings, totals and labels get their words inside refresh(), so a new language shows
    // only once it has run.
    refresh();
}

// Boxes inside controls would give up their width to the last pixel: each
// date picker keeps room for a whole date and a whole weekday name in the
// screen's font, the category lines for a category name and an amount.
void BS421S01::keepFieldsWhole() {
    for (controls::caldatepicker* p : {m_cheqdt, m_effdt, m_statdt}) {
        QLineEdit* box = p->dateBox();
        box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) +
                             12);
        // The weekday box is looked up by object name, and a picker without one is passed over.
        if (auto* day = p->findChild<QLineEdit*>(QStringLiteral("cdate")))
            day->setMinimumWidth(day->fontMetrics().horizontalAdvance(QStringLiteral("Wednesday")) +
                                 12);
    }
    const QFontMetrics fm = m_parts->fontMetrics();
    m_parts->setMinimumWidth(fm.horizontalAdvance(QStringLiteral("-999999999.99")) +
                             fm.horizontalAdvance(QStringLiteral("Groceries")) + 60);
}

void BS421S01::applyFixedPitch() {
    // The register's lines are built by character position.
    const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const QStringList families = {
        QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
        QStringLiteral("Liberation Mono"), system.family(), QStringLiteral("monospace")};
    // The headers take the same font as their lists; with another one the column titles would no
    // longer stand over their columns.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_statementList, m_registerList, m_registerHeader, m_pendingList, m_pendingHeader}) {
        QFont f = system;
        f.setFamilies(families);
        // A font sized in pixels reports a point size of -1; the system font's own size is kept
        // then.
        if (w->font().pointSize() > 0)
            f.setPointSize(w->font().pointSize());
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
        w->setFont(f);
    }
    // Whole lines where the screen has room (a statement's line; the
    // register's columns and a few categories); where it has not, at least
    // a statement's number and reference, a transaction's two dates, and
    // the rest scrolls.
    m_statementList->setLineChars(52, 16);
    // The header line built without words serves as the measure of a register line in characters,
    // with 12 more for a few categories.
    const int registerChars = static_cast<int>(qs(registerHeader({})).size()) + 12;
    m_registerList->setLineChars(registerChars, 24);
    m_pendingList->setLineChars(registerChars, 24);
}

// ---------------------------------------------------------------- view

void BS421S01::fillAccounts() {
    Session& s = session();
    m_state->accounts = readableAccounts(s);
    // An account is asked for by number only when pugohome is set; otherwise 0 is passed on and
    // firstAccount() settles the choice.
    const std::int64_t wanted =
        s.vars.logicalOr("pugohome") ? s.vars.numberOr("pugobankno").toInt() : 0;
    // Clearing and filling a combo box sends change signals just as a user's choice does.
    // m_filling marks the ones caused by code.
    m_filling = true;
    m_account->clear();
    for (const AccountChoice& a : m_state->accounts)
        m_account->addItem(qs(a.text));
    m_filling = false;
    chooseAccount(firstAccount(m_state->accounts, wanted));
}

void BS421S01::fillCategories() {
    Session& s = session();
    // The lookup table is made anew before it is read. Inactive categories are left out, so the
    // entry panel does not offer them.
    finance::mkcatlookup(s);
    m_state->categories.clear();
    tablestore::Table& look = s.tables.table("catlookup");
    look.setOrder("seq");
    for (look.goTop(); !look.eof(); look.skip()) {
        if (!look.logical("active"))
            continue;
        m_state->categories.push_back({look.trimmed("catstring8"), look.number("catno").toInt()});
    }
}

// Switches to another account. The statement number is dropped because it belongs to the old
// account, and an open panel is closed because its draft does too; refresh() then settles on the
// newest statement.
void BS421S01::chooseAccount(std::int64_t bankno) {
    m_bankno = bankno;
    m_filling = true;
    for (std::size_t i = 0; i < m_state->accounts.size(); ++i)
        if (m_state->accounts[i].bankno == bankno)
            m_account->setCurrentIndex(static_cast<int>(i));
    m_filling = false;
    m_statno = 0;
    cancelEntry();
    refresh();
}

// Rows count from 1 here, so row 1 is the newest statement. Rows outside the list change nothing.
void BS421S01::chooseStatement(int row) {
    if (row < 1 || row > static_cast<int>(m_state->statements.size()))
        return;
    m_statno = m_state->statements[static_cast<std::size_t>(row - 1)].statno;
    refresh();
}

namespace {

// Splits a translated text at its bars: "Category|Amount" gives two words. There is always at
// least one element, an empty one for an empty text, and a closing bar adds an empty last one.
std::vector<std::string> words(Session& s, const Text& t) {
    std::vector<std::string> out;
    std::string all = say(s, t);
    std::size_t from = 0;
    for (std::size_t bar; (bar = all.find('|', from)) != std::string::npos; from = bar + 1)
        out.push_back(all.substr(from, bar - from));
    out.push_back(all.substr(from));
    return out;
}

} // namespace

// Rebuilds the whole view from the tables for m_bankno and m_statno. The order matters: the
// statements settle m_statno, the chosen statement gives the opening balance of the register, and
// the newest statement gives the one of the pending list.
void BS421S01::refresh() {
    Session& s = session();
    const auto headerWords =
        words(s, Text{"BS421S0149", "Date|Effective|Reference|Debit|Credit|Balance|Categories"});
    const auto totalWords = words(s, Text{"BS421S0148", "Opening|Debits|Credits|Closing"});
    const auto partWords = words(s, Text{"BS421S0150", "Category|Amount"});
    // A translation that does not split into exactly two words leaves the old column titles
    // standing.
    if (partWords.size() == 2)
        m_parts->setHorizontalHeaderLabels({qs(partWords[0]), qs(partWords[1])});
    m_registerHeader->setText(qs(registerHeader(headerWords)));
    m_pendingHeader->setText(qs(registerHeader(headerWords)));
    // Setting the text leaves the cursor at its end, and a narrow box would show that end; back at
    // 0 the titles start level with the lists.
    m_registerHeader->setCursorPosition(0);
    m_pendingHeader->setCursorPosition(0);
    m_state->statements =
        m_bankno ? statementsNewestFirst(s, m_bankno) : std::vector<StatementRow>{};
    // The chosen statement is kept while it still exists, so a refresh after saving does not jump
    // away. Otherwise the newest one is taken, or 0 when there is none.
    const bool known = std::any_of(m_state->statements.begin(), m_state->statements.end(),
                                   [this](const StatementRow& r) { return r.statno == m_statno; });
    if (!known)
        m_statno = m_state->statements.empty() ? 0 : m_state->statements.front().statno;

    // Held until the lists are complete. Clearing them and setting rows sends signals while
    // widgets and vectors do not match yet.
    m_filling = true;
    m_statementList->clear();
    Decimal opening;
    int chosenRow = -1;
    for (std::size_t i = 0; i < m_state->statements.size(); ++i) {
        m_statementList->addItem(qs(statementText(s, m_state->statements[i])));
        if (m_state->statements[i].statno == m_statno) {
            chosenRow = static_cast<int>(i);
            opening = m_state->statements[i].openingbal;
        }
    }
    m_statementList->setCurrentRow(chosenRow);

    // Read before the lists are cleared, because clearing loses the current row.
    const int regRow = m_registerList->currentRow();
    const int pendRow = m_pendingList->currentRow();
    // An account without statements gets an empty register, with no lookup under number 0.
    m_state->reg = m_statno || !m_state->statements.empty()
                       ? registerOf(s, opening, transactionsOf(s, m_bankno, m_statno))
                       : RegisterList{};
    m_registerList->clear();
    for (const RegisterLine& l : m_state->reg.lines)
        m_registerList->addItem(qs(l.text));
    m_registerTotals->setText(qs(totalsText(m_state->reg.totals, totalWords)));
    m_registerLabel->setText(
        qs(say(s, Text{"BS421S0127", "Transactions of statement %1"}, {std::to_string(m_statno)})));

    // Transactions on no statement follow the last statement's closing
    // balance, as the bank will list them next.
    Decimal lastClosing;
    // When the newest statement is the one shown, its closing balance has just been worked out and
    // is used again. If it closes at 120.00, the pending lines count on from 120.00.
    if (!m_state->statements.empty())
        lastClosing = m_state->statements.front().statno == m_statno
                          ? m_state->reg.totals.closing
                          : statementClosing(s, m_bankno, m_state->statements.front().statno);
    m_state->pending = registerOf(s, lastClosing, transactionsOf(s, m_bankno, kNoStatement));
    m_pendingList->clear();
    for (const RegisterLine& l : m_state->pending.lines)
        m_pendingList->addItem(qs(l.text));
    m_pendingTotals->setText(qs(totalsText(m_state->pending.totals, totalWords)));
    // Put back by position only, and in one list at most, with the register first. After an
    // insertion the same row may hold another transaction, which is why save() calls
    // showTransaction() afterwards.
    if (regRow >= 0 && regRow < m_registerList->count())
        m_registerList->setCurrentRow(regRow);
    else if (pendRow >= 0 && pendRow < m_pendingList->count())
        m_pendingList->setCurrentRow(pendRow);
    m_filling = false;

    const Date today = s.clock().today();
    m_balance->setText(
        qs(say(s, Text{"BS421S0128", "Balance on %1: %2"},
               {s.dates.format(today, true), balanceOn(s, m_bankno, today).toString(2)})));
    // Only the newest statement decides this; an older one does not enable the button.
    const bool open = !m_state->statements.empty() && !m_state->statements.front().complete;
    m_reconcile->setEnabled(open && m_bankno);
    for (QPushButton* b : {m_addDebit, m_addCredit, m_change, m_delete, m_undoAll})
        b->setEnabled(m_bankno != 0);
}

// Rows count from 1, and row 0 leaves nothing selected. The other list is cleared because
// selectedRow() looks at the register first: a row left there would win over one chosen in the
// pending list.
void BS421S01::selectTransaction(int row, bool pendingList) {
    QListWidget* l = pendingList ? m_pendingList : m_registerList;
    (pendingList ? m_registerList : m_pendingList)->setCurrentRow(-1);
    l->setCurrentRow(row - 1);
}

// Selects and scrolls to the transaction `transno` (or the one at record
// `recno` of trans) in whichever list shows it.
void BS421S01::showTransaction(std::int64_t transno, std::uint32_t recno) {
    // The transaction number decides when it is given, and the record number counts only when that
    // is 0. With both 0 nothing matches and the selection stays as it was.
    for (auto [list, reg] :
         {std::pair{m_registerList, &m_state->reg}, std::pair{m_pendingList, &m_state->pending}}) {
        for (std::size_t i = 0; i < reg->lines.size(); ++i) {
            const TransactionRow& r = reg->lines[i].row;
            if ((transno && r.transno == transno) || (!transno && recno && r.recno == recno)) {
                m_filling = true;
                (list == m_registerList ? m_pendingList : m_registerList)->setCurrentRow(-1);
                list->setCurrentRow(static_cast<int>(i));
                list->scrollToItem(list->item(static_cast<int>(i)));
                m_filling = false;
                return;
            }
        }
    }
}

// Gives 0 for an index outside the list, such as the -1 of an empty combo box.
std::int64_t BS421S01::accountAt(int i) const {
    if (i < 0 || i >= static_cast<int>(m_state->accounts.size()))
        return 0;
    return m_state->accounts[static_cast<std::size_t>(i)].bankno;
}

// Points into State, so the result holds only until the next refresh() rebuilds the lists. Callers
// that go on working with the row take a copy.
const TransactionRow* BS421S01::selectedRow() const {
    const int r = m_registerList->currentRow();
    if (r >= 0 && r < static_cast<int>(m_state->reg.lines.size()))
        return &m_state->reg.lines[static_cast<std::size_t>(r)].row;
    const int p = m_pendingList->currentRow();
    if (p >= 0 && p < static_cast<int>(m_state->pending.lines.size()))
        return &m_state->pending.lines[static_cast<std::size_t>(p)].row;
    return nullptr;
}

// ---------------------------------------------------------------- panels

void BS421S01::showEntry(bool show) {
    for (QWidget* w : m_entryWidgets)
        w->setVisible(show);
    if (show)
        makeRoomForPanel();
}

void BS421S01::showReconcile(bool show) {
    for (QWidget* w : m_reconcileWidgets)
        w->setVisible(show);
    if (show)
        makeRoomForPanel();
}

// A panel opened on a screen made smaller than the panel needs: the screen
// grows until the panel shows whole, within the main window's area (the
// window of a sub-window does not follow its screen's new minimum itself).
void BS421S01::makeRoomForPanel() {
    // The layout is worked out at once; otherwise the size hint below could still be the one from
    // before the panel was shown.
    if (QLayout* l = layout())
        l->activate();
    QWidget* f = frame();
    const QSize need = f->minimumSizeHint();
    if (f->width() >= need.width() && f->height() >= need.height())
        return;
    // Only grows: 700 x 400 with a need of 650 x 520 becomes 700 x 520. fitIntoParent() then cuts
    // what the main window has no room for.
    f->resize(f->size().expandedTo(need));
    fitIntoParent();
}

// Adds one category line at the end. The object names count from 1, so the first line holds
// cboPart1 and txtPart1.
void BS421S01::addPart() {
    const int row = m_parts->rowCount();
    m_parts->insertRow(row);
    auto* cats = new QComboBox(m_parts);
    cats->setObjectName(QStringLiteral("cboPart%1").arg(row + 1));
    // The blank first choice carries category 0, which save() reads as no category chosen.
    cats->addItem(QString(), QVariant::fromValue<qlonglong>(0));
    for (const auto& [text, catno] : m_state->categories)
        cats->addItem(qs(text), QVariant::fromValue<qlonglong>(catno));
    m_parts->setCellWidget(row, 0, cats);
    auto* amount = new QLineEdit(m_parts);
    amount->setObjectName(QStringLiteral("txtPart%1").arg(row + 1));
    amount->setMaxLength(12);
    amount->setAlignment(Qt::AlignRight);
    // The signal comes from a cell widget, so the connection ends with it when the row is removed.
    connect(amount, &QLineEdit::textChanged, this, [this] { updateRemaining(); });
    m_parts->setCellWidget(row, 1, amount);
    updateRemaining();
}

// Rows count from 1, and missing ones are added first: row 3 of an empty table makes three lines.
void BS421S01::setPart(int row, std::int64_t catno, const std::string& amount) {
    while (m_parts->rowCount() < row)
        addPart();
    auto* cats = qobject_cast<QComboBox*>(m_parts->cellWidget(row - 1, 0));
    auto* text = qobject_cast<QLineEdit*>(m_parts->cellWidget(row - 1, 1));
    if (!cats || !text)
        return;
    // findData() gives -1 for a number that is not in the list, and max() turns that into the
    // blank choice at 0.
    const int i = cats->findData(QVariant::fromValue<qlonglong>(catno));
    cats->setCurrentIndex(std::max(0, i));
    text->setText(qs(amount));
}

// Shows what is left of the total: 100.00 with parts of 30.00 and 25.50 leaves 44.50. Nothing is
// shown while the total cannot be read or no part has an amount; a part that cannot be read is
// passed over.
void BS421S01::updateRemaining() {
    const std::optional<Decimal> total = parseAmount(ss(m_amount->text()));
    if (!total) {
        m_remaining->clear();
        return;
    }
    Decimal sum;
    int filled = 0;
    for (int r = 0; r < m_parts->rowCount(); ++r) {
        auto* text = qobject_cast<QLineEdit*>(m_parts->cellWidget(r, 1));
        if (!text || text->text().trimmed().isEmpty())
            continue;
        if (auto part = parseAmount(ss(text->text()))) {
            sum += *part;
            ++filled;
        }
    }
    if (filled == 0) {
        m_remaining->clear();
        return;
    }
    m_remaining->setText(
        qs(say(session(), Text{"BS421S0129", "Left to assign: %1"}, {(*total - sum).toString(2)})));
}

// Opens the entry panel, empty for a new transaction when row is null, or filled from row for a
// change. It also sets what save() works from: the type, the mode and the record number, which is
// 0 for a new one.
void BS421S01::startEntry(char xtype, const TransactionRow* row) {
    Session& s = session();
    showReconcile(false);
    m_xtype = xtype;
    m_changing = row ? row->recno : 0;
    m_mode = row ? "change" : std::string("add-") + xtype;
    const Text title = row            ? Text{"BS421S0130", "Change this transaction"}
                       : xtype == 'C' ? Text{"BS421S0131", "Add a Credit"}
                                      : Text{"BS421S0132", "Add a Debit"};
    m_entryTitle->setText(qs(say(s, title)));

    // The open statement (the last, when not reconciled) and "no statement".
    m_statement->clear();
    if (!m_state->statements.empty() && !m_state->statements.front().complete)
        m_statement->addItem(qs(say(s, Text{"BS421S0133", "Statement %1"},
                                    {std::to_string(m_state->statements.front().statno)})),
                             QVariant::fromValue<qlonglong>(m_state->statements.front().statno));
    m_statement->addItem(qs(say(s, Text{"BS421S0146", "Not on a statement"})),
                         QVariant::fromValue<qlonglong>(kNoStatement));
    // A transaction on an older, finished statement would not find its number among the choices,
    // and the selection would fall on another one. Its own statement is therefore put in front.
    if (row && row->statno != kNoStatement &&
        m_statement->findData(QVariant::fromValue<qlonglong>(row->statno)) < 0)
        m_statement->insertItem(0, qs(std::to_string(row->statno)),
                                QVariant::fromValue<qlonglong>(row->statno));

    // Removing the rows also deletes the combo boxes and fields of the previous draft.
    m_parts->setRowCount(0);
    if (row) {
        m_cheqdt->setDate(row->cheqdt);
        m_effdt->setDate(row->effdt);
        m_amount->setText(qs(row->amount.toString(2)));
        m_cheqno->setText(qs(row->cheqno));
        m_statement->setCurrentIndex(
            std::max(0, m_statement->findData(QVariant::fromValue<qlonglong>(row->statno))));
        int n = 0;
        // A single category is shown without its amount, and with several each line shows its own.
        // save() passes the blank amount on together with the category.
        for (const CategoryLine& l : row->lines)
            setPart(++n, l.catno, row->lines.size() == 1 ? std::string() : l.amount.toString(2));
        if (n == 0)
            addPart();
    } else {
        const Date today = s.clock().today();
        m_cheqdt->setDate(today);
        m_effdt->setDate(Date());
        m_amount->clear();
        m_cheqno->clear();
        // Entry 0 is the open statement if there is one, otherwise "Not on a statement".
        m_statement->setCurrentIndex(0);
        addPart();
    }
    showEntry(true);
    updateRemaining();
    m_cheqdt->dateBox()->setFocus();
}

void BS421S01::addDebit() {
    entry("cmdAddDebit.Click", [this] { startEntry('D', nullptr); });
}

void BS421S01::addCredit() {
    entry("cmdAddCredit.Click", [this] { startEntry('C', nullptr); });
}

void BS421S01::changeSelected() {
    entry("cmdChange.Click", [this] {
        const TransactionRow* row = selectedRow();
        if (!row) {
            tell(session(), kNothingChosen);
            return;
        }
        const TransactionRow copy = *row;
        // Types other than C are opened as debits.
        startEntry(copy.xtype == 'C' ? 'C' : 'D', &copy);
    });
}

void BS421S01::deleteSelected() {
    entry("cmdDelete.Click", [this] {
        Session& s = session();
        const TransactionRow* row = selectedRow();
        if (!row) {
            tell(s, kNothingChosen);
            return;
        }
        // Copied because the question below waits for the user, and the record number is needed
        // after the answer.
        const TransactionRow copy = *row;
        const std::string what = s.dates.format(copy.cheqdt, true) + "  " + copy.cheqno + "  " +
                                 (copy.xtype == 'C' ? "+" : "-") + copy.amount.toString(2);
        if (tell(s, kConfirmDelete, {what}, platform::style::kYesNoNoDefault, kConfirmTitle) !=
            platform::answer::kYes)
            return;
        Posting posting(s, m_bankno);
        // The panel closes only after a successful removal, as it might be editing the deleted
        // record. The lists are read again in either case.
        if (posting.remove(copy.recno))
            cancelEntry();
        refresh();
    });
}

void BS421S01::save() {
    entry("cmdSave.Click", [this] {
        Session& s = session();
        // Saving works only from the entry panel, with the mode "change", "add-D" or "add-C". With
        // no panel open, or during a reconcile, it does nothing.
        if (m_mode != "change" && m_mode.rfind("add-", 0) != 0)
            return;
        // A date that is not accepted stops the save before anything is written, and the panel
        // stays as it is.
        if (!m_cheqdt->commitEntry() || !m_effdt->commitEntry())
            return;
        Draft d;
        d.xtype = m_xtype;
        d.cheqdt = m_cheqdt->date();
        d.effdt = m_effdt->date();
        // The amounts are handed over as typed, not as numbers, so reading them is left to the
        // posting step.
        d.amount = ss(m_amount->text());
        d.cheqno = ss(m_cheqno->text().trimmed());
        d.statno = m_statement->currentData().toLongLong();
        for (int r = 0; r < m_parts->rowCount(); ++r) {
            auto* cats = qobject_cast<QComboBox*>(m_parts->cellWidget(r, 0));
            auto* text = qobject_cast<QLineEdit*>(m_parts->cellWidget(r, 1));
            const std::int64_t catno = cats ? cats->currentData().toLongLong() : 0;
            const std::string amount = text ? ss(text->text()) : std::string();
            // Only a line with neither category nor amount is dropped. A category without an
            // amount, or an amount without a category, is passed on.
            if (catno == 0 && amount.find_first_not_of(' ') == std::string::npos)
                continue; // an empty line
            d.parts.push_back({catno, amount});
        }
        Posting posting(s, m_bankno);
        std::int64_t transno = 0;
        if (m_mode == "change") {
            // A refused change or addition returns here, before the refresh, so the panel keeps
            // what was typed.
            if (!posting.change(m_changing, d))
                return;
        } else {
            const auto added = posting.add(d);
            if (!added)
                return;
            transno = *added;
        }
        const char xtype = m_xtype;
        const bool adding = m_mode != "change";
        refresh();
        // A new transaction is found by its number; after a change that is 0 and the record number
        // is used. This must come before cancelEntry(), which sets m_changing to 0.
        showTransaction(transno ? transno : 0, m_changing);
        if (adding) {
            // Ready for the next one of the same kind.
            startEntry(xtype, nullptr);
        } else {
            cancelEntry();
        }
    });
}

// Leaves no panel open: the mode goes blank, which Escape and save() rely on. The fields keep
// their text, as opening a panel fills them again.
void BS421S01::cancelEntry() {
    m_mode.clear();
    m_changing = 0;
    showEntry(false);
    showReconcile(false);
}

void BS421S01::startReconcile() {
    entry("cmdReconcile.Click", [this] {
        Session& s = session();
        const std::optional<StatementRow> target = statementToReconcile(s, m_bankno);
        if (!target)
            return;
        showEntry(false);
        m_mode = "reconcile";
        // Remembered apart from m_statno, so choosing another statement in the list while the
        // panel is open does not change which one is reconciled.
        m_reconciling = target->statno;
        const StatementRow& last = *target;
        m_statdt->setDate(s.clock().today());
        m_closing->clear();
        const Decimal computed = statementClosing(s, m_bankno, last.statno);
        m_computed->setText(qs(
            say(s, Text{"BS421S0147", "Statement %1: opening %2, now %3"},
                {std::to_string(last.statno), last.openingbal.toString(2), computed.toString(2)})));
        showReconcile(true);
        m_closing->setFocus();
    });
}

void BS421S01::doReconcile() {
    entry("cmdDoReconcile.Click", [this] {
        Session& s = session();
        if (m_mode != "reconcile" || m_state->statements.empty())
            return;
        if (!m_statdt->commitEntry())
            return;
        const ReconcileResult r =
            reconcile(s, m_bankno, m_reconciling, m_statdt->date(), ss(m_closing->text()));
        // When the reconcile is not carried out, the panel stays open with its date and amount.
        if (!r.done)
            return;
        cancelEntry();
        // Set before the refresh, which keeps this number if the new statement is in the list.
        m_statno = r.newStatno;
        refresh();
    });
}

// Takes back the account's statements after three hurdles in turn: the write right, the user's
// answer and the lock on the account's record. Nothing is changed if one of them fails.
void BS421S01::undoAll() {
    entry("cmdUndoAll.Click", [this] {
        Session& s = session();
        if (!runtime::CanIwrite(s, Decimal::fromInt(m_bankno))) {
            tell(s, kNoWriteRight);
            return;
        }
        if (tell(s, kConfirmUndo, {}, platform::style::kYesNoNoDefault, kConfirmTitle) !=
            platform::answer::kYes)
            return;
        tablestore::Table& banks = s.tables.table("banks");
        banks.setOrder("bankno");
        if (!banks.seek(Decimal::fromInt(m_bankno)))
            return;
        // The record number serves both the lock and the undo, so both refer to the account just
        // found.
        const std::uint32_t recno = banks.recNo();
        // Every statement record and every transaction of the account may
        // be written: the account's record lock keeps a second session's
        // reconcile out meanwhile.
        s.tables.select("banks");
        if (!runtime::translock(s, recno, {{"tablename", std::string("banks")}})) {
            tell(s, kStatementHeld);
            return;
        }
        finance::UndoALL(s, recno);
        // The lock is held for the whole undo and given up before the lists are read again.
        releaseLocks(s);
        cancelEntry();
        m_statno = 0;
        refresh();
    });
}

// Escape closes the open panel, or the screen when none is open; it comes
// here from every control that leaves the key alone.
void BS421S01::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        if (m_mode.empty())
            closeForm();
        else
            cancelEntry();
        // An accepted key goes no further, so the parent window does not act on the same Escape.
        e->accept();
        return;
    }
    Form::keyPressEvent(e);
}

// Return and Delete act on the selected transaction of either list. Returning true keeps the key
// from the list itself; other keys and other widgets go the usual way.
bool BS421S01::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == m_registerList || watched == m_pendingList) && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            changeSelected();
            return true;
        }
        if (key == Qt::Key_Delete) {
            deleteSelected();
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

} // namespace cofferly::bs421
