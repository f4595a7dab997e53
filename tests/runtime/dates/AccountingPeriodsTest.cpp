// The accounting-period table built from monthend, and the look-ups on it.

#include "runtime/dates/AccountingPeriods.h"
#include "foundation/TableDictionary.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

namespace cofferly::runtime {
namespace {

// The names of monthend's twelve date fields, found by month number less one.
constexpr const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                     "jul", "aug", "sep", "oct", "nov", "dec"};

class Periods : public ::testing::Test {
protected:
    // The years go in as 2014, 2012, 2013 on purpose: the periods must come out by year, not in
    // the order of the records.
    Periods() {
        // 2012 anchors; 2013 ends its months on the calendar's last days;
        // 2014 ends them on the 25th except December.
        auto me = TableDictionary::standard().createTable(t.dataFolder(), "monthend");
        addYear(*me, 2014, [](int m) {
            return m == 12 ? Date::fromYmd(2014, 12, 31) : Date::fromYmd(2014, m, 25);
        });
        addYear(*me, 2012,
                [](int m) { return Date::fromYmd(2012, m, Date::daysInMonth(2012, m)); });
        addYear(*me, 2013,
                [](int m) { return Date::fromYmd(2013, m, Date::daysInMonth(2013, m)); });
        ctx.venuspath = t.dataFolder();
        ctx.firstaccyr = 2012;
        ctx.currccyy = 2013;
        ctx.advyears = 10;
        // valperd takes the century from this clock, so the tests that do not set it again read 13
        // as 2013.
        t.clock.set(Date::fromYmd(2013, 6, 15));
    }
    // Appends one monthend record: the year and, for months 1 to 12, the date endOf gives as the
    // month's last day.
    template <typename F> static void addYear(tablestore::Table& me, int year, F endOf) {
        std::vector<std::pair<std::string, tablestore::FieldValue>> v{
            {"acc_ccyy", Decimal::fromInt(year)}};
        for (int m = 1; m <= 12; ++m)
            v.emplace_back(kMonths[m - 1], endOf(m));
        me.appendFrom(v);
    }

    testing::TestSession t;
    PeriodContext ctx;
};

TEST_F(Periods, MkaccperdsStartsAfterTheAnchorYear) {
    mkaccperds(t.session, ctx);
    // Building the periods must not leave its source table open in the session.
    EXPECT_FALSE(t.session.tables.isOpen("monthend"));
    tablestore::Table& p = t.session.tables.table("accperds");
    // Two years of twelve periods. The anchor year 2012 gets none; it only supplies the end of
    // December from which January 2013 starts.
    ASSERT_EQ(p.recCount(), 24u);

    struct Row {
        std::uint32_t recno;
        int year, month;
        const char* desc;
        Date start, end;
    };
    // A period starts the day after the one before it ends. January 2014 follows 31 December 2013
    // and ends on the 25th, so February runs from 26 January to 25 February, and December from 26
    // November to the 31st.
    const Row rows[] = {
        {1, 2013, 1, "Jan", Date::fromYmd(2013, 1, 1), Date::fromYmd(2013, 1, 31)},
        {2, 2013, 2, "Feb", Date::fromYmd(2013, 2, 1), Date::fromYmd(2013, 2, 28)},
        {12, 2013, 12, "Dec", Date::fromYmd(2013, 12, 1), Date::fromYmd(2013, 12, 31)},
        {13, 2014, 1, "Jan", Date::fromYmd(2014, 1, 1), Date::fromYmd(2014, 1, 25)},
        {14, 2014, 2, "Feb", Date::fromYmd(2014, 1, 26), Date::fromYmd(2014, 2, 25)},
        {24, 2014, 12, "Dec", Date::fromYmd(2014, 11, 26), Date::fromYmd(2014, 12, 31)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.recno);
        p.go(r.recno);
        EXPECT_EQ(p.number("acc_ccyy"), Decimal::fromInt(r.year));
        EXPECT_EQ(p.number("accmonth"), Decimal::fromInt(r.month));
        EXPECT_EQ(p.trimmed("perddesc"), r.desc);
        EXPECT_EQ(p.date("startdate"), r.start);
        EXPECT_EQ(p.date("enddate"), r.end);
    }
}

TEST_F(Periods, ChkifmedtNamesThePeriodThatStartsOrEnds) {
    mkaccperds(t.session, ctx);
    EXPECT_EQ(chkifmedt(t.session, Date::fromYmd(2013, 2, 1), "FROM"), "Feb - 13");
    EXPECT_EQ(chkifmedt(t.session, Date::fromYmd(2014, 1, 26), "FROM"), "Feb - 14");
    EXPECT_EQ(chkifmedt(t.session, Date::fromYmd(2014, 2, 25), "TO"), "Feb - 14");
    // Lying inside a period is not enough: FROM needs its exact first day and TO its exact last
    // day, so 1 February, a first day, gives nothing for TO.
    EXPECT_EQ(chkifmedt(t.session, Date::fromYmd(2013, 2, 15), "FROM"), "");
    EXPECT_EQ(chkifmedt(t.session, Date::fromYmd(2013, 2, 1), "TO"), "");
    EXPECT_EQ(chkifmedt(t.session, Date::fromYmd(2012, 12, 1), "FROM"), ""); // the anchor year
}

TEST_F(Periods, ValperdSetsTheCallersEnd) {
    mkaccperds(t.session, ctx);
    ctx.callfield = "FROM";
    // The number is the month followed by two digits of the year: 1213 is December 2013, and 214
    // below is February 2014.
    EXPECT_TRUE(valperd(t.session, Decimal::fromInt(1213), ctx));
    EXPECT_EQ(ctx.fromperd, "Dec - 13");
    EXPECT_EQ(ctx.fromdate, Date::fromYmd(2013, 12, 1));
    EXPECT_TRUE(ctx.toperd.empty());

    ctx.callfield = "TO";
    EXPECT_TRUE(valperd(t.session, Decimal::fromInt(214), ctx));
    EXPECT_EQ(ctx.toperd, "Feb - 14");
    EXPECT_EQ(ctx.todate, Date::fromYmd(2014, 2, 25));
    // The second call filled only the end named by callfield and left the first as it was.
    EXPECT_EQ(ctx.fromperd, "Dec - 13");
}

TEST_F(Periods, ValperdRejects) {
    mkaccperds(t.session, ctx);
    ctx.callfield = "FROM";
    // In turn: month 13, too many digits, a year without periods, no month before the year 13, and
    // December 2015, which is past the last period.
    for (std::int64_t given : {1313, 121213, 1212 /* anchor year */, 13 /* month 0 */, 1215})
        EXPECT_FALSE(valperd(t.session, Decimal::fromInt(given), ctx)) << given;
    EXPECT_TRUE(ctx.fromperd.empty());
}

TEST_F(Periods, ValperdCenturyFollowsToday) {
    mkaccperds(t.session, ctx);
    // Only the returned answer matters here, so callfield is left unset. The same 113 is January
    // 2013, which has a period, while the clock says 2060, but January 2113, which has none, once
    // it says 2064.
    t.clock.set(Date::fromYmd(2060, 1, 1)); // 13 -> 2013 (window 2010..2109)
    EXPECT_TRUE(valperd(t.session, Decimal::fromInt(113), ctx));
    t.clock.set(Date::fromYmd(2064, 1, 1)); // 13 -> 2113 (window 2014..2113)
    EXPECT_FALSE(valperd(t.session, Decimal::fromInt(113), ctx));
    t.clock.set(Date::fromYmd(1970, 1, 1)); // 14 -> 2014 (window 1921..2020)
    EXPECT_TRUE(valperd(t.session, Decimal::fromInt(114), ctx));
}

} // namespace
} // namespace cofferly::runtime
