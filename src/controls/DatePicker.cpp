#include "controls/DatePicker.h"

#include "controls/Calendar.h"
#include "controls/CalendarPlacement.h"
#include "controls/DateKeys.h"
#include "foundation/DateSettings.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/forms/Form.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

namespace cofferly::controls {

namespace {

// The long format has no fixed-width form; its dates are entered short.
DateSettings entrySettings(const DateSettings& session) {
    DateSettings s = session;
    if (s.format() == DateFormat::Long)
        s.setFormat(DateFormat::Short);
    return s;
}

} // namespace

std::string invalidDateText() {
    return "The date you have entered is either\n"
           "a bad date (such as 02/31/2004 or 01/00/2004)\n"
           "or the format is incorrect (enter dates as mm/dd/yyyy).";
}

caldatepicker::caldatepicker(Session& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    setObjectName(QStringLiteral("caldatepicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    m_txtDate = new QLineEdit(this);
    m_txtDate->setObjectName(QStringLiteral("txtDate"));
    m_cmdCalendar = new QToolButton(this);
    m_cmdCalendar->setObjectName(QStringLiteral("cmdCalendar"));
    m_cmdCalendar->setArrowType(Qt::DownArrow);
    m_cmdCalendar->setFocusPolicy(Qt::NoFocus);
    m_cmdCalendar->setToolTip(QStringLiteral("Calendar (Alt+Down)"));
    m_cdate = new QLineEdit(this);
    m_cdate->setObjectName(QStringLiteral("cdate"));
    m_cdate->setReadOnly(true);
    m_cdate->setEnabled(false);
    m_cdate->setFocusPolicy(Qt::NoFocus);
    row->addWidget(m_txtDate, 3);
    row->addWidget(m_cmdCalendar);
    row->addWidget(m_cdate, 2);
    setFocusProxy(m_txtDate);
    m_txtDate->installEventFilter(this);
    // Right-clicks on the box and the button go to the picker, so that a
    // host's help menu on the picker serves all its parts.
    m_txtDate->setContextMenuPolicy(Qt::NoContextMenu);
    m_cmdCalendar->setContextMenuPolicy(Qt::NoContextMenu);
    connect(m_cmdCalendar, &QToolButton::clicked, this, [this] { openCalendar(); });
    applyEntrySettings();
    refresh();
}

caldatepicker::~caldatepicker() {
    if (m_calendar) {
        // The hand-over can no longer happen: leave no stale values behind.
        m_session.vars.remove("dSelectedDate");
        m_session.vars.remove("oCalendar");
    }
}

QString caldatepicker::boxText(const Date& d) const {
    return QString::fromStdString(entrySettings(m_session.dates).dtoc(d));
}

QString caldatepicker::inputMask() const {
    QString mask;
    for (QChar c : boxText(Date()))
        mask += c == ' ' ? QChar('0') : c;
    return mask + QStringLiteral("; ");
}

void caldatepicker::applyEntrySettings() {
    const QString mask = inputMask();
    if (m_txtDate->inputMask() != mask)
        m_txtDate->setInputMask(mask);
}

Date caldatepicker::date() const {
    // What the box holds when it reads as a date (the user may not have left
    // it yet), otherwise the last date taken.
    const auto typed = entrySettings(m_session.dates).parse(m_txtDate->displayText().toStdString());
    return typed ? *typed : m_value;
}

void caldatepicker::setDate(const Date& d) {
    m_value = d;
    m_wasdate = d;
    refresh();
}

void caldatepicker::refresh() {
    applyEntrySettings();
    m_txtDate->setText(boxText(m_value));
    showWeekday();
}

const CalendarTexts& caldatepicker::texts() {
    const bool other = showsOtherLanguage(m_session, this);
    if (!m_textsLoaded || other != m_textsOther) {
        m_texts = CalendarTexts::load(m_session, other);
        m_textsOther = other;
        m_textsLoaded = true;
    }
    return m_texts;
}

void caldatepicker::showWeekday() {
    m_cdate->setText(QString::fromStdString(texts().weekdayName(m_value)));
}

void caldatepicker::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    watchFlag();
    showWeekday(); // the host may have switched its language while hidden
}

void caldatepicker::watchFlag() {
    const runtime::Form* form = nullptr;
    for (QWidget* p = parentWidget(); p && !form; p = p->parentWidget())
        form = qobject_cast<const runtime::Form*>(p);
    QWidget* flag = form ? form->control("flag") : nullptr;
    if (m_flag && m_flag != flag)
        m_flag->removeEventFilter(this);
    m_flag = flag;
    // Installed again on every show so that it runs before the screen's own
    // filter, which takes the click (a filter installed later runs first).
    if (flag)
        flag->installEventFilter(this);
}

void caldatepicker::setReadOnly(bool on) {
    m_readOnly = on;
    m_txtDate->setReadOnly(on);
    m_cmdCalendar->setEnabled(!on);
    if (on && m_calendar)
        m_calendar->close();
}

void caldatepicker::userChanged(const Date& d, bool byKey) {
    const bool differs = d != m_value;
    m_value = d;
    m_txtDate->setText(boxText(d));
    showWeekday();
    // A shortcut key runs the change handler even when the date stays (T
    // on today still presses a go-date box's button); dateChanged reports
    // changes only.
    if (!differs && !byKey)
        return;
    if (isagodatebox && !d.isEmpty())
        if (QWidget* host = parentWidget())
            if (auto* go = host->findChild<QAbstractButton*>(QStringLiteral("cmdGoDate")))
                go->click();
    if (differs)
        emit dateChanged(d);
}

bool caldatepicker::commitEntry() {
    if (m_readOnly) {
        m_txtDate->setText(boxText(m_value));
        return true;
    }
    const auto typed = entrySettings(m_session.dates).parse(m_txtDate->displayText().toStdString());
    if (typed) {
        userChanged(*typed);
        m_wasdate = m_value;
        return true;
    }
    m_inBox = true;
    m_session.dialogs().messageBox(invalidDateText(), platform::style::kStop, kInvalidDateTitle);
    m_inBox = false;
    m_txtDate->setText(boxText(m_value));
    return false;
}

bool caldatepicker::pressKey(char key) {
    if (m_readOnly || !isEnabled())
        return false;
    const auto next = shortcutDate(key, date(), m_session.clock().today());
    if (!next)
        return false;
    userChanged(*next, true);
    m_wasdate = m_value; // reported once, not again when the box is left
    return true;
}

void caldatepicker::openCalendar() {
    if (m_readOnly || !isEnabled())
        return;
    if (m_calendar) {
        m_calendar->close();
        return;
    }
    const Date start = date();
    m_session.vars.set("dSelectedDate", Value(start));
    auto* cal = new calcalendar(m_session, start, this);
    m_calendar = cal;
    m_session.vars.set("oCalendar", Value(static_cast<QObject*>(cal)));
    connect(cal, &calcalendar::closed, this, [this] { calendarGone(); });
    positioncalendar(cal);
    // The calendar follows the host when the host is moved.
    if (QWidget* host = window(); host && host != this)
        host->installEventFilter(this);
    cal->show();
}

calcalendar* caldatepicker::calendar() const {
    return m_calendar.data();
}

void caldatepicker::positioncalendar(calcalendar* cal) {
    if (!cal)
        cal = m_calendar;
    if (!cal)
        return;
    cal->adjustSize();
    const QRect box(m_txtDate->mapToGlobal(QPoint(0, 0)), m_txtDate->size());
    QScreen* screen = m_txtDate->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    const CalendarPlace place = placeCalendar(box, cal->size(), area);
    cal->move(place.topLeft);
    cal->positioning = true;
}

void caldatepicker::calendarGone() {
    if (QWidget* host = window(); host && host != this)
        host->removeEventFilter(this);
    takeSelectedDate(m_session, this);
    m_calendar = nullptr;
    emit calendarClosed();
}

bool caldatepicker::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_txtDate) {
        switch (e->type()) {
        case QEvent::KeyPress: {
            auto* k = static_cast<QKeyEvent*>(e);
            if ((k->key() == Qt::Key_Down && (k->modifiers() & Qt::AltModifier)) ||
                k->key() == Qt::Key_F4) {
                openCalendar();
                return true;
            }
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                commitEntry();
                return false;
            }
            const QString text = k->text();
            if (text.size() == 1 && text[0].unicode() < 128 &&
                pressKey(static_cast<char>(text[0].unicode())))
                return true;
            break;
        }
        case QEvent::FocusIn:
            m_wasdate = m_value;
            if (m_value.isEmpty())
                QTimer::singleShot(0, m_txtDate, [box = m_txtDate] { box->setCursorPosition(0); });
            break;
        case QEvent::FocusOut:
            // The calendar popping up takes the focus for a moment; the
            // entry is checked when the user really leaves the box.
            if (static_cast<QFocusEvent*>(e)->reason() == Qt::PopupFocusReason)
                break;
            if (!m_inBox && !m_readOnly && !commitEntry())
                QTimer::singleShot(0, m_txtDate, [box = m_txtDate] { box->setFocus(); });
            break;
        default:
            break;
        }
    } else if (watched == m_flag && e->type() == QEvent::MouseButtonRelease) {
        // The screen switches its language on this click, after this filter:
        // show the weekday in the new language once it has.
        QTimer::singleShot(0, this, [this] { showWeekday(); });
    } else if (watched == window() && e->type() == QEvent::Move && m_calendar) {
        positioncalendar();
    }
    return QWidget::eventFilter(watched, e);
}

void caldatepicker::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange && !isEnabled() && m_calendar)
        m_calendar->close();
}

bool takeSelectedDate(Session& session, caldatepicker* picker) {
    if (!session.vars.has("dSelectedDate"))
        return false;
    const Value v = session.vars.get("dSelectedDate");
    session.vars.remove("dSelectedDate");
    session.vars.remove("oCalendar");
    if (!v.isDate())
        return false;
    if (picker && !picker->isReadOnly()) {
        const Date d = v.date();
        if (d != picker->date()) {
            picker->setDate(d);
            emit picker->dateChanged(d);
        }
    }
    return true;
}

} // namespace cofferly::controls
