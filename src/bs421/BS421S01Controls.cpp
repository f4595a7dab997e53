// The controls of BS421S01: their names and texts, the layout, the keyboard
// order and which of the screen's actions each runs.
#include "bs421/BS421S01.h"
#include "bs421/LineList.h"
#include "controls/Calendar.h"
#include "controls/DatePicker.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/Balloons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace cofferly::bs421 {

using runtime::qs;

namespace {

// The parent owns the button and deletes it with itself, so the member pointers that keep these
// controls need no clean-up of their own.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromUtf8(name));
    return b;
}

// A buddy has to exist before its label is made, which is why buildControls() creates each field
// or list first and the label that names it afterwards.
QLabel* label(QWidget* parent, const char* name, const char* text, QWidget* buddy = nullptr) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromUtf8(name));
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

LineList* list(QWidget* parent, const char* name) {
    auto* l = new LineList(parent);
    l->setObjectName(QString::fromUtf8(name));
    return l;
}

// A column header is a read-only line edit and not a label, because LineList::scrollWith() moves
// its text by changing the text margins of a QLineEdit.
QLineEdit* header(QWidget* parent, const char* name) {
    auto* h = new QLineEdit(parent);
    h->setObjectName(QString::fromUtf8(name));
    h->setReadOnly(true);
    // Without focus the header is left out of the keyboard order and a click cannot put a cursor
    // in it.
    h->setFocusPolicy(Qt::NoFocus);
    h->setFrame(false);
    h->setTextMargins(2, 0, 0, 0);
    return h;
}

} // namespace

// Runs once, before wireControls(), which follows the member pointers set here. The order inside
// matters too: controls first, then the two panel lists, the layouts that place them and last the
// keyboard order, which needs all of its widgets to exist.
void BS421S01::buildControls() {
    Session& s = session();
    m_account = new QComboBox(this);
    m_account->setObjectName(QStringLiteral("cboAccount"));
    // Asks for room for about thirty characters even while the list is empty or its names are
    // short, so the account line does not change width with its contents.
    m_account->setMinimumContentsLength(30);
    m_accountLabel = label(this, "lblAccount", "Account", m_account);
    m_balance = label(this, "lblBalance", "");
    // A copy of the label's font, made bold once and used again below for the three list labels
    // and the title of the entry panel.
    QFont bold = m_balance->font();
    bold.setBold(true);
    m_balance->setFont(bold);

    m_statementList = list(this, "lstStatements");
    m_statementsLabel = label(this, "lblStatements", "Statements", m_statementList);
    m_registerList = list(this, "lstRegister");
    m_registerLabel = label(this, "lblRegister", "Transactions of the statement", m_registerList);
    m_registerHeader = header(this, "txtRegHeader");
    m_registerTotals = label(this, "lblRegTotals", "");
    m_pendingList = list(this, "lstPending");
    m_pendingLabel = label(this, "lblPending", "Not on a statement yet", m_pendingList);
    m_pendingHeader = header(this, "txtPendHeader");
    m_pendingTotals = label(this, "lblPendTotals", "");
    // Both the list and its header must exist by now. From here on the header follows the list's
    // horizontal scroll bar: scrolled by 40 pixels, its left margin goes from 2 to -38 and the
    // column titles stay over their columns.
    m_registerList->scrollWith(m_registerHeader);
    m_pendingList->scrollWith(m_pendingHeader);
    // The statements keep their width; what the screen gains beyond the
    // lines' widths goes to the register.
    m_statementList->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    for (QLabel* l : {m_statementsLabel, m_registerLabel, m_pendingLabel})
        l->setFont(bold);

    m_addDebit = button(this, "cmdAddDebit", "Add Debits");
    m_addCredit = button(this, "cmdAddCredit", "Add Credits");
    m_change = button(this, "cmdChange", "Change");
    m_delete = button(this, "cmdDelete", "Delete");
    m_reconcile = button(this, "cmdReconcile", "Reconcile");
    m_undoAll = button(this, "cmdUndoAll", "Un-reconcile All");
    m_close = button(this, "cmdClose", "Close");
    m_balloons = new QCheckBox(QStringLiteral("Show Help Balloons"), this);
    m_balloons->setObjectName(QStringLiteral("chkBalloons"));
    m_flag = new runtime::ClickLabel(QString(), this);
    m_flag->setObjectName(QStringLiteral("FLAG"));
    m_flag->setFixedSize(32, 20);
    // A picture given to the label is stretched or shrunk to the fixed 32 by 20 pixels, so its own
    // size does not disturb the help row.
    m_flag->setScaledContents(true);
    m_flag->setCursor(Qt::PointingHandCursor);

    // The entry panel.
    m_entryTitle = label(this, "lblEntryTitle", "");
    m_entryTitle->setFont(bold);
    // The picker is a compound control. The labels and the keyboard order below therefore name its
    // dateBox(), the part that takes the input, and the layout places the picker as a whole.
    m_cheqdt = new controls::caldatepicker(s, this);
    m_cheqdt->setObjectName(QStringLiteral("dtpCheqdt"));
    m_effdt = new controls::caldatepicker(s, this);
    m_effdt->setObjectName(QStringLiteral("dtpEffdt"));
    m_amount = new QLineEdit(this);
    m_amount->setObjectName(QStringLiteral("txtAmount"));
    // Twelve characters are nine whole digits, the point and two decimals, as in 999999999.99, the
    // longest amount without leading zeros that parseAmount() lets through.
    m_amount->setMaxLength(12);
    m_amount->setAlignment(Qt::AlignRight);
    m_cheqno = new QLineEdit(this);
    m_cheqno->setObjectName(QStringLiteral("txtCheqno"));
    m_cheqno->setMaxLength(10);
    m_statement = new QComboBox(this);
    m_statement->setObjectName(QStringLiteral("cboStatement"));
    // Starts without rows; each row stands for one category line, with the category in column 0
    // and its amount in column 1.
    m_parts = new QTableWidget(0, 2, this);
    m_parts->setObjectName(QStringLiteral("grdParts"));
    m_parts->setHorizontalHeaderLabels({QStringLiteral("Category"), QStringLiteral("Amount")});
    // The category column takes the width the amount column leaves, so the two fill the table
    // without a gap.
    m_parts->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_parts->verticalHeader()->hide();
    // Room for its header and two lines, the rest scrolls: the panel keeps
    // to the height of its fields and leaves the rest to the lists.
    m_parts->setFixedHeight(90);
    m_remaining = label(this, "lblRemaining", "");
    m_addPart = button(this, "cmdAddLine", "Add a category line");
    m_removePart = button(this, "cmdRemoveLine", "Remove the line");
    m_save = button(this, "cmdSave", "Save");
    m_cancel = button(this, "cmdCancel", "Cancel");
    QLabel* lCheqdt = label(this, "lblCheqdt", "Date", m_cheqdt->dateBox());
    QLabel* lEffdt = label(this, "lblEffdt", "Effective date", m_effdt->dateBox());
    QLabel* lAmount = label(this, "lblAmount", "Amount", m_amount);
    QLabel* lCheqno = label(this, "lblCheqno", "Reference", m_cheqno);
    QLabel* lStatement = label(this, "lblStatement", "Statement", m_statement);
    QLabel* lParts = label(this, "lblParts", "Category lines", m_parts);
    // The field labels are local variables, so after this method the list is the screen's direct
    // hold on them. A control added to the panel belongs in here as well as in the grid below.
    m_entryWidgets = {m_entryTitle, lCheqdt,     m_cheqdt,  lEffdt,       m_effdt,     lAmount,
                      m_amount,     lCheqno,     m_cheqno,  lStatement,   m_statement, lParts,
                      m_parts,      m_remaining, m_addPart, m_removePart, m_save,      m_cancel};

    // The reconcile panel.
    m_statdt = new controls::caldatepicker(s, this);
    m_statdt->setObjectName(QStringLiteral("dtpStatdt"));
    m_closing = new QLineEdit(this);
    m_closing->setObjectName(QStringLiteral("txtClosing"));
    // One character more than the amount field, since a balance may be below zero: -999999999.99
    // has thirteen.
    m_closing->setMaxLength(13);
    m_closing->setAlignment(Qt::AlignRight);
    // Room for the widest balance the field takes, beside a long label.
    m_closing->setMinimumWidth(
        m_closing->fontMetrics().horizontalAdvance(QStringLiteral("-999999999.99")) + 16);
    m_computed = label(this, "lblComputed", "");
    m_doReconcile = button(this, "cmdDoReconcile", "Reconcile the statement");
    m_cancelReconcile = button(this, "cmdCancelRec", "Cancel");
    QLabel* lStatdt = label(this, "lblStatdt", "Statement date", m_statdt->dateBox());
    QLabel* lClosing = label(this, "lblClosing", "Closing balance", m_closing);
    m_reconcileWidgets = {lStatdt,    m_statdt,      lClosing,         m_closing,
                          m_computed, m_doReconcile, m_cancelReconcile};

    // Layout: account line; statements beside the two registers; the
    // panels; the buttons, and the help row under them. Every control stays
    // a child of the screen itself (layouts do not reparent), as the caption
    // and font walks expect. No row is wider than a screen in a main window
    // of 800 by 560 pixels allows: the lists give up width down to a few
    // characters and scroll sideways; the lists take what the screen gains
    // when it is made larger.
    auto* top = new QHBoxLayout;
    top->addWidget(m_accountLabel);
    top->addWidget(m_account);
    // The stretch takes the free width, which keeps the account at the left edge and the balance
    // at the right.
    top->addStretch(1);
    top->addWidget(m_balance);

    // Each list close under its label and column header.
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    left->addWidget(m_statementsLabel);
    left->addWidget(m_statementList, 1);
    auto* right = new QVBoxLayout;
    right->setSpacing(2);
    right->addWidget(m_registerLabel);
    right->addWidget(m_registerHeader);
    // Stretch 3 here against 1 for the pending list: of 400 pixels to share, the register gets
    // about 300 and the list below it about 100, as long as neither falls under its minimum
    // height.
    right->addWidget(m_registerList, 3);
    right->addWidget(m_registerTotals);
    right->addSpacing(6);
    right->addWidget(m_pendingLabel);
    right->addWidget(m_pendingHeader);
    right->addWidget(m_pendingList, 1);
    right->addWidget(m_pendingTotals);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left);
    middle->addLayout(right);

    // The fields in four columns, the category lines beside them.
    auto* entry = new QGridLayout;
    // The title covers the four field columns, and the label of the category lines starts in
    // column 4, right above their table.
    entry->addWidget(m_entryTitle, 0, 0, 1, 4);
    entry->addWidget(lParts, 0, 4, 1, 2);
    entry->addWidget(lCheqdt, 1, 0);
    entry->addWidget(m_cheqdt, 1, 1);
    entry->addWidget(lEffdt, 1, 2);
    entry->addWidget(m_effdt, 1, 3);
    entry->addWidget(lAmount, 2, 0);
    entry->addWidget(m_amount, 2, 1);
    entry->addWidget(lCheqno, 2, 2);
    entry->addWidget(m_cheqno, 2, 3);
    entry->addWidget(lStatement, 3, 0);
    entry->addWidget(m_statement, 3, 1, 1, 3);
    // The table covers rows 1 to 3, beside the three rows of fields, so its fixed height and
    // theirs share the same space and the panel grows no taller for it.
    entry->addWidget(m_parts, 1, 4, 3, 2);
    // One row under both: what is left to assign, the category lines'
    // buttons and the panel's own (under the grid they would make the
    // panel wider than a small main window).
    auto* entryButtons = new QHBoxLayout;
    // The text takes all spare width of the row, so a longer or shorter message does not move the
    // buttons at the right.
    entryButtons->addWidget(m_remaining, 1);
    entryButtons->addWidget(m_addPart);
    entryButtons->addWidget(m_removePart);
    entryButtons->addSpacing(12);
    entryButtons->addWidget(m_save);
    entryButtons->addWidget(m_cancel);
    entry->addLayout(entryButtons, 4, 0, 1, 6);
    // Only this column stretches: extra width goes to the category lines, while the fields keep
    // the width they ask for.
    entry->setColumnStretch(4, 1);

    // Two rows: the figures asked for, then what they come to and the
    // buttons.
    auto* recFields = new QHBoxLayout;
    recFields->addWidget(lStatdt);
    recFields->addWidget(m_statdt);
    recFields->addSpacing(12);
    recFields->addWidget(lClosing);
    recFields->addWidget(m_closing);
    recFields->addStretch(1);
    auto* recResult = new QHBoxLayout;
    recResult->addWidget(m_computed, 1);
    recResult->addWidget(m_doReconcile);
    recResult->addWidget(m_cancelReconcile);
    auto* rec = new QVBoxLayout;
    rec->addLayout(recFields);
    rec->addLayout(recResult);

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{m_addDebit, m_addCredit, m_change, m_delete,
                                                      m_reconcile, m_undoAll})
        buttons->addWidget(w);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto* help = new QHBoxLayout;
    help->addWidget(m_balloons);
    help->addStretch(1);
    help->addWidget(m_flag);

    // Giving the screen as parent makes this its layout, and the rows added below become part of
    // it. A widget has one such layout, another reason to build the controls only once.
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    // The only row with a stretch factor. Height that the panels and button rows do not use goes
    // to the lists, and comes back out of them when a panel is shown.
    all->addLayout(middle, 1);
    all->addLayout(entry);
    all->addLayout(rec);
    all->addLayout(buttons);
    all->addLayout(help);

    // Each call puts its second widget directly after its first, so the pairs form one chain and
    // have to stay in this order. It runs through the lists, the entry panel, the reconcile panel
    // and on to the buttons. Tab passes over hidden widgets, so the one chain serves whichever
    // panel is open.
    setTabOrder(m_account, m_statementList);
    setTabOrder(m_statementList, m_registerList);
    setTabOrder(m_registerList, m_pendingList);
    setTabOrder(m_pendingList, m_cheqdt->dateBox());
    setTabOrder(m_cheqdt->dateBox(), m_effdt->dateBox());
    setTabOrder(m_effdt->dateBox(), m_amount);
    setTabOrder(m_amount, m_cheqno);
    setTabOrder(m_cheqno, m_statement);
    setTabOrder(m_statement, m_parts);
    setTabOrder(m_parts, m_addPart);
    setTabOrder(m_addPart, m_removePart);
    setTabOrder(m_removePart, m_save);
    setTabOrder(m_save, m_cancel);
    setTabOrder(m_cancel, m_statdt->dateBox());
    setTabOrder(m_statdt->dateBox(), m_closing);
    setTabOrder(m_closing, m_doReconcile);
    setTabOrder(m_doReconcile, m_cancelReconcile);
    // Joins the panels to the button row. The buttons after this one are not named here and follow
    // in the order they were created.
    setTabOrder(m_cancelReconcile, m_addDebit);
}

// Runs once, after buildControls(): a second run would connect every signal again and carry out
// each click twice. The screen is the context of the connections, so they end with it. While
// m_filling is set, row changes made by filling the lists are not taken for a choice of the user.
void BS421S01::wireControls() {
    connect(m_account, &QComboBox::currentIndexChanged, this, [this](int i) {
        // An index of -1 means no account is chosen, as when the list is emptied.
        if (m_filling || i < 0)
            return;
        entry("cboAccount.InteractiveChange", [this, i] {
            // accountAt() gives 0 for a row without an account, and then the screen stays with the
            // account it has.
            if (const std::int64_t bankno = accountAt(i))
                chooseAccount(bankno);
        });
    });
    connect(m_statementList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling || row < 0)
            return;
        // The list counts rows from 0 and chooseStatement() from 1: a click on the third line
        // arrives as 2 and is passed on as 3.
        entry("lstStatements.InteractiveChange", [this, row] { chooseStatement(row + 1); });
    });
    // No row is passed, because changeSelected() works on the selection, and the first press of
    // the double click has already moved that to the line.
    connect(m_registerList, &QListWidget::itemDoubleClicked, this, [this] { changeSelected(); });
    connect(m_pendingList, &QListWidget::itemDoubleClicked, this, [this] { changeSelected(); });
    // One selection at a time across the two lists.
    connect(m_registerList, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the other list makes it report row -1, and its own handler ignores that.
        // Without the test for row >= 0 the two lists would clear each other and no line could
        // stay selected.
        if (row >= 0 && !m_filling)
            m_pendingList->setCurrentRow(-1);
    });
    connect(m_pendingList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && !m_filling)
            m_registerList->setCurrentRow(-1);
    });
    connect(m_addDebit, &QPushButton::clicked, this, [this] { addDebit(); });
    connect(m_addCredit, &QPushButton::clicked, this, [this] { addCredit(); });
    connect(m_change, &QPushButton::clicked, this, [this] { changeSelected(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteSelected(); });
    connect(m_reconcile, &QPushButton::clicked, this, [this] { startReconcile(); });
    connect(m_undoAll, &QPushButton::clicked, this, [this] { undoAll(); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeForm(); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancelEntry(); });
    connect(m_addPart, &QPushButton::clicked, this, [this] { addPart(); });
    connect(m_removePart, &QPushButton::clicked, this, [this] {
        const int row = m_parts->currentRow();
        // The row is -1 while no cell is current. The last line stays, because Posting::check()
        // refuses a transaction without any category line.
        if (row >= 0 && m_parts->rowCount() > 1)
            m_parts->removeRow(row);
        // The removed line's amount is free to assign again, so the remainder is worked out anew.
        updateRemaining();
    });
    // textChanged also comes when code sets the text, so the remainder is right after the panel is
    // filled and not only while the user types.
    connect(m_amount, &QLineEdit::textChanged, this, [this] { updateRemaining(); });
    connect(m_doReconcile, &QPushButton::clicked, this, [this] { doReconcile(); });
    connect(m_closing, &QLineEdit::returnPressed, this, [this] { doReconcile(); });
    // Both Cancel buttons run cancelEntry(), so whatever that method resets has to suit either
    // panel.
    connect(m_cancelReconcile, &QPushButton::clicked, this, [this] { cancelEntry(); });

    // The events of these two lists go through the screen's eventFilter() before the lists handle
    // them. The statement list is not among them.
    for (QListWidget* l : {m_registerList, m_pendingList})
        l->installEventFilter(this);

    runtime::wireBalloon(*this, m_addDebit, "BL421S0101", "BL");
    runtime::wireBalloon(*this, m_addCredit, "BL421S0102", "BL");
    runtime::wireBalloon(*this, m_reconcile, "BL421S0103", "BL");
    runtime::wireBalloon(*this, m_undoAll, "BL421S0104", "BL");
    runtime::wireBalloon(*this, m_parts, "BL421S0105", "TL");
}

} // namespace cofferly::bs421
