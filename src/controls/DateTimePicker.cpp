/*
 * Joins a date box and a time box into one stored DateTime. Typing, shortcut keys and the calendar
 * change only the box texts; rebuild() then reads both boxes, stores the result and reports it
 * when it differs. The spinner works the other way round, changing the stored value first and then
 * the boxes. While the calendar is open, the session values dSelectedDate and oCalendar carry the
 * hand-over, and they are removed when it closes or the picker is destroyed.
 */
#include "controls/DateTimePicker.h"

#include "controls/Calendar.h"
#include "controls/CalendarPlacement.h"
#include "controls/CalendarTexts.h"
#include "controls/TimeText.h"
#include "foundation/DateSettings.h"
#include "platform/Clock.h"
#include "runtime/Session.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace cofferly::controls {

namespace {

DateSettings entrySettings(const DateSettings& session) {
    DateSettings s = session;
    if (s.format() == DateFormat::Long)
        s.setFormat(DateFormat::Short);
    return s;
}

} // namespace

caldatetimepicker::caldatetimepicker(Session& session, QWidget* parent)
    : QWidget(parent), m_session(session) {
    setObjectName(QStringLiteral("caldatetimepicker"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    m_txtDate = new QLineEdit(this);
    m_txtDate->setObjectName(QStringLiteral("txtDate"));
    // The mask comes from the text of an empty date: each space becomes 0, Qt's sign for an
    // optional digit, and the separators stay. An empty date written as two, two and four spaces
    // between slashes gives 00/00/0000. The part after the semicolon makes a space the blank
    // character.
    QString mask;
    for (QChar c : QString::fromStdString(entrySettings(m_session.dates).dtoc(Date())))
        mask += c == ' ' ? QChar('0') : c;
    m_txtDate->setInputMask(mask + QStringLiteral("; "));
    m_txtTime = new QLineEdit(this);
    m_txtTime->setObjectName(QStringLiteral("txtTime"));
    m_cmdCalendar = new QToolButton(this);
    m_cmdCalendar->setObjectName(QStringLiteral("cmdCalendar"));
    m_cmdCalendar->setArrowType(Qt::DownArrow);
    m_cmdCalendar->setFocusPolicy(Qt::NoFocus);
    auto* spinner = new QWidget(this);
    spinner->setObjectName(QStringLiteral("spnTime"));
    auto* spinColumn = new QVBoxLayout(spinner);
    spinColumn->setContentsMargins(0, 0, 0, 0);
    spinColumn->setSpacing(0);
    m_spinUp = new QToolButton(spinner);
    m_spinUp->setArrowType(Qt::UpArrow);
    m_spinDown = new QToolButton(spinner);
    m_spinDown->setArrowType(Qt::DownArrow);
    // Auto-repeat sends clicked again and again while an arrow is held, so spin() runs, and
    // valueChanged is emitted, once for each repeat.
    for (QToolButton* b : {m_spinUp, m_spinDown}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedHeight(11);
        spinColumn->addWidget(b);
    }
    row->addWidget(m_txtDate, 3);
    row->addWidget(m_txtTime, 3);
    row->addWidget(m_cmdCalendar);
    row->addWidget(spinner);
    setFocusProxy(m_txtDate);
    m_txtDate->installEventFilter(this);
    m_txtTime->installEventFilter(this);
    connect(m_cmdCalendar, &QToolButton::clicked, this, [this] { openCalendar(); });
    connect(m_spinUp, &QToolButton::clicked, this, [this] { spin(1); });
    connect(m_spinDown, &QToolButton::clicked, this, [this] { spin(-1); });
    // Has to come after both boxes are created, since it sets the time mask and then fills the two
    // of them.
    setShowSeconds(true);
}

// The session values must not outlast the picker: oCalendar would go on naming a calendar whose
// closed handler belongs to this object.
caldatetimepicker::~caldatetimepicker() {
    if (m_calendar) {
        m_session.vars.remove("dSelectedDate");
        m_session.vars.remove("oCalendar");
    }
}

// The mask has to fit the text that timeTextOf() makes for the same flag, so both change together.
// The boxes are refilled from the stored value, which drops typing that rebuild() has not yet
// taken.
void caldatetimepicker::setShowSeconds(bool on) {
    m_seconds = on;
    m_txtTime->setInputMask(on ? QStringLiteral("99:99:99 >AA; ") : QStringLiteral("99:99 >AA; "));
    show(m_value);
}

// Writes the boxes only; storing the value and emitting signals stay with the callers.
void caldatetimepicker::show(const DateTime& v) {
    m_txtDate->setText(QString::fromStdString(entrySettings(m_session.dates).dtoc(v.date())));
    m_txtTime->setText(QString::fromStdString(timeTextOf(v, m_seconds)));
}

// Emits nothing, so a host can load a record without hearing its own change back.
void caldatetimepicker::setValue(const DateTime& v) {
    m_value = v;
    show(v);
}

// Text that does not parse counts as the stored date, so leaving the box half typed brings the old
// date back.
Date caldatetimepicker::boxDate() const {
    return entrySettings(m_session.dates)
        .parse(m_txtDate->displayText().toStdString())
        .value_or(m_value.date());
}

// Both texts are read before show() overwrites them, and m_value is stored before the signal, so a
// slot that calls value() gets the new one.
void caldatetimepicker::rebuild() {
    const std::string time = correctTimeText(m_txtTime->displayText().toStdString(), m_seconds);
    const DateTime v = composeDateTime(boxDate(), time);
    const bool differs = v != m_value;
    m_value = v;
    show(v);
    // show() has just rewritten the time box from an empty value. Putting the corrected time back
    // keeps a time typed before its date, ready for the next rebuild.
    if (v.isEmpty())
        m_txtTime->setText(QString::fromStdString(time));
    if (differs)
        emit valueChanged(v);
}

// An empty value has no day to step from, so the spinner leaves it alone.
void caldatetimepicker::spin(int step) {
    if (m_value.isEmpty())
        return;
    const int unitMs = m_seconds ? 1000 : 60000;
    std::int64_t ms = m_value.msOfDay() + static_cast<std::int64_t>(step) * unitMs;
    Date day = m_value.date();
    constexpr std::int64_t kDayMs = 24LL * 3600 * 1000;
    // Carries a step over midnight into the date. With seconds shown, 23:59:59 plus one step is
    // 86,399,000 + 1,000 = 86,400,000 ms, which becomes 0 on the next day. In minute steps,
    // 00:00:30 less one is -30,000 ms, which becomes 86,370,000, or 23:59:30 the day before.
    while (ms < 0) {
        ms += kDayMs;
        day = day.addDays(-1);
    }
    while (ms >= kDayMs) {
        ms -= kDayMs;
        day = day.addDays(1);
    }
    m_value = DateTime::fromParts(day, static_cast<std::int32_t>(ms));
    show(m_value);
    emit valueChanged(m_value);
}

void caldatetimepicker::showWeekday(const Date& d) {
    // Only after a shortcut key: reading the words each time costs nothing
    // that a typing user would notice.
    const QString name = QString::fromStdString(
        CalendarTexts::load(m_session, showsOtherLanguage(m_session, this)).weekdayName(d));
    if (QWidget* host = parentWidget()) {
        if (auto* w = host->findChild<QWidget*>(QStringLiteral("cdate"))) {
            // QLabel and QAbstractButton have no common setText(), so each is tried in turn; a
            // control of another kind is left as it is and only the signal carries the name.
            if (auto* l = qobject_cast<QLabel*>(w))
                l->setText(name);
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                b->setText(name);
        }
    }
    emit weekdayShown(name);
}

bool caldatetimepicker::pressKey(char key) {
    if (!isEnabled())
        return false;
    // Starts from the box text and not from m_value, which stays unchanged until rebuild(); that
    // is why pressing - twice goes back two days.
    const auto next = dateTimeBoxKey(key, boxDate(), m_session.clock().today());
    if (!next || next->isEmpty())
        return false;
    m_txtDate->setText(QString::fromStdString(entrySettings(m_session.dates).dtoc(*next)));
    showWeekday(*next);
    return true;
}

calcalendar* caldatetimepicker::calendar() const {
    return m_calendar.data();
}

// A second call while the calendar is open does nothing.
void caldatetimepicker::openCalendar() {
    if (!isEnabled() || m_calendar)
        return;
    const Date start = boxDate();
    // Seeded with the box's own date, so that closing without a pick writes the same day back.
    m_session.vars.set("dSelectedDate", Value(start));
    auto* cal = new calcalendar(m_session, start, this);
    m_calendar = cal;
    m_session.vars.set("oCalendar", Value(static_cast<QObject*>(cal)));
    // The picked day must be in the date box before rebuild() reads it. The session values and
    // m_calendar are cleared first, so a slot on valueChanged finds the hand-over finished and may
    // open the calendar again.
    connect(cal, &calcalendar::closed, this, [this] {
        if (m_session.vars.has("dSelectedDate") && m_session.vars.get("dSelectedDate").isDate())
            m_txtDate->setText(QString::fromStdString(
                entrySettings(m_session.dates).dtoc(m_session.vars.date("dSelectedDate"))));
        m_session.vars.remove("dSelectedDate");
        m_session.vars.remove("oCalendar");
        m_calendar = nullptr;
        rebuild();
    });
    // The calendar needs its final size before it is placed, as the choice of position depends on
    // it.
    cal->adjustSize();
    const QRect box(m_txtDate->mapToGlobal(QPoint(0, 0)), m_txtDate->size());
    QScreen* screen = m_txtDate->screen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1 << 14, 1 << 14);
    cal->move(placeCalendar(box, cal->size(), area).topLeft);
    cal->positioning = true;
    cal->show();
}

bool caldatetimepicker::eventFilter(QObject* watched, QEvent* e) {
    // Focus lost to a popup does not mean the user has left the box, so the texts are not taken
    // yet. The event still goes on to the base class.
    if (e->type() == QEvent::FocusOut && (watched == m_txtDate || watched == m_txtTime)) {
        if (static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            rebuild();
    } else if (e->type() == QEvent::KeyPress && watched == m_txtDate) {
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // Only a single ASCII character fits the char that pressKey() takes. A key it accepts is
        // swallowed here, or the box would handle it as typing too; the others go on to the box.
        if (text.size() == 1 && text[0].unicode() < 128 &&
            pressKey(static_cast<char>(text[0].unicode())))
            return true;
    }
    return QWidget::eventFilter(watched, e);
}

} // namespace cofferly::controls
