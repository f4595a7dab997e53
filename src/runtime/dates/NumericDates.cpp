/*
 * Turns numbers whose digits read DDMMYY into dates and back, and steps monthly payment dates.
 * numtodt lays the number out in six characters, cuts out three two-digit fields and lets
 * windowYear choose the century; valnumtodt runs the same conversion only to test it. No state is
 * kept: the caller passes the current year and the window's reach.
 */
#include "runtime/dates/NumericDates.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"

#include <algorithm>
#include <cstdio>

namespace cofferly::runtime {
namespace {

// The number right-aligned in six characters, as STR(n,6) writes it after
// rounding; six asterisks when it does not fit.
std::string six(const Decimal& n) {
    return n.toFixed(6, 0);
}

// VAL() of a two-character field: leading blanks are skipped, anything that
// is not a digit ends the number.
int val2(const std::string& s, std::size_t at) {
    int v = 0;
    bool sign = false;
    std::size_t i = at;
    while (i < at + 2 && s[i] == ' ')
        ++i;
    if (i < at + 2 && s[i] == '-') {
        sign = true;
        ++i;
    }
    for (; i < at + 2 && s[i] >= '0' && s[i] <= '9'; ++i)
        v = v * 10 + (s[i] - '0');
    return sign ? -v : v;
}

} // namespace

// With 2013 and 10, yy 24 gives k = 89, below 90, so 1924; yy 23 gives k = 90 and stays 2023.
int windowYear(int yy, int currccyy, int advyears) {
    const int c = currccyy % 100;
    const int century = currccyy - c;
    const int k = c + 100 - yy;
    if (k > 200 - advyears)
        return century + 100 + yy;
    if (k < 100 - advyears)
        return century - 100 + yy;
    return century + yy;
}

Date numtodt(const Decimal& asgiven, int currccyy, int advyears) {
    const std::string s = six(asgiven);
    if (s.find('*') != std::string::npos)
        return Date();
    // 10125 becomes " 10125", so the fields are " 1", "01" and "25".
    const int day = val2(s, 0);
    const int month = val2(s, 2);
    const int yy = val2(s, 4);
    if (yy < 0)
        return Date();
    return Date::fromYmd(windowYear(yy, currccyy, advyears), month, day);
}

bool valnumtodt(Session& session, const Decimal& asgiven, int currccyy, int advyears) {
    if (numtodt(asgiven, currccyy, advyears).isEmpty()) {
        session.dialogs().noticeNoWait("Invalid date. ");
        return false;
    }
    return true;
}

std::int64_t dttonum(Date d) {
    if (d.isEmpty())
        return 0;
    // The century is dropped: 1920 and 2020 both end in 20.
    return std::int64_t(d.day()) * 10000 + d.month() * 100 + d.year() % 100;
}

std::string wrkrge(int advyrs, int currccyy) {
    int low, high;
    // Either branch spans 100 years: 1995 and 10 give 1905 to 2004.
    if (currccyy >= 2000) {
        low = currccyy - (99 - advyrs);
        high = currccyy + advyrs;
    } else {
        low = currccyy - (100 - advyrs);
        high = currccyy + (advyrs - 1);
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%4d to %4d", low, high);
    return buf;
}

Date edate(Date sdate, int payts, const MonthLengths& dim) {
    if (sdate.isEmpty() || payts <= 1)
        return sdate;
    const int day = sdate.day();
    int y = sdate.year();
    int m = sdate.month();
    for (int i = 1; i < payts; ++i) {
        if (++m > 12) {
            m = 1;
            ++y;
        }
    }
    // The day comes from sdate, not the previous payment: 31 January 2023 gives 28 February, then
    // 31 March again.
    const int length = std::min(dim[std::size_t(m - 1)], Date::daysInMonth(y, m));
    return Date::fromYmd(y, m, std::min(day, length));
}

} // namespace cofferly::runtime
