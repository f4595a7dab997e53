/*
 * Runs the bank account form from opening to closing: it fills the controls, reads them back into
 * an AccountEntry and hands that entry to the AccountWriter, which reports an Outcome. A save goes
 * through readEntry first, and a refused field stops it before the writer is called. When the
 * outcome is not done the form stays open, with the focus on the field the writer named, if it
 * named one. The mode and the write right are fixed in the constructor, and init fills the rest of
 * the shared state. While code rather than the user is changing the protection tick box, m_filling
 * keeps its handler quiet.
 */
#include "home/xh217/BS403S02.h"

#include "home/xh217/BankAccount.h"

#include "controls/Calendar.h"
#include "controls/DatePicker.h"
#include "home/xh217/AccountTexts.h"
#include "home/xh217/BS403S04.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/forms/Captions.h"
#include "runtime/forms/ClickLabel.h"
#include "runtime/forms/TableUse.h"
#include "runtime/help/BS000S01.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

namespace cofferly::home {

using platform::style::kExclamation;
using platform::style::kQuestion;
using runtime::qs;
using runtime::ss;
using runtime::trim;

namespace {

// What a number field takes: whole digits, decimals, sign, and the words
// of its refusal.
struct NumberRule {
    // Key into m_text and also the name passed to focusControl, so it must match the field's
    // control name exactly.
    const char* control;
    const char* label;
    // Most digits before the decimal point; the sign, the point and the decimals are not counted.
    int digits;
    int decimals;
    bool sign;
    // Completes the sentence "<label> must be <limit>." in notANumberText, so it has no full stop
    // of its own. Keep it in step with digits and decimals.
    const char* limit;
};

// minus() takes the Opening Balance rule by its position, index 1, so that row must stay second.
// The order is also the order in which readEntry checks the fields, which decides the one reported
// when several are wrong.
constexpr NumberRule kNumberRules[] = {
    {"Laststatno", "Statement number", 6, 0, true, "a whole number of up to 6 digits"},
    {"Openingbal", "Opening Balance", 9, 2, true,
     "a number up to 999999999.99 with at most two decimals"},
    {"PayDay", "Pay Day", 2, 0, false, "a whole number of up to 2 digits"},
    {"StatDays", "Statement Days", 3, 0, false, "a whole number of up to 3 digits"},
    {"days2clear", "Days to Clear", 2, 0, false, "a whole number of up to 2 digits"},
    {"OvrDrftLmt", "Overdraft Limit", 9, 2, true,
     "a number up to 999999999.99 with at most two decimals"},
};

// The text of a number field as a number: blank is zero; nullopt when it is
// no number the field takes.
std::optional<Decimal> readNumber(const QString& raw, const NumberRule& r) {
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return Decimal();
    // For Openingbal this becomes ^[-+]?[0-9]{0,9}(\.[0-9]{0,2})?$ and for PayDay ^[0-9]{0,2}$.
    // The anchors make the whole text count, so 123 in PayDay is refused rather than cut to 12.
    const QString pattern =
        QStringLiteral("^%1[0-9]{0,%2}%3$")
            .arg(r.sign ? QStringLiteral("[-+]?") : QString())
            .arg(r.digits)
            .arg(r.decimals > 0 ? QStringLiteral("(\\.[0-9]{0,%1})?").arg(r.decimals) : QString());
    // The pattern lets the digits on either side of the point be absent, so that ".5" and "5."
    // pass. The second test then refuses what has no digit at all, such as "-" or ".".
    if (!QRegularExpression(pattern).match(text).hasMatch() ||
        !text.contains(QRegularExpression(QStringLiteral("[0-9]"))))
        return std::nullopt;
    QString plain = text;
    // A leading plus and a trailing point are allowed in the field but are taken off before
    // parsing: "+12." is parsed as "12".
    if (plain.startsWith(u'+'))
        plain.remove(0, 1);
    if (plain.endsWith(u'.'))
        plain.chop(1);
    return Decimal::parse(plain.toStdString());
}

QString numberText(const Decimal& d, int decimals) {
    return qs(d.toString(decimals));
}

} // namespace

// Holds the objects that the class refers to through m_state, m_writer and m_currencyRows. Those
// references stay valid only as long as m_d keeps this same object, so m_d must not be reset or
// replaced.
struct BS403S02::Data {
    explicit Data(Session& s) : writer(s) {}
    AccountFormState state;
    AccountWriter writer;
    std::vector<CurrencyRow> rows;
};

// The references in the initialiser list bind into *m_d, which works because m_d is declared ahead
// of them in the class. Moving its declaration below theirs would bind them through a pointer not
// yet set.
BS403S02::BS403S02(Session& session, bool adding, bool canWrite, QWidget* parent)
    : Form(session, kName, parent), m_d(std::make_unique<Data>(session)), m_state(m_d->state),
      m_writer(m_d->writer), m_currencyRows(m_d->rows) {
    // Both flags are set once here; init, the button actions and showModeTexts all branch on them
    // later.
    m_state.adding = adding;
    m_state.canWrite = canWrite;
    setMinMaxButtons(false);
    setWindowTitle(qs(kAccountFormCaption));
    buildControls();
    wireControls();
}

BS403S02::~BS403S02() = default;

bool BS403S02::adding() const {
    return m_state.adding;
}
bool BS403S02::canWrite() const {
    return m_state.canWrite;
}
const AccountFormState& BS403S02::state() const {
    return m_state;
}
AccountWriter& BS403S02::writer() {
    return m_writer;
}

// ---------------------------------------------------------------- pattern

void BS403S02::load() {
    // Opened over the home screen, on its open tables.
    setFormlogged(false);
    // An empty value means no screen has been opened from here; gotFocus takes any other value as
    // a return from one and lifts the shade.
    setOffdoing({});
}

// The order matters: the lists must be filled before an entry can select rows in them, and
// openAdding or openChanging must set the state and the date before the mode texts and the
// protection controls are worked out from them.
void BS403S02::init() {
    Session& s = session();
    // Ticking m_keepsafe below emits toggled just as a click does. Without this flag, opening the
    // form would run the switch of the protection feature.
    m_filling = true;
    // 1. the lists, the protection date, "Set Permissions", the notice
    m_accType->clear();
    for (const AccountType& t : kAccountTypes)
        m_accType->addItem(qs(t.shown));
    s.tables.select("banks");
    m_currencyRows = currencyRows(s);
    m_currencies->clear();
    for (const CurrencyRow& r : m_currencyRows)
        m_currencies->addItem(qs(r.text));
    // Row numbers from currencyRowOf count from 1 and combo box indexes from 0. A row of 0 gives
    // index -1, which a QComboBox shows as no selection.
    m_currencies->setCurrentIndex(currencyRowOf(m_currencyRows, "GBP") - 1);
    // Starts with an empty date; openChanging replaces it with the account's own, while a new
    // account keeps it empty.
    m_safe->setDate(Date());
    m_setPriv->setVisible(s.vars.logicalOr("pwon"));
    m_readOnly->hide();

    if (m_state.adding)
        openAdding();
    else
        openChanging();
    showModeTexts();

    // 5. the protected-date feature
    const bool keepsafe = s.vars.logicalOr("pukeepsafe");
    m_keepsafe->setChecked(keepsafe);
    // An account that already has a protection date shows it even when the feature is off, so the
    // date can still be seen and cleared.
    showSafeDateControls(keepsafe || !m_safe->date().isEmpty());
    m_filling = false;

    // 6.
    windowShade(false);
    restorePosition();
    initBalloonSwitch();
    m_datepickerNo = 0;
    applyFonts();
    initFlag();
    applyEdition();
    focusControl("Bank_desc");
}

// Starts from a blank account, then sets what differs from blank. The currency and the type are
// chosen after showEntry, because showEntry would overwrite the type.
void BS403S02::openAdding() {
    m_add->setEnabled(true);
    m_delete->setEnabled(false);
    m_change->setEnabled(false);
    for (auto& [name, box] : m_text)
        box->clear();
    AccountEntry zero;
    zero.active = true;
    zero.laststatno = Decimal();
    showEntry(zero);
    m_active->setChecked(true);
    // The box is ticked and locked, so an account added through this form starts as active.
    m_active->setEnabled(false);
    m_useRef->setChecked(false);
    m_complete->clear();
    m_complete->hide();
    // The main account's currency replaces the GBP set in init. When it is not in the list the row
    // is not above 0 and GBP stays selected.
    const int main = currencyRowOf(m_currencyRows, mainAccountCurrency(session()));
    if (main > 0)
        m_currencies->setCurrentIndex(main - 1);
    m_accType->setCurrentIndex(kOtherTypeRow - 1);
}

// Fills the form from the record on which banks stands. Without the write right the form still
// opens and shows the account, but with Save Changes and Delete disabled and struck through and
// the read-only notice visible.
void BS403S02::openChanging() {
    Session& s = session();
    m_add->setEnabled(false);
    m_change->setEnabled(m_state.canWrite);
    m_delete->setEnabled(m_state.canWrite);
    for (QPushButton* b : {m_change, m_delete}) {
        QFont f = b->font();
        f.setStrikeOut(!m_state.canWrite);
        b->setFont(f);
    }
    m_readOnly->setVisible(!m_state.canWrite);
    s.tables.select("banks");
    AccountEntry e;
    // Fills both the entry to show and m_state; the reconciled text and the statement fields below
    // are set from m_state, so this call has to come first.
    readAccount(s, e, m_state);
    showEntry(e);
    m_safe->setDate(e.keepsafedt);
    // m_state.complete has three cases: not set shows nothing, true shows "Reconciled" and false
    // shows "Not Reconciled".
    showReconciled(!m_state.complete   ? QString()
                   : *m_state.complete ? QStringLiteral("Reconciled")
                                       : QStringLiteral("Not Reconciled"));
    // The sign button goes with the two fields because it rewrites the Opening Balance; left
    // enabled, it could change a balance that cannot be typed over.
    for (QWidget* w : {static_cast<QWidget*>(m_text["Laststatno"]),
                       static_cast<QWidget*>(m_text["Openingbal"]), static_cast<QWidget*>(m_minus)})
        w->setEnabled(m_state.statementEditable);
}

// Copies an entry into the controls, the reverse of readEntry; a new field has to be added to
// both. The protection date is not set here but by the callers.
void BS403S02::showEntry(const AccountEntry& e) {
    m_text["Bank_desc"]->setText(qs(e.bank_desc));
    m_text["Accountno"]->setText(qs(e.accountno));
    m_text["Sortcode"]->setText(qs(e.sortcode));
    m_text["Address1"]->setText(qs(e.address1));
    m_text["Address2"]->setText(qs(e.address2));
    m_text["Address3"]->setText(qs(e.address3));
    m_text["Postcode"]->setText(qs(e.postcode));
    m_text["Phone"]->setText(qs(e.phone));
    m_text["Laststatno"]->setText(numberText(e.laststatno, 0));
    m_text["Openingbal"]->setText(numberText(e.openingbal, 2));
    m_text["PayDay"]->setText(numberText(e.payday, 0));
    m_text["StatDays"]->setText(numberText(e.statdays, 0));
    m_text["days2clear"]->setText(numberText(e.days2clear, 0));
    m_text["OvrDrftLmt"]->setText(numberText(e.ovrdrftlmt, 2));
    m_active->setChecked(e.active);
    m_useRef->setChecked(e.usestatref);
    m_accType->setCurrentIndex(e.accTypeRow - 1);
    // When adding, the entry has no currency of its own, so the selection made by init is left for
    // openAdding to refine.
    if (!m_state.adding)
        m_currencies->setCurrentIndex(currencyRowOf(m_currencyRows, e.moneycode) - 1);
}

void BS403S02::applyEdition() {
    // For this value of sysissue the currency controls and the protection switch are hidden, not
    // removed. The currency list keeps its selection, and readEntry still passes it on.
    if (trim(session().vars.textOr("sysissue")) != "CY")
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{m_lblCurrency, m_currencies, m_usd, m_gbp,
                                                      m_eur, m_keepsafe})
        w->hide();
}

void BS403S02::showSafeDateControls(bool on) {
    m_lblSafe->setVisible(on);
    m_safe->setVisible(on);
    m_clearSafe->setVisible(on);
}

// Runs when the form gets the focus back. m_datepickerNo is set to 1 by eventFilter and goes back
// to 0 only in init, so once the mouse has been over the picker each later return asks for a
// picked date.
void BS403S02::gotFocus() {
    Form::gotFocus();
    if (!offdoing().empty())
        windowShade(false); // back from the permissions or a help screen
    // A date picked in a drop-down calendar while the protection date
    // picker was the last one under the mouse.
    if (m_datepickerNo == 1)
        controls::takeSelectedDate(session(), m_safe);
}

void BS403S02::languageSwitched() {
    showModeTexts();
}

// Falls back to the English text at each step: no other language in use, no caption row, a row for
// a different text, or an empty translation.
std::string BS403S02::shown(const char* control, const std::string& english) {
    if (!altlang())
        return english;
    // The captions table holds the other language's text for one of the
    // texts a control can show; the others stay as they are.
    runtime::TableUse captions(session(), "captions", "fcdxlna");
    if (!captions->seek(runtime::captionKey(kName, kName, control)))
        return english;
    const std::string other = trim(captions->text("ocaption"));
    // One control can show several texts but the row found holds one. If it holds "Last
    // Statement", that text is translated, while "Begin with Statement" stays in English.
    return trim(captions->text("ecaption")) == english && !other.empty() ? other : english;
}

// Called from init and again after a language switch, so it works from m_state alone and never
// from what the controls show now.
void BS403S02::showModeTexts() {
    m_modemsg->setText(qs(shown("modemsg", m_state.adding ? kAddingMsg : kChangingMsg)));
    m_lblLaststatno->setText(
        qs(shown("lblLaststatno", m_state.adding ? "Begin with Statement" : "Last Statement")));
    if (m_state.adding || !m_state.complete)
        m_complete->clear();
    else
        showReconciled(qs(shown("cComplete", *m_state.complete ? "Reconciled" : "Not Reconciled")));
}

void BS403S02::showReconciled(const QString& text) {
    // The whole text, from its start: a box narrower than "Not Reconciled"
    // would scroll to its end and read "Reconciled".
    m_complete->setText(text);
    // setText leaves the cursor at the end, which is what would scroll a narrow box; position 0
    // brings the start back into view.
    m_complete->setCursorPosition(0);
    const QMargins m = m_complete->textMargins() + m_complete->contentsMargins();
    // The width is measured from the text in the current font plus the margins, with 8 pixels to
    // spare, so a longer translation widens the box too.
    m_complete->setMinimumWidth(m_complete->fontMetrics().horizontalAdvance(text) + m.left() +
                                m.right() + 8);
}

// ---------------------------------------------------------------- reading

bool BS403S02::readEntry(AccountEntry& e) {
    Session& s = session();
    // Numbers are collected here first and the entry is filled only after every check has passed,
    // so a refused read leaves the caller's entry as it was.
    std::map<std::string, Decimal> numbers;
    for (const NumberRule& r : kNumberRules) {
        QLineEdit* box = m_text[r.control];
        const std::optional<Decimal> n = readNumber(box->text(), r);
        if (!n) {
            s.dialogs().messageBox(notANumberText(r.label, r.limit), kExclamation, "Warning");
            focusControl(r.control);
            return false;
        }
        numbers[r.control] = *n;
    }
    // A date still being typed has to be committed before date() is read below. A hidden picker is
    // skipped, as the user could not correct it, and its date is still read.
    if (m_safe->isVisible() && !m_safe->commitEntry()) {
        focusControl("KeepSafeDT");
        return false;
    }
    e.bank_desc = ss(m_text["Bank_desc"]->text());
    e.accountno = ss(m_text["Accountno"]->text());
    e.sortcode = ss(m_text["Sortcode"]->text());
    e.address1 = ss(m_text["Address1"]->text());
    e.address2 = ss(m_text["Address2"]->text());
    e.address3 = ss(m_text["Address3"]->text());
    e.postcode = ss(m_text["Postcode"]->text());
    e.phone = ss(m_text["Phone"]->text());
    e.laststatno = numbers["Laststatno"];
    e.openingbal = numbers["Openingbal"];
    e.payday = numbers["PayDay"];
    e.statdays = numbers["StatDays"];
    e.days2clear = numbers["days2clear"];
    e.ovrdrftlmt = numbers["OvrDrftLmt"];
    e.active = m_active->isChecked();
    e.usestatref = m_useRef->isChecked();
    e.keepsafedt = m_safe->date();
    // Back to the row count from 1 that showEntry subtracts from; no selection, index -1, gives
    // row 0.
    e.accTypeRow = m_accType->currentIndex() + 1;
    // The index is checked against the rows because -1 means nothing is selected; the code is then
    // left empty instead of reading outside the vector.
    const int row = m_currencies->currentIndex();
    e.moneycode = row >= 0 && row < static_cast<int>(m_currencyRows.size())
                      ? m_currencyRows[static_cast<std::size_t>(row)].code
                      : std::string();
    return true;
}

// Does nothing when no control has this name. A date picker passes the focus on to its inner box,
// where the date is typed.
void BS403S02::focusControl(const std::string& name) {
    if (QWidget* w = control(name)) {
        if (auto* picker = qobject_cast<controls::caldatepicker*>(w))
            w = picker->dateBox();
        w->setFocus();
    }
}

// ---------------------------------------------------------------- actions

void BS403S02::add() {
    entry("cmdAdd.Click", [this] {
        AccountEntry e;
        if (!readEntry(e))
            return;
        // A number below 1 becomes 1 in the field before the box says so.
        if (e.laststatno < Decimal::fromInt(1) && !trim(e.bank_desc).empty())
            m_text["Laststatno"]->setText(QStringLiteral("1"));
        const Outcome out = m_writer.add(e);
        // Shows the number the entry holds after the writer's call, in plain form, so "007" comes
        // back as 7.
        m_text["Laststatno"]->setText(numberText(e.laststatno, 0));
        if (!out.done) {
            if (!out.focus.empty())
                focusControl(out.focus);
            return;
        }
        closeForm();
    });
}

void BS403S02::saveChanges() {
    entry("cmdChange.Click", [this] {
        // The button is already disabled without the right, but this method is public and can be
        // called without the button, so it checks for itself.
        if (!m_state.canWrite) {
            session().dialogs().messageBox(kNoChangeRight, kQuestion, "Warning");
            return;
        }
        AccountEntry e;
        if (!readEntry(e))
            return;
        // m_state goes along with the entry because it holds what was read when the form opened.
        const Outcome out = m_writer.save(e, m_state);
        if (!out.done) {
            if (!out.focus.empty())
                focusControl(out.focus);
            return;
        }
        closeForm();
    });
}

void BS403S02::deleteAccount() {
    entry("cmdDelete.Click", [this] {
        // Works from the state alone, so unsaved edits in the fields play no part and need not be
        // valid. The form closes only if the account was removed.
        if (m_writer.remove(m_state).done)
            closeForm();
    });
}

void BS403S02::setPermissions() {
    entry("cmdSetPriv.Click", [this] {
        Session& s = session();
        // Tested first because a new account has no record yet to which permissions could belong.
        if (m_state.adding) {
            s.dialogs().messageBox(permissionsWhenAddingText(), platform::style::kInformation,
                                   "Information");
            return;
        }
        if (!s.vars.logicalOr("pwon")) {
            s.dialogs().messageBox(permissionsNeedPasswordsText(), platform::style::kInformation,
                                   "Information");
            return;
        }
        windowShade(true);
        // The value tells gotFocus, when that screen closes, that this form is shaded and must be
        // uncovered.
        setOffdoing("SETPRIV");
        s.tables.select("banks");
        // Puts banks back on this account's record before the permissions screen opens, as the
        // table may have been moved since the form was filled.
        s.tables.table("banks").go(m_state.oBKrecno);
        runtime::openScreen(new BS403S04(s, m_state.canWrite));
    });
}

void BS403S02::clearSafeDate() {
    entry("cmdClearSafeDt.Click", [this] {
        // An added account is exempt from the right, since the right concerns an existing record.
        if (!m_state.canWrite && !m_state.adding) {
            session().dialogs().messageBox(kNoChangeRight, kQuestion, "Warning");
            return;
        }
        // Empties only the picker. The table keeps its date until the entry is saved through
        // readEntry.
        m_safe->setDate(Date());
    });
}

// Selects the currency by its code; a code that is not in the list leaves the current choice
// alone.
void BS403S02::chooseCurrency(const std::string& code) {
    const int row = currencyRowOf(m_currencyRows, code);
    if (row > 0)
        m_currencies->setCurrentIndex(row - 1);
}

void BS403S02::keepSafeToggled(bool ticked) {
    if (m_filling)
        return;
    entry("chkkeepsafe.InteractiveChange", [this, ticked] {
        const ProtectionSwitch result = switchProtectedDates(session(), ticked);
        // Set again because putting the tick back emits toggled; without it a refusal would call
        // this handler once more with the opposite value.
        m_filling = true;
        switch (result) {
        case ProtectionSwitch::Refused:
            // Refused means nothing was switched, so the box returns to its earlier state: a
            // refused untick is ticked again.
            m_keepsafe->setChecked(!ticked);
            break;
        case ProtectionSwitch::Enabled:
            showSafeDateControls(true);
            break;
        case ProtectionSwitch::Disabled:
            break;
        }
        m_filling = false;
        // Closing waits until m_filling is cleared and is the last step, so nothing touches the
        // controls after it.
        if (result == ProtectionSwitch::Disabled)
            closeForm();
    });
}

// Turns the sign of the Opening Balance in the field only. 12.5 becomes -12.50, and a second click
// gives 12.50. Text that is no valid number is reported and left as typed.
void BS403S02::minus() {
    entry("cmdMinus.Click", [this] {
        QLineEdit* box = m_text["Openingbal"];
        const std::optional<Decimal> n = readNumber(box->text(), kNumberRules[1]);
        if (!n) {
            session().dialogs().messageBox(
                notANumberText(kNumberRules[1].label, kNumberRules[1].limit), kExclamation,
                "Warning");
            return;
        }
        box->setText(numberText(-*n, 2));
    });
}

// Sees the events of the six number fields and the date picker, on which buildControls installed
// it. It only takes note of them and passes each on to Form.
bool BS403S02::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::FocusIn) {
        // Number fields are selected on entry, so typing replaces the value.
        for (const NumberRule& r : kNumberRules) {
            QLineEdit* box = m_text[r.control];
            if (watched == box) {
                // Selection waits for the event loop, because a mouse click that gives the focus
                // goes on to place the cursor and would undo it. With box as the context, the
                // timer is dropped if the box is destroyed first.
                QTimer::singleShot(0, box, [box] { box->selectAll(); });
                break;
            }
        }
    }
    // Enter is the mouse moving over the picker, not the key. gotFocus uses the mark to decide
    // whether a date picked in the calendar belongs to this picker.
    if (watched == m_safe && e->type() == QEvent::Enter && m_safe->isEnabled())
        m_datepickerNo = 1;
    return Form::eventFilter(watched, e);
}

} // namespace cofferly::home
