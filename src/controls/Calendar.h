#pragma once
// calcalendar: the drop-down calendar window. A frameless top-level window
// that stays on top and is not in the task bar (a Qt popup, so a click
// anywhere else or Esc closes it without a pick). It holds one month view
// (`Calmonth1`) set up for the date it was created with.
//
// Picking a day stores the date into the session value `dSelectedDate` and
// closes the window; the window deletes itself when it closes. From the
// keyboard: arrows move the day cursor, PageUp and PageDown a month, Enter
// or Space picks the day, Esc closes without a pick.

// The meta-object compiler cannot read the standard library headers that
// these pull in; it needs only the names.
#ifndef Q_MOC_RUN
#include "tablestore/Date.h"
#endif

#include <QWidget>

namespace cofferly {
class Session;
}

namespace cofferly::controls {

class calmonth;

class calcalendar : public QWidget {
    Q_OBJECT
public:
    calcalendar(Session& session, const Date& date, QWidget* parent = nullptr);
    calmonth& month() const { return *m_month; }
    // True from placement until the window is first shown.
    bool positioning = false;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    Session& m_session;
    calmonth* m_month = nullptr;
};

} // namespace cofferly::controls
