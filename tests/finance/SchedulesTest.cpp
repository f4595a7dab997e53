// Due dates of standing orders and the payment-schedule arithmetic.

#include "FinanceTables.h"

#include "finance/Schedules.h"
#include "runtime/dates/NumericDates.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::finance {
namespace {

using testing::addTable;
using testing::day;
using testing::flag;
using testing::num;
using testing::TestSession;

Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}

// One standing order with a window and the due dates expected of it. payments is the number of
// payments in one run and payincrem the interval code, where 1 steps by a month. A repeating order
// starts its run again every year.
struct DueCase {
    const char* name;
    Date first;
    int payments;
    int payincrem;
    bool repeating;
    bool suspended;
    Date from, to;
    std::vector<Date> expected;
};

class GetAutoMO : public ::testing::TestWithParam<DueCase> {};

// The order is the only record of storders, and wfSODD starts empty, so the listed dates come from
// this case alone. They are compared in the table's current order, so their sequence counts too.
TEST_P(GetAutoMO, ListsTheDueDatesInTheWindow) {
    const DueCase& c = GetParam();
    TestSession t;
    addTable(t.session, "storders",
             {{{"bankno", num(4)},
               {"firstdate", c.first},
               {"payments", num(c.payments)},
               {"payincrem", num(c.payincrem)},
               {"repeating", flag(c.repeating)},
               {"suspended", flag(c.suspended)}}});
    // getAutoMO gets only the session and the window, so the result table must already be open
    // under this name. The reference is kept to read what was added.
    auto& sodd = addTable(t.session, "wfSODD");

    getAutoMO(t.session, c.from, c.to);

    EXPECT_EQ(testing::column(sodd, [](auto& s) { return s.date("sodate"); }), c.expected);
}

// A repeating order of 3 payments from 15 March 2025 gives March, April and May in 2025 and again
// in 2026. Both window bounds count: an order begun in 2024 and a window from 15 April to 15 May
// 2025 give exactly those two days. A start on 31 January 2024 gives 29 February, 31 March and 30
// April, so each date is taken from the original day and not from the shortened one before it.
// Interval codes 7 and 8, zero payments, an empty first date and suspension give no dates.
INSTANTIATE_TEST_SUITE_P(
    Schedules, GetAutoMO,
    ::testing::Values(
        DueCase{"ThreePaymentsFrom15March",
                ymd(2025, 3, 15),
                3,
                1,
                false,
                false,
                ymd(2025, 1, 1),
                ymd(2025, 12, 31),
                {ymd(2025, 3, 15), ymd(2025, 4, 15), ymd(2025, 5, 15)}},
        DueCase{"RepeatingOverTwoYears",
                ymd(2025, 3, 15),
                3,
                1,
                true,
                false,
                ymd(2025, 1, 1),
                ymd(2026, 12, 31),
                {ymd(2025, 3, 15), ymd(2025, 4, 15), ymd(2025, 5, 15), ymd(2026, 3, 15),
                 ymd(2026, 4, 15), ymd(2026, 5, 15)}},
        DueCase{"Suspended",
                ymd(2025, 3, 15),
                3,
                1,
                true,
                true,
                ymd(2025, 1, 1),
                ymd(2025, 12, 31),
                {}},
        DueCase{"IntervalCode8",
                ymd(2025, 3, 15),
                3,
                8,
                false,
                false,
                ymd(2025, 1, 1),
                ymd(2025, 12, 31),
                {}},
        DueCase{"IntervalCode7",
                ymd(2025, 3, 15),
                3,
                7,
                false,
                false,
                ymd(2025, 1, 1),
                ymd(2025, 12, 31),
                {}},
        DueCase{"NoPayments",
                ymd(2025, 3, 15),
                0,
                1,
                true,
                false,
                ymd(2025, 1, 1),
                ymd(2025, 12, 31),
                {}},
        DueCase{"StartsAfterTheWindow",
                ymd(2026, 1, 1),
                3,
                1,
                true,
                false,
                ymd(2025, 1, 1),
                ymd(2025, 12, 31),
                {}},
        DueCase{"NoFirstDate", Date(), 3, 1, true, false, ymd(2025, 1, 1), ymd(2025, 12, 31), {}},
        DueCase{"WindowBoundsIncluded",
                ymd(2024, 3, 15),
                3,
                1,
                true,
                false,
                ymd(2025, 4, 15),
                ymd(2025, 5, 15),
                {ymd(2025, 4, 15), ymd(2025, 5, 15)}},
        DueCase{"AcrossTheYearEnd",
                ymd(2025, 11, 15),
                3,
                1,
                false,
                false,
                ymd(2025, 1, 1),
                ymd(2026, 12, 31),
                {ymd(2025, 11, 15), ymd(2025, 12, 15), ymd(2026, 1, 15)}},
        DueCase{"ThirtyFirstFallsOnMonthEnds",
                ymd(2024, 1, 31),
                4,
                1,
                false,
                false,
                ymd(2024, 1, 1),
                ymd(2024, 12, 31),
                {ymd(2024, 1, 31), ymd(2024, 2, 29), ymd(2024, 3, 31), ymd(2024, 4, 30)}},
        DueCase{"ThirtiethInACommonYear",
                ymd(2025, 1, 30),
                3,
                1,
                false,
                false,
                ymd(2025, 1, 1),
                ymd(2025, 12, 31),
                {ymd(2025, 1, 30), ymd(2025, 2, 28), ymd(2025, 3, 30)}}),
    [](const auto& param) { return std::string(param.param.name); });

// The first order pays once and the second twice, so three records are expected. Record 3 is the
// second order's second payment, one month after 10 February.
TEST(GetAutoMOTable, CopiesTheOrdersFieldsAndGoesThroughEveryOrder) {
    TestSession t;
    addTable(t.session, "storders",
             {{{"bankno", num(4)},
               {"firstdate", day(2025, 6, 1)},
               {"payments", num(1)},
               {"payincrem", num(1)}},
              {{"bankno", num(9)},
               {"TFRbankno", num(4)},
               {"firstdate", day(2025, 2, 10)},
               {"payments", num(2)},
               {"payincrem", num(1)}}});
    // A result table with only three fields instead of the dictionary's, two of which are also
    // fields of the order. Those two must be carried over from the order, while SODATE holds the
    // computed date.
    auto& sodd = t.session.tables.add(
        tablestore::createCursor("wfSODD",
                                 {{"BANKNO", tablestore::FieldType::Numeric, 6, 0},
                                  {"TFRBANKNO", tablestore::FieldType::Numeric, 6, 0},
                                  {"SODATE", tablestore::FieldType::Date, 8, 0}},
                                 {}, &t.session.tables.settings));

    getAutoMO(t.session, ymd(2025, 1, 1), ymd(2025, 12, 31));

    ASSERT_EQ(sodd.recCount(), 3u);
    sodd.go(1);
    EXPECT_EQ(sodd.number("bankno"), Decimal::fromInt(4));
    EXPECT_EQ(sodd.date("sodate"), ymd(2025, 6, 1));
    // The transfer account proves that the fields come from the order being processed: the first
    // order has none, the second has 4.
    sodd.go(3);
    EXPECT_EQ(sodd.number("bankno"), Decimal::fromInt(9));
    EXPECT_EQ(sodd.number("tfrbankno"), Decimal::fromInt(4));
    EXPECT_EQ(sodd.date("sodate"), ymd(2025, 3, 10));
    // The session's century setting must be on once getAutoMO has returned.
    EXPECT_TRUE(t.session.dates.century());
}

// Indexed from 0, so February is at index 1. The leap-year variants in the tests below change that
// element alone.
const MonthLengths kCommonYear = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// payts counts the first payment as number 1, so payment n falls (n - 1) * increm months after
// sdate. Payment 3 at an interval of 1 from 15 November 2025 is 15 January 2026, two months on.
struct EdateCase {
    const char* name;
    Date sdate;
    int payts;
    int increm;
    Date expected;
};

// The day is clamped for each target month separately: payment 2 from 31 January falls on 28
// February, but payment 3 is back on 31 March. A count of 0 gives the start date, just as 1 does.
TEST(PaymentSchedule, EdateStepsKeepTheDayClampedToTheMonth) {
    const EdateCase cases[] = {
        {"payment 2 from 31 January", ymd(2025, 1, 31), 2, 1, ymd(2025, 2, 28)},
        {"payment 3 from 31 January", ymd(2025, 1, 31), 3, 1, ymd(2025, 3, 31)},
        {"payment 1 is the start", ymd(2025, 1, 31), 1, 1, ymd(2025, 1, 31)},
        {"no payments is the start", ymd(2025, 1, 31), 0, 1, ymd(2025, 1, 31)},
        {"into the next year", ymd(2025, 11, 15), 3, 1, ymd(2026, 1, 15)},
        {"quarterly into the next year", ymd(2025, 11, 30), 2, 3, ymd(2026, 2, 28)},
        {"yearly", ymd(2025, 5, 5), 3, 12, ymd(2027, 5, 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(edate2(c.sdate, c.payts, c.increm, kCommonYear), c.expected) << c.name;
        // edate takes no interval and steps by single months, so the quarterly and yearly cases
        // apply to edate2 only.
        if (c.increm == 1) {
            EXPECT_EQ(edate(c.sdate, c.payts, kCommonYear), c.expected) << c.name;
        }
    }
    // The caller's month lengths decide February, up to the month's real end.
    MonthLengths leap = kCommonYear;
    // The day is limited by both the given table and the real month. For February 2024 a table
    // with 29 gives the 29th and one with 28 gives the 28th; for February 2025 the table with 29
    // still gives the 28th. The last line shows the same limit after a three-month step across the
    // year end.
    leap[1] = 29;
    EXPECT_EQ(edate(ymd(2024, 1, 31), 2, leap), ymd(2024, 2, 29));
    EXPECT_EQ(edate(ymd(2024, 1, 31), 2, kCommonYear), ymd(2024, 2, 28));
    EXPECT_EQ(edate(ymd(2025, 1, 31), 2, leap), ymd(2025, 2, 28));
    EXPECT_EQ(edate2(ymd(2024, 11, 29), 2, 3, leap), ymd(2025, 2, 28));
}

// Holds the module's own edate to the runtime's function of the same name, so a change to one of
// them alone shows up here. The starts are late days of the month, where clamping matters, and
// counts up to 14 carry each of them past a year end.
TEST(PaymentSchedule, EdateAnswersAsTheRuntimesEdate) {
    MonthLengths leap = kCommonYear;
    leap[1] = 29;
    // The table with 29 days is used with starts in common years as well, so both functions must
    // treat a February length that does not fit the year alike.
    for (const MonthLengths& dim : {kCommonYear, leap}) {
        for (const Date start : {ymd(2024, 1, 31), ymd(2025, 1, 29), ymd(2023, 12, 30)}) {
            for (int payts = 0; payts <= 14; ++payts)
                EXPECT_EQ(edate(start, payts, dim), runtime::edate(start, payts, dim))
                    << start.year() << "-" << start.month() << "-" << start.day() << " payment "
                    << payts << " February " << dim[1];
        }
    }
}

// Payments fall on 15 January, February and March. A change on 1 March gives 100 + 100 + 120 = 320
// from both functions. If the change is on the first payment or the date is empty, etotal counts 3
// * 120 = 360, but etotal2 keeps the first payment at the old amount: 100 + 120 + 120 = 340. In
// the hundredths check five payments of 0.10 precede 1 June and five of 0.20 follow from that day
// on, which makes 1.50.
TEST(PaymentSchedule, TotalsCountTheNewAmountFromTheChangeDate) {
    const Money hundred = Decimal::fromInt(100);
    const Money hundredTwenty = Decimal::fromInt(120);
    struct Case {
        const char* name;
        Date chgdate;
        int etotalSum, etotal2Sum;
    } cases[] = {
        {"change on 1 March", ymd(2025, 3, 1), 320, 320},
        {"change on the first payment", ymd(2025, 1, 15), 360, 340},
        {"no change date", Date(), 360, 340},
        {"change after the last payment", ymd(2025, 4, 1), 300, 300},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(etotal(ymd(2025, 1, 15), 3, hundred, hundredTwenty, c.chgdate, kCommonYear),
                  Decimal::fromInt(c.etotalSum))
            << c.name;
        // The extra argument 1 is the interval in months. It gives etotal2 the same payment dates
        // as etotal, so the two sums differ only in how the first payment is treated.
        EXPECT_EQ(etotal2(ymd(2025, 1, 15), 3, hundred, hundredTwenty, c.chgdate, 1, kCommonYear),
                  Decimal::fromInt(c.etotal2Sum))
            << c.name;
    }
    // Exact hundredths over many payments.
    EXPECT_EQ(etotal(ymd(2025, 1, 1), 10, *Decimal::parse("0.10"), *Decimal::parse("0.20"),
                     ymd(2025, 6, 1), kCommonYear),
              *Decimal::parse("1.50"));
    // Without payments the sum is zero, even though the empty change date would otherwise select
    // the new amount.
    EXPECT_EQ(etotal(ymd(2025, 1, 1), 0, hundred, hundred, Date(), kCommonYear), Decimal());
}

} // namespace
} // namespace cofferly::finance
