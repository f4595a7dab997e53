/*
 * Shows who may do what with one bank account and lets the user change it, leaving the rules to an
 * AccountPermissions object. The constructor only builds and connects widgets; load() then makes
 * sure the tables are open and init() creates the logic object, so the handlers for the list, the
 * boxes and the save button test m_logic for null. A click runs inside entry(), calls one
 * operation of the logic object and ends in showBoxes() or showList(), which copy the resulting
 * state back to the widgets. setEditing() switches the right-hand controls and the shade over them
 * together, as opposites.
 */
#include "home/xh217/BS403S04.h"

#include "home/xh217/AccountPermissions.h"
#include "runtime/Session.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/BS000S01.h"
#include "runtime/help/Balloons.h"
#include "runtime/help/HelpMenus.h"
#include "tablestore/Table.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace cofferly::home {

using runtime::ClickLabel;
using runtime::qs;

namespace {

constexpr const char* kHelpCode = "BS403S0401";
constexpr const char* kGuideCode = "UG403S0406";

// The parent owns the new box, so nobody deletes it by hand. With no focus policy the tab key and
// the mouse pass over it, which suits a text that is set only by code.
QLineEdit* readOnlyBox(QWidget* parent, const QString& name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    return box;
}

// The buddy links the caption to its control for keyboard shortcuts and screen readers; the
// control must therefore exist before its caption is made.
QLabel* label(QWidget* parent, const QString& name, const QString& text, QWidget* buddy) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setBuddy(buddy);
    return l;
}

// The hand cursor tells the user that the label reacts to a click; any other styling is left to
// the caller.
ClickLabel* clickLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new ClickLabel(text, parent);
    l->setObjectName(name);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

QCheckBox* check(QWidget* parent, const QString& name, const QString& text) {
    auto* c = new QCheckBox(text, parent);
    c->setObjectName(name);
    return c;
}

} // namespace

// m_logic is still null when this returns. buildControls() has to run first, because
// wireControls() connects the widgets through the member pointers it sets.
BS403S04::BS403S04(Session& session, bool canrite, QWidget* parent)
    : Form(session, "BS403S04", parent), m_canWrite(canrite) {
    setMinMaxButtons(false);
    setWindowTitle(qs(kPermissionsCaption));
    buildControls();
    wireControls();
}

// Defined here and not in the header, where AccountPermissions is only declared: the unique_ptr
// needs the complete class to delete it.
BS403S04::~BS403S04() = default;

// Creates the controls with the screen as parent and then arranges them in nested layouts. The
// inner layouts get their owner when they are added to `main`, which is installed on the screen by
// its constructor argument.
void BS403S04::buildControls() {
    m_bankDesc = readOnlyBox(this, QStringLiteral("Bank_desc"));
    m_owner = readOnlyBox(this, QStringLiteral("accOwner"));
    m_users = new QListWidget(this);
    m_users->setObjectName(QStringLiteral("USRSx"));
    m_users->setMinimumWidth(160);
    m_hintLabel =
        new QLabel(QStringLiteral("<=== Click on a name (left) to set Permissions"), this);
    m_hintLabel->setObjectName(QStringLiteral("Label1"));
    m_hintLabel->setWordWrap(true); // the screen must fit small screens in both languages
    m_userName = readOnlyBox(this, QStringLiteral("UserNm"));
    m_read = check(this, QStringLiteral("chkRead"), QStringLiteral("Read (-r-)"));
    m_write = check(this, QStringLiteral("chkWrite"), QStringLiteral("Write (-w-)"));
    m_override = check(this, QStringLiteral("chkOverRide"),
                       QStringLiteral("Allow Override of Protected Transactions (-o-)"));
    m_transfers = check(this, QStringLiteral("chkTransfers"),
                        QStringLiteral("Allow transfers TO this account (-t-)"));
    m_ownerBox = check(this, QStringLiteral("chkOwner"), QStringLiteral("Owner (-own-)"));
    m_change = new QPushButton(QStringLiteral("Save Changes"), this);
    m_change->setObjectName(QStringLiteral("cmdChange"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_help = new QPushButton(QStringLiteral("Help"), this);
    m_help->setObjectName(QStringLiteral("StmtHelp"));
    m_balloons = check(this, QStringLiteral("chkBalloons"), QStringLiteral("Show Help Balloons"));
    m_ugLink =
        clickLabel(this, QStringLiteral("UGlink"), QStringLiteral("User Guide (for this screen)"));
    m_ugLink->setStyleSheet(QStringLiteral("QLabel { color: blue; text-decoration: underline; }"));
    m_flag = clickLabel(this, QStringLiteral("FLAG"), QString());
    // The fixed size and the scaled contents work together: a picture of any size is drawn 32 by
    // 20 and cannot stretch the button row.
    m_flag->setFixedSize(32, 20);
    m_flag->setScaledContents(true);

    // The list on the left, the chosen user's boxes on the right; every
    // control stays a child of the screen, as the caption and font walks expect.
    auto* head = new QGridLayout;
    head->addWidget(
        label(this, QStringLiteral("lblBank_desc"), QStringLiteral("Account Name"), m_bankDesc), 0,
        0);
    head->addWidget(m_bankDesc, 0, 1);
    head->addWidget(
        label(this, QStringLiteral("lblAccOwner"), QStringLiteral("Account owner"), m_owner), 1, 0);
    head->addWidget(m_owner, 1, 1);
    head->setColumnStretch(1, 1);

    auto* left = new QVBoxLayout;
    left->addWidget(label(this, QStringLiteral("lblUSRSx"),
                          QStringLiteral("Security Names and Permissions for this Account"),
                          m_users));
    left->addWidget(m_users, 1);

    auto* right = new QVBoxLayout;
    right->addWidget(m_hintLabel);
    right->addSpacing(8);
    right->addWidget(m_userName);
    for (QCheckBox* c : {m_read, m_write, m_override, m_transfers, m_ownerBox})
        right->addWidget(c);
    right->addWidget(m_change, 0, Qt::AlignLeft);
    // Takes up the spare height, so the boxes stay packed at the top when the window grows.
    right->addStretch(1);

    auto* middle = new QHBoxLayout;
    // Apart from the gap, the two sides share the width 3 to 2: of 700 pixels about 420 go to the
    // list and 280 to the boxes, as far as their minimum sizes allow.
    middle->addLayout(left, 3);
    middle->addSpacing(12);
    middle->addLayout(right, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addWidget(m_ugLink);
    buttons->addStretch(1);
    buttons->addWidget(m_balloons);
    buttons->addWidget(m_flag);
    buttons->addWidget(m_ok);

    auto* main = new QVBoxLayout(this);
    main->addLayout(head);
    main->addLayout(middle, 1);
    main->addLayout(buttons);

    // The shade belongs to no layout because it lies on top of other controls; editShade() places
    // it by hand. It is hidden explicitly, or it would appear together with the screen.
    m_editShade = new QLabel(this);
    m_editShade->setObjectName(QStringLiteral("lbImage2"));
    m_editShade->setScaledContents(true);
    m_editShade->hide();
    resize(720, 420);
}

void BS403S04::wireControls() {
    // A click and an activation, such as the Enter key, both choose the row; where one gesture
    // raises both signals the same row is chosen twice. The list counts rows from 0 and
    // chooseRow() from 1, hence the + 1.
    connect(m_users, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { chooseRow(m_users->row(item) + 1); });
    connect(m_users, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { chooseRow(m_users->row(item) + 1); });

    // Ties one box to the operation that receives its new tick. `clicked` comes from the user's
    // action and not from setChecked(), so showBoxes() can set ticks without starting another
    // change. Name and operation are captured by value, since the parameters are gone by the time
    // of a click. Redrawing all the boxes afterwards shows whatever the logic object made of the
    // change, in this box or another.
    auto box = [this](QCheckBox* c, const char* name, void (AccountPermissions::*change)(bool)) {
        connect(c, &QCheckBox::clicked, this, [this, name, change](bool ticked) {
            entry(std::string(name) + ".InteractiveChange", [this, change, ticked] {
                if (!m_logic)
                    return;
                ((*m_logic).*change)(ticked);
                showBoxes();
            });
        });
    };
    box(m_read, "chkRead", &AccountPermissions::changeRead);
    box(m_write, "chkWrite", &AccountPermissions::changeWrite);
    box(m_override, "chkOverRide", &AccountPermissions::changeOverride);
    box(m_transfers, "chkTransfers", &AccountPermissions::changeTransfers);
    box(m_ownerBox, "chkOwner", &AccountPermissions::changeOwner);

    connect(m_change, &QPushButton::clicked, this, [this] { save(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { closeForm(); });
    escapePresses(m_ok);
    connect(m_help, &QPushButton::clicked, this, [this] { showHelp(); });

    runtime::wireGuideLabel(*this, m_ugLink, kGuideCode);
    runtime::wireBalloon(*this, m_ugLink, "BLOPTIONS", "BL");
    runtime::wireBalloon(*this, m_balloons, "BLBALLOONS", "BL");
    runtime::wireBalloon(*this, m_read, "BL403S0403", "TR");
    runtime::wireBalloon(*this, m_write, "BL403S0404", "TR");
    runtime::wireBalloon(*this, m_override, "BL403S0401", "TR");
    runtime::wireBalloon(*this, m_transfers, "BL403S0402", "TR");
    runtime::wireBalloon(*this, m_ownerBox, "BL403S0405", "TR");
    // Installed after the balloons' wiring, so it sees the events first: the
    // boxes' balloons show only while the boxes are enabled.
    for (QCheckBox* c : {m_read, m_write, m_override, m_transfers, m_ownerBox})
        c->installEventFilter(this);
}

// Returning true ends the handling of the event, so the filters installed earlier do not see the
// mouse enter a disabled box. Once setEditing(true) has enabled the box, the same event goes on to
// Form as usual.
bool BS403S04::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Enter)
        for (QCheckBox* c : {m_read, m_write, m_override, m_transfers, m_ownerBox})
            if (watched == c && !c->isEnabled())
                return true;
    return Form::eventFilter(watched, e);
}

// ---------------------------------------------------------------- pattern

void BS403S04::load() {
    // Opened over the bank account form, whose tables stay open; on its own
    // (a test, a screenshot) the screen opens what it reads.
    Session& s = session();
    setFormlogged(false);
    setOffdoing({});
    // The table names are appended directly to the path, so a missing closing slash is added:
    // `/data` becomes `/data/` and gives `/data/banks`. An empty path stays empty and the bare
    // table name is used.
    std::string data = s.vars.textOr("fipath");
    if (!data.empty() && data.back() != '/')
        data.push_back('/');
    // A table that is already open is left alone, which keeps the record and order its opener has
    // set.
    for (const char* name : {"banks", "wsecfile", "wsecuser"})
        if (!s.tables.isOpen(name))
            s.tables.open(data + name, name);
}

void BS403S04::init() {
    // Comes first because every later step reads from it. fill() in turn must precede showList(),
    // which only copies the rows that are there.
    m_logic = std::make_unique<AccountPermissions>(session(), m_canWrite);
    // The struck-out caption is just a sign to the user. The button is not disabled for this
    // reason, and save() still reaches the logic object, which was given m_canWrite when it was
    // created.
    if (!m_canWrite) {
        QFont f = m_change->font();
        f.setStrikeOut(true);
        m_change->setFont(f);
    }
    m_bankDesc->setText(qs(m_logic->accountName()));
    m_owner->setText(qs(m_logic->ownerText()));
    m_ownerBox->setVisible(m_logic->ownerBoxShown());
    m_logic->fill();
    showList();
    restorePosition();
    initBalloonSwitch();
    // Filling the list laid the shade over the disabled boxes; the screen
    // opens without it.
    windowShade(false);
    editShade(false);
    applyFonts();
    // Follows applyFonts() because it keeps the point size the list has at this moment and
    // replaces the font family.
    applyFixedPitch();
    initFlag();
    if (!m_canWrite) {
        // The font walk gave the button the user's font again.
        QFont f = m_change->font();
        f.setStrikeOut(true);
        m_change->setFont(f);
    }
}

void BS403S04::gotFocus() {
    Form::gotFocus();
    // Back from a help screen or another window: the shade goes, and what
    // the screen was doing is forgotten. The boxes stay as they are.
    editShade(false);
    setOffdoing({});
}

void BS403S04::resizeEvent(QResizeEvent* e) {
    Form::resizeEvent(e);
    // The layouts move the controls but not the shade, so a visible shade is laid again at their
    // new place. A hidden one stays hidden.
    if (m_editShade->isVisible())
        editShade(true);
}

// ---------------------------------------------------------------- view

void BS403S04::showList() {
    // While this is set chooseRow() ignores calls, so no row can be chosen from a half-filled
    // list.
    m_filling = true;
    // Read before clear(), which loses it. The highlight returns to the same position, not to the
    // same user, and only if that position still exists: index 3 gets no highlight in a list that
    // now has three rows, 0 to 2.
    const int row = m_users->currentRow();
    m_users->clear();
    for (const PermissionRow& r : m_logic->rows())
        m_users->addItem(qs(r.text));
    if (row >= 0 && row < m_users->count())
        m_users->setCurrentRow(row);
    m_owner->setText(qs(m_logic->ownerText()));
    m_filling = false;
    showBoxes();
}

// Brings the right-hand side in line with the logic object. When no user is being edited the name
// is blanked and setEditing(false) disables and shades the controls, whatever ticks they carry.
void BS403S04::showBoxes() {
    const PermissionBoxes& b = m_logic->boxes();
    m_read->setChecked(b.read);
    m_write->setChecked(b.write);
    m_override->setChecked(b.override);
    m_transfers->setChecked(b.transfers);
    m_ownerBox->setChecked(b.owner);
    m_userName->setText(m_logic->editing() ? qs(m_logic->chosenName()) : QString());
    setEditing(m_logic->editing());
}

void BS403S04::setEditing(bool on) {
    // The controls are of different widget classes, so the list has to name their common base for
    // the loop to compile.
    for (QWidget* w : std::initializer_list<QWidget*>{m_userName, m_read, m_write, m_override,
                                                      m_transfers, m_ownerBox, m_change})
        w->setEnabled(on);
    editShade(!on);
}

// isVisible() also depends on the screen itself: until the window is on show the answer is false,
// even after editShade(true).
bool BS403S04::editShadeShown() const {
    return m_editShade->isVisible();
}

// `cover` is a wish: with the session's `windowshade` off the shade is hidden in either case. The
// controls' positions are read at each call, so a shade laid before the layout has placed them
// needs laying again, which resizeEvent() does.
void BS403S04::editShade(bool cover) {
    if (!cover || !session().vars.logicalOr("windowshade")) {
        m_editShade->hide();
        return;
    }
    // From the user name box down to the bottom of "Save Changes", as wide
    // as the user name box.
    const QRect top = m_userName->geometry();
    const QRect bottom = m_change->geometry();
    m_editShade->setPixmap(shadePicture()->pixmap());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1. With the name box
    // starting at 60 and the button's bottom() at 259, the shade is 200 high and ends level with
    // the button.
    m_editShade->setGeometry(top.left(), top.top(), top.width(), bottom.bottom() - top.top() + 1);
    m_editShade->raise();
    m_editShade->show();
}

void BS403S04::applyFixedPitch() {
    // The rights texts line up by the padded user names.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // f.family() is read before setFamilies() takes effect, so the system's own fixed font remains
    // as the third choice, ahead of the generic name.
    f.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"),
                   f.family(), QStringLiteral("monospace")});
    // pointSize() is -1 for a font sized in pixels; the system font's size is then kept.
    if (m_users->font().pointSize() > 0)
        f.setPointSize(m_users->font().pointSize());
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    m_users->setFont(f);
}

// ---------------------------------------------------------------- actions

void BS403S04::chooseRow(int row) {
    entry("USRSx.Click", [this, row] {
        if (!m_logic || m_filling)
            return;
        // Moves the highlight when the call did not come from a click on that row; row 3 is index
        // 2 in the list. setCurrentRow() raises neither of the two connected signals, so this does
        // not call itself. A row outside 1 to count() moves nothing but is still passed to
        // choose().
        if (row >= 1 && row <= m_users->count() && m_users->currentRow() != row - 1)
            m_users->setCurrentRow(row - 1);
        m_logic->choose(row);
        showBoxes();
    });
}

// The whole list is rebuilt after saving, and not just the boxes, because the row texts and the
// owner's name come from the logic object and may have changed with it.
void BS403S04::save() {
    entry("cmdChange.Click", [this] {
        if (!m_logic)
            return;
        runtime::burstBalloon(*this);
        m_logic->save();
        showList();
    });
}

void BS403S04::showHelp() {
    entry("StmtHelp.Click", [this] {
        Session& s = session();
        windowShade(true);
        editShade(true);
        // gotFocus() clears this note and lifts the shade over the editing controls when the user
        // comes back.
        setOffdoing("SHOWHELP");
        // Set before the help screen is created, so the code is in place from the moment that
        // screen starts.
        s.vars.set("callcode", std::string(kHelpCode));
        runtime::openScreen(new runtime::HelpMessageScreen(s));
    });
}

} // namespace cofferly::home
