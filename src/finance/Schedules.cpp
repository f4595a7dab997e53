#include "Schedules.h"

#include "runtime/forms/TableUse.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

// Month arithmetic on a (year, month) pair; month 1..12, any step.
std::pair<int, int> monthsAfter(int year, int month, std::int64_t step) {
    const std::int64_t index = static_cast<std::int64_t>(year) * 12 + (month - 1) + step;
    std::int64_t y = index / 12;
    std::int64_t m = index % 12;
    if (m < 0) {
        m += 12;
        --y;
    }
    return {static_cast<int>(y), static_cast<int>(m) + 1};
}

// The day of `sdate` in the month `monthsOn` months later, no later than the
// month's length in `dim` nor than its real end (a `dim` of 29 for the
// February of a common year stops at the 28th), as the runtime's edate does.
Date scheduleDate(Date sdate, std::int64_t monthsOn, const MonthLengths& dim) {
    const auto [y, m] = monthsAfter(sdate.year(), sdate.month(), monthsOn);
    const int length = std::min(dim[static_cast<std::size_t>(m - 1)], Date::daysInMonth(y, m));
    return Date::fromYmd(y, m, std::min(sdate.day(), length));
}

bool isUnscheduled(const Decimal& code) {
    return std::any_of(std::begin(kUnscheduledIntervals), std::end(kUnscheduledIntervals),
                       [&](int c) { return code == Decimal::fromInt(c); });
}

// Copies the current standing order into a new row of `sodd`.
void addDueRow(Table& sodd, const Table& orders, Date due) {
    std::vector<std::pair<std::string, FieldValue>> row;
    for (const auto& f : sodd.fields()) {
        if (text::upperAscii(f.name) == "SODATE")
            row.emplace_back(f.name, FieldValue(due));
        else if (orders.hasField(f.name))
            row.emplace_back(f.name, orders.value(f.name));
    }
    sodd.appendFrom(row);
}

} // namespace

Date dueDateAfter(Date first, int monthsOn) {
    if (first.isEmpty())
        return Date();
    const auto [y, m] = monthsAfter(first.year(), first.month(), monthsOn);
    return Date::fromYmd(y, m, std::min(first.day(), Date::daysInMonth(y, m)));
}

void getAutoMO(Session& session, Date pafromdate, Date patodate) {
    // Years in dates show with four digits from here on.
    session.dates.setCentury(true);

    Table& orders = session.tables.table("storders");
    Table& sodd = session.tables.table("wfSODD");
    for (orders.goTop(); !orders.eof(); orders.skip()) {
        if (orders.logical("suspended") || isUnscheduled(orders.number("payincrem")))
            continue;
        const std::int64_t payments = orders.number("payments").toInt();
        const Date first = orders.date("firstdate");
        // An order without a first date has no schedule to step through.
        if (payments <= 0 || first.isEmpty() || first > patodate)
            continue;
        const bool repeating = orders.logical("repeating");
        for (int cycle = 0;; ++cycle) {
            bool past = false;
            for (std::int64_t k = 0; k < payments; ++k) {
                const Date due = dueDateAfter(first, static_cast<int>(cycle * 12 + k));
                if (due.isEmpty() || due > patodate) {
                    past = true;
                    break;
                }
                if (due >= pafromdate)
                    addDueRow(sodd, orders, due);
            }
            if (past || !repeating)
                break;
        }
    }
}

Date edate2(Date sdate, int payts, int increm, const MonthLengths& dim) {
    if (payts <= 1 || sdate.isEmpty())
        return sdate;
    return scheduleDate(sdate, static_cast<std::int64_t>(payts - 1) * increm, dim);
}

Date edate(Date sdate, int payts, const MonthLengths& dim) {
    return edate2(sdate, payts, 1, dim);
}

namespace {

Money scheduleTotal(Date sdate, int payts, const Money& amnt, const Money& newamnt, Date chgdate,
                    int step, bool firstAlwaysOld, const MonthLengths& dim) {
    Money sum;
    for (int i = 0; i < payts; ++i) {
        const Date due =
            i == 0 ? sdate : scheduleDate(sdate, static_cast<std::int64_t>(i) * step, dim);
        const bool changed = !(firstAlwaysOld && i == 0) && due >= chgdate;
        sum += changed ? newamnt : amnt;
    }
    return sum;
}

} // namespace

Money etotal(Date sdate, int payts, const Money& amnt, const Money& newamnt, Date chgdate,
             const MonthLengths& dim) {
    return scheduleTotal(sdate, payts, amnt, newamnt, chgdate, 1, false, dim);
}

Money etotal2(Date sdate, int payts, const Money& amnt, const Money& newamnt, Date chgdate,
              int freq, const MonthLengths& dim) {
    return scheduleTotal(sdate, payts, amnt, newamnt, chgdate, freq, true, dim);
}

} // namespace cofferly::finance
