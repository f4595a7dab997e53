#pragma once
// Standing-order schedules and payment-schedule arithmetic.
//
// A schedule keeps the day of the month of its first date. Where that day
// does not exist in a later month (the 29th to the 31st), the due date is
// that month's last day, so every step of a schedule yields exactly one date.

#include "runtime/Session.h"
#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <array>

namespace cofferly::finance {

// Payment interval codes that the due-date schedule leaves out.
inline constexpr int kUnscheduledIntervals[] = {7, 8, 9};

// Adds to the caller's work table `wfSODD` one row per due date of each
// standing order of `storders` (read from its first record in its current
// order) that falls from `pafromdate` to `patodate`, both included. Fields of
// `wfSODD` named like fields of `storders` receive the order's values; the
// field `sodate` receives the due date. Years in dates show with four digits
// from now on.
void getAutoMO(Session& session, Date pafromdate, Date patodate);

// The due date `monthsOn` calendar months after `first`, on the day of the
// month of `first` or the month's last day where that day does not exist.
Date dueDateAfter(Date first, int monthsOn);

// The caller's month lengths, January first; February is 28 or 29 as the
// caller decides.
using MonthLengths = std::array<int, 12>;

// Date of payment `payts` of a schedule that starts on `sdate` and steps by
// `increm` months (at most 12), the day of `sdate` clamped to the month's
// length in `dim`. With `payts` 1 or less the result is `sdate`. A length in
// `dim` beyond the month's real end (29 for the February of a common year)
// stops at the real end, so that `edate` answers as the runtime's does.
Date edate2(Date sdate, int payts, int increm, const MonthLengths& dim);
// The same with monthly steps.
Date edate(Date sdate, int payts, const MonthLengths& dim);

// Sum of `payts` monthly payments from `sdate`: each payment dated on or
// after `chgdate` counts `newamnt`, each one before it `amnt`. An empty
// `chgdate` lies before every date.
Money etotal(Date sdate, int payts, const Money& amnt, const Money& newamnt, Date chgdate,
             const MonthLengths& dim);
// The same with steps of `freq` months, except that the first payment always
// counts `amnt`.
Money etotal2(Date sdate, int payts, const Money& amnt, const Money& newamnt, Date chgdate,
              int freq, const MonthLengths& dim);

} // namespace cofferly::finance
