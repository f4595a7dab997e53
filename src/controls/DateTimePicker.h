#pragma once
// caldatetimepicker: a date and a time in one field. Parts: the date box
// `txtDate` (session date format), the time box `txtTime` (twelve-hour time,
// see controls/TimeText.h), the drop-down button `cmdCalendar` and the
// spinner `spnTime` (no tab stops). The value is a DateTime, rebuilt from the
// two boxes whenever either is left; an empty date is the empty value.
//
// The spinner moves the value by a second (seconds shown) or a minute. The
// date box's keys: T, - and + as the date picker's, M and H the first and
// last day of the current month, Y and R 1 January and 31 December of the
// current year; after a key the weekday name goes to the host's control
// named `cdate` (a label or button, when the host has one) and to
// weekdayShown(); keys report no change (valueChanged comes when a box is left).
// The drop-down opens the same calendar as the date picker and takes the
// day picked into the date box when it closes.

#include <QPointer>
#include <QWidget>

#ifndef Q_MOC_RUN
#include "tablestore/Date.h"
#endif

class QLineEdit;
class QToolButton;

namespace cofferly {
class Session;
}

namespace cofferly::controls {

class calcalendar;

class caldatetimepicker : public QWidget {
    Q_OBJECT
public:
    explicit caldatetimepicker(Session& session, QWidget* parent = nullptr);
    ~caldatetimepicker() override;

    DateTime value() const { return m_value; }
    void setValue(const DateTime& v);
    void setValue(const Date& d) { setValue(d.isEmpty() ? DateTime() : DateTime(d, 0, 0, 0)); }

    bool showSeconds() const { return m_seconds; }
    void setShowSeconds(bool on);

    // The boxes' texts become the value (what leaving either box does).
    void rebuild();
    // One step of the spinner: +1 or -1.
    void spin(int step);
    bool pressKey(char key);
    void openCalendar();
    calcalendar* calendar() const;

    QLineEdit* dateBox() const { return m_txtDate; }
    QLineEdit* timeBox() const { return m_txtTime; }

signals:
    void valueChanged(cofferly::DateTime value);
    void weekdayShown(QString name);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void show(const DateTime& v);
    Date boxDate() const;
    void showWeekday(const Date& d);

    Session& m_session;
    QLineEdit* m_txtDate = nullptr;
    QLineEdit* m_txtTime = nullptr;
    QToolButton* m_cmdCalendar = nullptr;
    QToolButton* m_spinUp = nullptr;
    QToolButton* m_spinDown = nullptr;
    QPointer<calcalendar> m_calendar;
    DateTime m_value;
    bool m_seconds = true;
};

} // namespace cofferly::controls
