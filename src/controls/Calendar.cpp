/*
 * Wraps a month view in a framed popup and turns its daySelected signal into a session value and a
 * close. The value is stored before close(), so a receiver of closed can already read the pick.
 * Closing without a pick leaves dSelectedDate as it was, so an earlier value can still be there.
 */
#include "controls/Calendar.h"

#include "controls/MonthView.h"
#include "runtime/Session.h"

#include <QCloseEvent>
#include <QFrame>
#include <QVBoxLayout>

namespace cofferly::controls {

calcalendar::calcalendar(Session& session, const Date& date, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_session(session) {
    setObjectName(QStringLiteral("calcalendar"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(1, 1, 1, 1);
    // Set up during construction: the pick signal is not connected yet, so
    // set-up only stores the date.
    m_month = new calmonth(session, Date(), true, frame);
    m_month->setup(date);
    inner->addWidget(m_month);
    connect(m_month, &calmonth::daySelected, this, [this](const Date& d) {
        m_session.vars.set("dSelectedDate", Value(d));
        close();
    });
    adjustSize();
    setFocusProxy(m_month);
}

void calcalendar::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    positioning = false;
    m_month->setFocus();
}

void calcalendar::closeEvent(QCloseEvent* e) {
    QWidget::closeEvent(e);
    // Emitted while the window still exists; the deletion that WA_DeleteOnClose asks for comes
    // after this handler.
    emit closed();
}

} // namespace cofferly::controls
