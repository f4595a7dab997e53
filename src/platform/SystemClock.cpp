/*
 * Date and time come from a single reading of the local clock, so a call around midnight cannot
 * pair one day with another's time.
 */
#include "platform/SystemClock.h"

#include <QDateTime>

namespace cofferly::platform {

Date SystemClock::today() const {
    return now().date();
}

DateTime SystemClock::now() const {
    const QDateTime t = QDateTime::currentDateTime();
    const QDate d = t.date();
    const QTime tm = t.time();
    return DateTime(Date::fromYmd(d.year(), d.month(), d.day()), tm.hour(), tm.minute(),
                    tm.second(), tm.msec());
}

} // namespace cofferly::platform
