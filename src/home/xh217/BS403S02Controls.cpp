// The controls of the bank account form BS403S02: their names, texts and
// input limits, the layout, and which action each runs.
#include "controls/Calendar.h"
#include "controls/DatePicker.h"
#include "home/xh217/BS403S02.h"
#include "home/xh217/BankAccount.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/BS000S01.h"
#include "runtime/help/Balloons.h"
#include "runtime/help/HelpMenus.h"
#include "runtime/help/UserGuide.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace cofferly::home {

using runtime::ClickLabel;
using runtime::qs;

namespace {

// The parent owns the new button. The object name is the control's fixed identity and does not
// change when its text is shown in another language.
QPushButton* button(QWidget* parent, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Same pattern as button(): the label is owned by its parent and keeps its name whatever text it
// shows later.
QLabel* label(QWidget* parent, const char* name, const char* text) {
    auto* l = new QLabel(QString::fromUtf8(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// Text fields: control name, label name, label text, most characters.
struct FieldSpec {
    // Serves as both the object name and the key in m_text, so code elsewhere that looks a field
    // up by name depends on this spelling.
    const char* name;
    const char* labelName;
    const char* labelText;
    // Counts every character typed, sign and point included. Openingbal needs 13: a sign, 9
    // digits, the point and 2 decimals. Laststatno needs 7: a sign and 6 digits.
    int maxLength;
};

// The limits of the number fields have to leave room for what kNumberRules accepts; raising the
// digits there without raising the length here would have no effect on typing.
constexpr FieldSpec kFields[] = {
    {"Bank_desc", "lblBank_desc", "Account Name", 40},
    {"Accountno", "lblAccountno", "Account Number", 20},
    {"Sortcode", "lblSortcode", "Bank Sort Code", 6},
    {"Address1", "lblAddress1", "Address1", 30},
    {"Address2", "lblAddress2", "Address2", 30},
    {"Address3", "lblAddress3", "Address3", 30},
    {"Postcode", "lblPostcode", "Post Code", 8},
    {"Phone", "lblPhone", "Phone", 15},
    {"Laststatno", "lblLaststatno", "Begin with Statement", 7},
    {"Openingbal", "lblOpeningbal", "Opening Balance", 13},
    {"PayDay", "lblPayDay", "Pay Day", 2},
    {"StatDays", "lblStatDays", "Statement Days", 3},
    {"days2clear", "lbldays2clear", "Days to Clear", 2},
    {"OvrDrftLmt", "lblOvrDrftLmt", "Overdraft Limit", 13},
};

} // namespace

// Creates the controls first, then places them, then sets the keyboard order, since each stage
// uses the pointers made before it. It must run before wireControls, which connects those same
// pointers. Lists, values and enabled states are left to init.
void BS403S02::buildControls() {
    // This text stands only until init, where showModeTexts sets the one for the mode and language
    // in use.
    m_modemsg = label(this, "modemsg", "Adding a NEW Bank Profile");
    QFont bold = m_modemsg->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    m_modemsg->setFont(bold);
    m_modemsg->setFocusPolicy(Qt::NoFocus);

    // Needed only while the layout is built. The labels themselves live on as children of the
    // form.
    std::map<std::string, QLabel*> labels;
    for (const FieldSpec& f : kFields) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(f.name));
        box->setMaxLength(f.maxLength);
        m_text[f.name] = box;
        QLabel* l = label(this, f.labelName, f.labelText);
        l->setBuddy(box);
        labels[f.name] = l;
    }
    // Letters and digits only, so separators cannot be entered: 12-34-56 has to be typed as
    // 123456. The empty text is allowed.
    m_text["Sortcode"]->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[A-Za-z0-9]{0,6}")), m_text["Sortcode"]));
    // These are the same six fields as in kNumberRules. A number field left out here would still
    // be checked on saving, but its text would not be selected on entry, because eventFilter would
    // not see its events.
    for (const char* n :
         {"Laststatno", "Openingbal", "PayDay", "StatDays", "days2clear", "OvrDrftLmt"}) {
        m_text[n]->setAlignment(Qt::AlignRight);
        m_text[n]->installEventFilter(this);
    }
    // Kept as a member, unlike the other field labels, because its text changes between "Begin
    // with Statement" and "Last Statement".
    m_lblLaststatno = labels["Laststatno"];

    m_minus = button(this, "cmdMinus", "+/-");
    m_complete = new QLineEdit(this);
    m_complete->setObjectName(QStringLiteral("cComplete"));
    // Shows a result in a box but is never typed into; read only together with no focus keeps both
    // the keyboard and the mouse from stopping in it.
    m_complete->setReadOnly(true);
    m_complete->setFocusPolicy(Qt::NoFocus);
    m_active = new QCheckBox(QStringLiteral("Active"), this);
    m_active->setObjectName(QStringLiteral("Active"));

    QLabel* lblType = label(this, "lblaccTypex", "Account Type");
    m_accType = new QComboBox(this);
    m_accType->setObjectName(QStringLiteral("accTypex"));
    lblType->setBuddy(m_accType);
    m_lblCurrency = label(this, "lblMCDSx", "Currency");
    m_currencies = new QComboBox(this);
    m_currencies->setObjectName(QStringLiteral("MCDSx"));
    // Shows up to 20 currencies at once before the list scrolls.
    m_currencies->setMaxVisibleItems(20);
    m_lblCurrency->setBuddy(m_currencies);
    m_usd = button(this, "cmdUSD", "USD");
    m_gbp = button(this, "cmdGBP", "GBP");
    m_eur = button(this, "cmdEURO", "EUR");

    m_lblSafe = label(this, "lblKeepSafeDT", "Protect to this date");
    // Takes the session as well as the parent, unlike the plain Qt controls around it.
    m_safe = new controls::caldatepicker(session(), this);
    m_safe->setObjectName(QStringLiteral("KeepSafeDT"));
    // Lets eventFilter notice the mouse entering the picker, which is how a date picked in the
    // calendar later finds its way back here.
    m_safe->installEventFilter(this);
    // The buddy is the inner box, since that is the part that takes the focus; focusControl makes
    // the same step.
    m_lblSafe->setBuddy(m_safe->dateBox());
    m_clearSafe = button(this, "cmdClearSafeDt", "Clear");
    m_keepsafe = new QCheckBox(QStringLiteral("I need to use Protection dates"), this);
    m_keepsafe->setObjectName(QStringLiteral("chkkeepsafe"));
    m_useRef = new QCheckBox(QStringLiteral("Allow Statement Numbers to be edited"), this);
    m_useRef->setObjectName(QStringLiteral("chkUseRef"));
    m_readOnly = label(this, "lblReadOnly", "You have Read Only access to this account");
    m_readOnly->setStyleSheet(QStringLiteral("QLabel { color: rgb(192, 0, 0); }"));

    m_setPriv = button(this, "cmdSetPriv", "Set Permissions");
    // Add, Save Changes and Delete are all created in both modes; openAdding and openChanging
    // decide which of them are enabled.
    m_add = button(this, "cmdAdd", "Add");
    m_change = button(this, "cmdChange", "Save Changes");
    m_delete = button(this, "cmdDelete", "Delete");
    m_cancel = button(this, "cmdCancel", "Cancel");
    m_help = button(this, "StmtHelp", "Help");
    m_balloons = new QCheckBox(QStringLiteral("Show Help Balloons"), this);
    m_balloons->setObjectName(QStringLiteral("chkBalloons"));
    m_ugLink = new ClickLabel(QStringLiteral("User Guide (for this screen)"), this);
    m_ugLink->setObjectName(QStringLiteral("UGlink"));
    m_ugLink->setCursor(Qt::PointingHandCursor);
    m_ugLink->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
    m_flag = new ClickLabel(QString(), this);
    m_flag->setObjectName(QStringLiteral("FLAG"));
    // With a fixed size and scaled contents, a picture of any size is fitted into 32 by 20 and
    // cannot push the heading about.
    m_flag->setFixedSize(32, 20);
    m_flag->setScaledContents(true);

    // Two columns of label and field: the account on the left, its
    // statements and limits on the right. Every control stays a child of the
    // form itself, as the caption and font walks expect.
    auto* grid = new QGridLayout;
    // Places a label at col and its field at col + 1, so col is 0 for the left half and 2 for the
    // right: Sortcode at row 1, column 2 puts its box in column 3.
    const auto pair = [&](const char* name, int row, int col) {
        grid->addWidget(labels[name], row, col);
        grid->addWidget(m_text[name], row, col + 1);
    };
    pair("Bank_desc", 0, 0);
    // The account name runs across the remaining three columns. Its box is taken out of the single
    // cell that pair gave it first, so that the grid does not hold the same widget twice.
    grid->removeWidget(m_text["Bank_desc"]);
    grid->addWidget(m_text["Bank_desc"], 0, 1, 1, 3);
    pair("Accountno", 1, 0);
    pair("Sortcode", 1, 2);
    pair("Address1", 2, 0);
    pair("Laststatno", 2, 2);
    pair("Address2", 3, 0);
    pair("Openingbal", 3, 2);
    auto* sign = new QHBoxLayout;
    sign->addWidget(m_minus);
    // The stretch gives the reconciled box all the width that the small sign button leaves.
    sign->addWidget(m_complete, 1);
    pair("Address3", 4, 0);
    // Sits in column 3, right below the Opening Balance whose sign the button turns; column 2 of
    // this row stays empty.
    grid->addLayout(sign, 4, 3);
    pair("Postcode", 5, 0);
    pair("PayDay", 5, 2);
    pair("Phone", 6, 0);
    pair("StatDays", 6, 2);
    grid->addWidget(lblType, 7, 0);
    grid->addWidget(m_accType, 7, 1);
    pair("days2clear", 7, 2);
    grid->addWidget(m_lblCurrency, 8, 0);
    grid->addWidget(m_currencies, 8, 1);
    pair("OvrDrftLmt", 8, 2);
    auto* money = new QHBoxLayout;
    money->addWidget(m_usd);
    // Sits under the currency list, in the same column, as these buttons are short cuts for
    // choosing a row of it.
    money->addWidget(m_gbp);
    money->addWidget(m_eur);
    money->addStretch(1);
    grid->addLayout(money, 9, 1);
    grid->addWidget(m_active, 9, 3);
    grid->addWidget(m_lblSafe, 10, 0);
    auto* safe = new QHBoxLayout;
    safe->addWidget(m_safe);
    safe->addWidget(m_clearSafe);
    safe->addStretch(1);
    grid->addLayout(safe, 10, 1);
    // Spans columns 2 and 3, because the tick box carries its own text and has no separate label.
    grid->addWidget(m_keepsafe, 10, 2, 1, 2);
    grid->addWidget(m_useRef, 11, 2, 1, 2);
    // Extra width is shared 2 to 1 between the two field columns; the label columns have no
    // stretch and stay close to the width of their texts.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);

    auto* head = new QHBoxLayout;
    head->addWidget(m_modemsg, 1);
    head->addWidget(m_flag);

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_change, m_delete, m_setPriv})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(m_help);
    buttons->addWidget(m_cancel);

    auto* foot = new QHBoxLayout;
    foot->addWidget(m_balloons);
    foot->addStretch(1);
    foot->addWidget(m_ugLink);

    // Giving the form as parent installs this as its layout. The layouts added below become part
    // of it and need no parent of their own.
    auto* main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addLayout(grid);
    // Outside the grid, so when init hides the notice the layout closes the gap.
    main->addWidget(m_readOnly);
    // Takes up spare height, which keeps the buttons and the foot at the bottom when the form is
    // made taller.
    main->addStretch(1);
    main->addLayout(buttons);
    main->addLayout(foot);

    // Keyboard order: down the left column, then the right one.
    QWidget* prev = m_text["Bank_desc"];
    for (const char* n : {"Accountno", "Address1", "Address2", "Address3", "Postcode", "Phone"}) {
        // setTabOrder only says that the second widget follows the first, so the chain is built in
        // pairs with prev as the last link. Skipping the update of prev would break the order at
        // that point.
        setTabOrder(prev, m_text[n]);
        prev = m_text[n];
    }
    // Goes on from Phone, the last value of prev. Sortcode comes after the currency buttons
    // because it stands in the right column, and the picker is entered through its inner box. The
    // reconciled box is left out because it takes no focus.
    for (QWidget* w : std::initializer_list<QWidget*>{m_accType,
                                                      m_currencies,
                                                      m_usd,
                                                      m_gbp,
                                                      m_eur,
                                                      m_text["Sortcode"],
                                                      m_text["Laststatno"],
                                                      m_text["Openingbal"],
                                                      m_minus,
                                                      m_text["PayDay"],
                                                      m_text["StatDays"],
                                                      m_text["days2clear"],
                                                      m_text["OvrDrftLmt"],
                                                      m_active,
                                                      m_safe->dateBox(),
                                                      m_clearSafe,
                                                      m_keepsafe,
                                                      m_useRef,
                                                      m_add,
                                                      m_change,
                                                      m_delete,
                                                      m_setPriv,
                                                      m_help,
                                                      m_cancel,
                                                      m_balloons}) {
        setTabOrder(prev, w);
        prev = w;
    }
    resize(720, 520);
}

// Called once from the constructor, ahead of init, so the signals are already live while init
// fills the controls. Using this as the context ends each connection when the form is destroyed.
// Most lambdas only pass the click on to a public method, which holds the checks.
void BS403S02::wireControls() {
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    connect(m_change, &QPushButton::clicked, this, [this] { saveChanges(); });
    connect(m_delete, &QPushButton::clicked, this, [this] { deleteAccount(); });
    connect(m_setPriv, &QPushButton::clicked, this, [this] { setPermissions(); });
    connect(m_clearSafe, &QPushButton::clicked, this, [this] { clearSafeDate(); });
    connect(m_minus, &QPushButton::clicked, this, [this] { minus(); });
    // Closes without reading the fields, so edits not yet saved are dropped and no question is
    // asked here.
    connect(m_cancel, &QPushButton::clicked, this, [this] { closeForm(); });
    // Escape presses "Cancel"; in an open pop-up (the drop-down calendar,
    // a drop-down list) it closes only the pop-up.
    escapePresses(m_cancel);
    // The code passed must be spelt as in the currency rows; chooseCurrency ignores one it cannot
    // find.
    connect(m_usd, &QPushButton::clicked, this, [this] { chooseCurrency("USD"); });
    connect(m_gbp, &QPushButton::clicked, this, [this] { chooseCurrency("GBP"); });
    connect(m_eur, &QPushButton::clicked, this, [this] { chooseCurrency("EUR"); });
    // toggled also fires when code changes the tick, not only on a click, which is why
    // keepSafeToggled returns at once while m_filling is set.
    connect(m_keepsafe, &QCheckBox::toggled, this, [this](bool on) { keepSafeToggled(on); });
    connect(m_help, &QPushButton::clicked, this, [this] {
        entry("StmtHelp.Click", [this] {
            // The help screen is given only the session, so the topic has to be in callcode before
            // it is opened.
            session().vars.set("callcode", std::string("BS403S0201"));
            windowShade(true);
            // Marks the form as waiting for another screen, just as setPermissions does; gotFocus
            // sees the value and lifts the shade on return.
            setOffdoing("HELP");
            runtime::openScreen(new runtime::HelpMessageScreen(session()));
        });
    });
    runtime::wireGuideLabel(*this, m_ugLink, "UG403S0211");
    // With this policy a right click emits customContextMenuRequested; without it the handler
    // below would not be called.
    m_balloons->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_balloons, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        entry("chkBalloons.RightClick", [this, at] {
            using runtime::MenuEntry;
            // The result counts menu rows from 1 and the dividing line is one of them, so the
            // online guide is 1 and the local one 3. The click position is relative to the tick
            // box and is turned into a screen position for the menu.
            const int bar = runtime::showShortcutMenu(session(), *this,
                                                      {MenuEntry::item("User Guide-Online", 'U'),
                                                       MenuEntry::line(),
                                                       MenuEntry::item("User Guide-Local", 'U')},
                                                      m_balloons->mapToGlobal(at));
            // Any other result opens nothing. Row 1 passes "R" and row 3 passes "L"; adding or
            // moving a menu row means changing these numbers too.
            if (bar == 1 || bar == 3)
                runtime::showUGpage(session(), "chkBALLOON", bar == 1 ? "R" : "L");
        });
    });

    // Text help and user-guide pages of the fields.
    const std::pair<QWidget*, const char*> help[] = {{m_text["Laststatno"], "BS403S0201"},
                                                     {m_text["Openingbal"], "BS403S0201"},
                                                     {m_text["days2clear"], "BS403S0202"},
                                                     {m_safe->dateBox(), "BS403S0203"},
                                                     {m_setPriv, "BS403S0204"},
                                                     {m_text["PayDay"], "BS403S0205"},
                                                     {m_text["StatDays"], "BS403S0206"},
                                                     {m_active, "BS403S0207"},
                                                     {m_keepsafe, "BS403S0210"}};
    // The date is wired through its inner box, which has the focus while a date is typed.
    // Laststatno and Openingbal share one topic, the same one that the Help button opens.
    for (const auto& [w, code] : help)
        runtime::wireTextHelp(*this, w, code);

    // Help balloons.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_text["Laststatno"], m_text["Openingbal"], m_text["PayDay"], m_text["StatDays"],
             m_active, m_text["days2clear"], m_safe, m_ugLink})
        runtime::wireBalloon(*this, w, "BLOPTIONS", "BL");
    // Wired outside the loop because its last argument differs, though it uses the same BLOPTIONS
    // as the controls above.
    runtime::wireBalloon(*this, m_keepsafe, "BLOPTIONS", "BLL");
    // From here on each control has a code of its own, so each call stands alone. The three
    // currency buttons have separate codes: a new button needs its own line here as well as a
    // connection above.
    runtime::wireBalloon(*this, m_minus, "BL403S0208", "BL");
    runtime::wireBalloon(*this, m_clearSafe, "BL403S0209", "BR");
    runtime::wireBalloon(*this, m_currencies, "BL403S0212", "TR");
    runtime::wireBalloon(*this, m_usd, "BL403S0213", "TR");
    runtime::wireBalloon(*this, m_eur, "BL403S0214", "TR");
    runtime::wireBalloon(*this, m_gbp, "BL403S0215", "TR");
    runtime::wireBalloon(*this, m_setPriv, "BS403S0204", "BL");
    runtime::wireBalloon(*this, m_balloons, "BLBALLOONS", "BL");
}

} // namespace cofferly::home
