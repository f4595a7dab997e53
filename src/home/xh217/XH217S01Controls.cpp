// The controls of the home screen XH217S01: their names and texts, the
// layout, the keyboard order, and which of the screen's actions each runs.
#include "home/model/AccountOverview.h"
#include "home/xh217/XH217S01.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/Balloons.h"
#include "runtime/help/UserGuide.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace cofferly::home {

using runtime::ClickLabel;
using runtime::qs;

namespace {

// Type labels 1..9 and view labels 1..3 with their texts.
const char* const kTypeTexts[9] = {"ALL Types",        "Current",          "Credit Cards",
                                   "Cash Accounts",    "Assets (Soon)",    "Liabilities (Soon)",
                                   "Savings accounts", "Portfolio (Soon)", "Other"};
// The three view labels, their texts and the keys in kViews are paired by position. A click on
// label 1 (counted from 0), "Forecast", sets the view "FORECAST", so a change of order here must
// be made in both arrays.
const char* const kOptionTexts[3] = {"Account Details", "Forecast", "Potential problems"};
const char* const kViews[3] = {"DETS", "FORECAST", "PROBLEMS"};

// The parent owns the new label, so the screen can keep a bare pointer to it. No focus policy is
// set here; buildControls gives one to the type and view labels later.
ClickLabel* clickLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new ClickLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// An empty text is allowed: the close button passes one and gets an icon and an accessible name in
// its place.
QPushButton* button(QWidget* parent, const QString& name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

// Creates the controls, lays them out and chains the keyboard order. It has to run once, before
// wireControls, which uses the pointers and the two label vectors filled here; a second run would
// append to those vectors. No signal is connected here, so setting a control up starts none of the
// screen's actions.
void XH217S01::buildControls() {
    m_heading = new QLabel(QStringLiteral("My Accounts"), this);
    m_heading->setObjectName(QStringLiteral("Label3"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);

    m_currencyLabel = new QLabel(QStringLiteral("My Currencies"), this);
    m_currencyLabel->setObjectName(QStringLiteral("lblMCDSx"));
    m_currencies = new QComboBox(this);
    m_currencies->setObjectName(QStringLiteral("MCDSx"));
    m_currencyLabel->setBuddy(m_currencies);
    m_groupLabel = new QLabel(QStringLiteral("My Account Groups"), this);
    m_groupLabel->setObjectName(QStringLiteral("lblBGPSx"));
    m_groups = new QComboBox(this);
    m_groups->setObjectName(QStringLiteral("BGPSx"));
    // Asks for room for about 20 characters, so the box keeps a usable width while it is empty or
    // holds short names.
    m_groups->setMinimumContentsLength(20);
    m_groupLabel->setBuddy(m_groups);

    m_colHeader = new QLineEdit(this);
    m_colHeader->setObjectName(QStringLiteral("lblcolHeader"));
    // A line edit serves as the column heading. Read-only, without focus and without a frame, it
    // looks like a label and Tab passes it by.
    m_colHeader->setReadOnly(true);
    m_colHeader->setFocusPolicy(Qt::NoFocus);
    m_colHeader->setFrame(false);
    // Starts its text where the list's items start theirs.
    m_colHeader->setTextMargins(2, 0, 0, 0);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("BKSx"));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // With this policy the list emits customContextMenuRequested, which wireControls connects to
    // listMenu. Under the default policy that signal would not come.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The list measures one item and takes its size for the rest, so the lines must all have the
    // same height.
    m_list->setUniformItemSizes(true);

    auto* label4 = new QLabel(QStringLiteral("Account Types"), this);
    label4->setObjectName(QStringLiteral("Label4"));
    label4->setFont(bold);
    // Object names count from 1 and the vector from 0: index 2 is lblAccType3, "Credit Cards".
    // wireControls makes the same shift when it passes i + 1 to the view.
    for (int i = 0; i < 9; ++i)
        m_typeLabels.push_back(
            clickLabel(this, QStringLiteral("lblAccType%1").arg(i + 1), qs(kTypeTexts[i])));
    for (int i = 0; i < 3; ++i)
        m_optionLabels.push_back(
            clickLabel(this, QStringLiteral("lblAccOption%1").arg(i + 1), qs(kOptionTexts[i])));

    m_forePrev = button(this, QStringLiteral("cmdForePrev"), QStringLiteral("<"));
    m_foreNext = button(this, QStringLiteral("cmdForeNext"), QStringLiteral(">"));
    // The width is worked out once, from the font each button has at this point: room for three
    // capital Ms.
    for (QPushButton* b : {m_forePrev, m_foreNext})
        b->setFixedWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("MMM")));
    m_horizonLabel = new QLabel(QStringLiteral("in"), this);
    m_horizonLabel->setObjectName(QStringLiteral("lblRedDaysx"));
    m_horizons = new QComboBox(this);
    m_horizons->setObjectName(QStringLiteral("REDDAYSx"));
    m_horizonLabel->setBuddy(m_horizons);

    m_hideDead = new QCheckBox(QStringLiteral("Hide Inactive accounts"), this);
    m_hideDead->setObjectName(QStringLiteral("chkHideDead"));
    m_allActive = new QLabel(QStringLiteral("All accounts are ACTIVE"), this);
    m_allActive->setObjectName(QStringLiteral("lblAllActive"));

    m_addBank = button(this, QStringLiteral("AddaBank"), QStringLiteral("Add an Account"));
    m_edit = button(this, QStringLiteral("cmdEdit"), QStringLiteral("Edit Account"));
    m_addTrans = button(this, QStringLiteral("AddTrans"), QStringLiteral("Add Transactions"));
    m_more = button(this, QStringLiteral("cmdMore"), QStringLiteral("More"));
    m_close = button(this, QStringLiteral("cmdClose"), QString());
    m_close->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    // The button shows just an icon, so this name is what a screen reader can announce.
    m_close->setAccessibleName(QStringLiteral("Close"));
    m_balloons = new QCheckBox(QStringLiteral("Show Help Balloons"), this);
    m_balloons->setObjectName(QStringLiteral("chkBalloons"));
    m_ugLink =
        clickLabel(this, QStringLiteral("UGlink"), QStringLiteral("User Guide (for this screen)"));
    m_ugLink->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
    m_flag = clickLabel(this, QStringLiteral("FLAG"), QString());
    m_flag->setFixedSize(32, 20);
    // The picture is stretched to the fixed 32 by 20 pixels whatever its own size or proportions.
    m_flag->setScaledContents(true);

    // The panel is put in no layout, so it can lie over the other controls; code that shows it has
    // to place it as well. The filled background keeps what is underneath from showing through.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("PF1"));
    m_panel->setFrameShape(QFrame::Box);
    m_panel->setAutoFillBackground(true);
    m_mesage = new QPlainTextEdit(m_panel);
    m_mesage->setObjectName(QStringLiteral("mesage"));
    m_mesage->setReadOnly(true);
    m_mesage->setFocusPolicy(Qt::NoFocus);
    m_mesage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mesage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* panelLayout = new QVBoxLayout(m_panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(m_mesage);
    // Without this the panel would appear together with the screen, at its default place.
    m_panel->hide();

    // The timer is created idle: neither an interval nor a start is set here.
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer1"));

    // Layout: filters over the list, views and dates under it, then the
    // type labels, the account buttons and the help row. Every control stays
    // a child of the screen itself (layouts do not reparent), as the caption
    // and font walks expect. No row is wider than a screen in a main window
    // of 800 by 560 pixels allows; the list takes what the screen gains when
    // it is made larger.
    auto* top = new QHBoxLayout;
    top->addWidget(m_heading);
    // The stretch takes the spare width, which keeps the heading at the left and both filters at
    // the right edge.
    top->addStretch(1);
    top->addWidget(m_currencyLabel);
    top->addWidget(m_currencies);
    top->addSpacing(12);
    top->addWidget(m_groupLabel);
    top->addWidget(m_groups);

    auto* views = new QHBoxLayout;
    for (ClickLabel* l : m_optionLabels)
        views->addWidget(l);
    views->addSpacing(8);
    views->addWidget(m_forePrev);
    views->addWidget(m_foreNext);
    views->addWidget(m_horizonLabel);
    views->addWidget(m_horizons);
    views->addStretch(1);

    auto* typesHead = new QHBoxLayout;
    typesHead->addWidget(label4);
    typesHead->addStretch(1);
    typesHead->addWidget(m_hideDead);
    typesHead->addWidget(m_allActive);

    auto* types = new QGridLayout;
    // Nine labels in rows of five: index 4 goes to row 0, column 4, index 5 starts row 1, and
    // index 8 ends at row 1, column 3.
    for (int i = 0; i < 9; ++i)
        types->addWidget(m_typeLabels[static_cast<std::size_t>(i)], i / 5, i % 5);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addBank);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_addTrans);
    // The hint panel over "Add Transactions" is as wide as the way from it
    // to "More": the stretch between them keeps the hint readable. The close
    // button's hint is right-aligned with it, on the same row.
    buttons->addStretch(1);
    buttons->addWidget(m_more);
    buttons->addSpacing(12);
    buttons->addWidget(m_close);

    auto* help = new QHBoxLayout;
    help->addWidget(m_balloons);
    help->addStretch(1);
    help->addWidget(m_ugLink);
    help->addSpacing(8);
    help->addWidget(m_flag);

    // The row layouts have no parent until they are added here, which hands them to the screen's
    // own layout. A row left out would not be placed.
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_colHeader);
    main->addWidget(m_list, 1);
    main->addLayout(views);
    main->addLayout(typesHead);
    main->addLayout(types);
    main->addLayout(buttons);
    main->addLayout(help);

    // Keyboard order: the list first, then the filters, views and buttons.
    m_list->setFocus();
    setTabOrder(m_list, m_currencies);
    setTabOrder(m_currencies, m_groups);
    // Each setTabOrder call puts its second widget right after its first, so the chain has to be
    // built from front to back. prev carries the last widget linked from one loop to the next.
    QWidget* prev = m_groups;
    for (ClickLabel* l : m_optionLabels) {
        // StrongFocus lets both Tab and a click give the label the focus; a plain QLabel takes
        // none.
        l->setFocusPolicy(Qt::StrongFocus);
        setTabOrder(prev, l);
        prev = l;
    }
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_forePrev, m_foreNext, m_horizons, m_hideDead}) {
        setTabOrder(prev, w);
        prev = w;
    }
    for (ClickLabel* l : m_typeLabels) {
        l->setFocusPolicy(Qt::StrongFocus);
        setTabOrder(prev, l);
        prev = l;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_addBank, m_edit, m_addTrans, m_more,
                                                      m_balloons, m_close}) {
        setTabOrder(prev, w);
        prev = w;
    }
    // The design size: with its frame it fits a main window of 800 by 560.
    resize(kDesignWidth, kDesignHeight);
}

// Connects the controls built by buildControls. Actions that change what the list shows run inside
// refill, the guide link and the timer inside entry. addAnAccount and editAccount are called
// directly because they open their own entry.
void XH217S01::wireControls() {
    for (int i = 0; i < 9; ++i) {
        ClickLabel* l = m_typeLabels[static_cast<std::size_t>(i)];
        l->installEventFilter(this);
        // i is captured by value, since the loop is long over when a click arrives. The screen is
        // redrawn only if the view returns true for the label.
        connect(l, &ClickLabel::clicked, this, [this, i] {
            refill("lblAccType.Click", [this, i] {
                if (m_view.clickAccTypeLabel(i + 1))
                    refresh();
            });
        });
    }
    for (int i = 0; i < 3; ++i) {
        ClickLabel* l = m_optionLabels[static_cast<std::size_t>(i)];
        l->installEventFilter(this);
        connect(l, &ClickLabel::clicked, this, [this, i] {
            refill("lblAccOption.Click", [this, i] {
                // The chosen view's label turns green before its pass runs.
                m_view.showmode = kViews[i];
                m_view.setAccOptColors();
                recolour();
                m_view.chooseView(kViews[i]);
                refresh();
            });
        });
    }
    // activated comes from a choice made by the user, not from code that fills the box, so no
    // m_filling test is needed. Box rows count from 0 and the view's from 1: the first entry sets
    // currencyRow to 1.
    connect(m_currencies, &QComboBox::activated, this, [this](int index) {
        refill("MCDSx.Click", [this, index] {
            m_view.currencyRow = index + 1;
            m_view.fillBKS();
            refresh();
        });
    });
    connect(m_groups, &QComboBox::activated, this, [this](int index) {
        refill("BGPSx.Click", [this, index] {
            m_view.groupRow = index + 1;
            m_view.fillBKS();
            refresh();
        });
    });
    // Unlike activated, this signal also fires when code fills or clears the box. m_filling stops
    // a pass during filling, and an index below 0 means that no row is selected.
    connect(m_horizons, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        refill("REDDAYSx.InteractiveChange", [this, index] {
            m_view.chooseHorizon(index + 1);
            refresh();
        });
    });
    connect(m_forePrev, &QPushButton::clicked, this, [this] {
        refill("cmdForePrev.Click", [this] {
            // The sign gives the direction: -1 for the "<" button, 1 for ">".
            m_view.moveForecast(-1);
            refresh();
        });
    });
    connect(m_foreNext, &QPushButton::clicked, this, [this] {
        refill("cmdForeNext.Click", [this] {
            m_view.moveForecast(1);
            refresh();
        });
    });
    // toggled also fires when code sets the check box, so m_filling has to hold back the pass here
    // too.
    connect(m_hideDead, &QCheckBox::toggled, this, [this](bool on) {
        if (m_filling)
            return;
        refill("chkHideDead.InteractiveChange", [this, on] {
            // The choice goes both to the session and to the view, and must reach the view before
            // fillBKS builds the lines again.
            session().vars.set("puHomHidAct", on);
            m_view.hideInactive = on;
            m_view.fillBKS();
            refresh();
        });
    });
    connect(m_addBank, &QPushButton::clicked, this, [this] { addAnAccount(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editAccount(); });
    connect(m_addTrans, &QPushButton::clicked, this, [this] { addTransactions(); });
    connect(m_more, &QPushButton::clicked, this, [this] { more(); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeForm(); });
    escapePresses(m_close);

    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { addTransactions(); });
    // The position is given in the viewport's coordinates, so it is the viewport that maps it to
    // the screen; mapping from the list itself would be off by its frame.
    connect(m_list, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { listMenu(m_list->viewport()->mapToGlobal(pos)); });
    m_list->installEventFilter(this);

    connect(m_ugLink, &ClickLabel::clicked, this, [this] {
        entry("UGlink.Click", [this] {
            runtime::showUGpage(session(), "UG217S0101", session().vars.textOr("puUserGuid"));
        });
    });
    connect(m_ugLink, &ClickLabel::rightClicked, this, [this](const QPoint& pos) { ugMenu(pos); });
    runtime::wireBalloon(*this, m_ugLink, "BLOPTIONS", "BL");

    // Events of these two buttons pass through the screen's eventFilter first, in addition to the
    // click connections above.
    m_addTrans->installEventFilter(this);
    m_close->installEventFilter(this);
    connect(m_timer, &QTimer::timeout, this,
            [this] { entry("Timer1.Timer", [this] { timerTick(); }); });
}

} // namespace cofferly::home
