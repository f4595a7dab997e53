/*
 * Builds the rows of a new data folder in memory, either the bare starting set or a demonstration
 * household, and writes them out table by table. The demonstration is a simulation: DemoBuilder
 * plays each day from the first of the month two years back up to today, then enters the coming
 * days, and last turns its list of transactions into rows. Running balances, the transaction list
 * and one random stream are shared by those steps, so their order matters. Amounts are whole
 * hundredths throughout, and account numbers double as positions in the account plan.
 */
#include "DataFolder.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>

namespace cofferly::setup {

namespace {

// splitmix64: small, fast and the same on every platform and compiler, so
// a given `today` always yields the same database.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : m_state(seed) {}
    // Steps the state by a fixed odd amount and returns a scrambled copy of it; the unsigned
    // arithmetic wraps by definition. One stream serves the whole simulation, so an added, removed
    // or moved draw shifts all the draws after it.
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // lo..hi, both included.
    std::int64_t range(std::int64_t lo, std::int64_t hi) {
        // Needs lo <= hi. For range(0, 4) the span is 5, and the remainder, 0 to 4, is added to
        // lo.
        return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
    }
    bool chance(int percent) { return range(1, 100) <= percent; }

private:
    std::uint64_t m_state;
};

// Categories: number, code, description, parent number.
struct CategoryPlan {
    int catno;
    const char* catcd;
    const char* catde;
    int dadno;
};
// These numbers are written as catno and used as parent numbers, and they run on from 1, so
// inserting an entry in the middle renumbers the ones after it.
enum Cat {
    kHousehold = 1,
    kGroceries,
    kUtilities,
    kRent,
    kCouncilTax,
    kPhone,
    kInsurance,
    kHouseholdGoods,
    kIncome,
    kSalary,
    kInterest,
    kDividends,
    kOtherIncome,
    kTransport,
    kFuel,
    kRail,
    kLeisure,
    kEatingOut,
    kHolidays,
    kSubscriptions,
    kSport,
    kTransfer,
    kBrokenXfr,
    kUncoded
};
const CategoryPlan kCategories[] = {
    {kHousehold, "HOUSEHOLD", "Home and household", 0},
    {kGroceries, "GROCERIES", "Food and groceries", kHousehold},
    {kUtilities, "UTILITIES", "Gas, electricity and water", kHousehold},
    {kRent, "RENT", "Rent", kHousehold},
    {kCouncilTax, "COUNCIL TAX", "Council tax", kHousehold},
    {kPhone, "PHONE AND INTERNET", "Telephone and broadband", kHousehold},
    {kInsurance, "INSURANCE", "Home and car insurance", kHousehold},
    {kHouseholdGoods, "HOUSEHOLD GOODS", "Cleaning, repairs and small items", kHousehold},
    {kIncome, "INCOME", "Income", 0},
    {kSalary, "SALARY", "Salary", kIncome},
    {kInterest, "INTEREST", "Interest received", kIncome},
    {kDividends, "DIVIDENDS", "Dividends", kIncome},
    {kOtherIncome, "OTHER INCOME", "Gifts, refunds and other income", kIncome},
    {kTransport, "TRANSPORT", "Transport", 0},
    {kFuel, "FUEL", "Fuel", kTransport},
    {kRail, "RAIL FARES", "Rail and bus fares", kTransport},
    {kLeisure, "LEISURE", "Leisure", 0},
    {kEatingOut, "EATING OUT", "Restaurants and cafes", kLeisure},
    {kHolidays, "HOLIDAYS", "Holidays and travel", kLeisure},
    {kSubscriptions, "SUBSCRIPTIONS", "Subscriptions and licences", kLeisure},
    {kSport, "SPORT", "Sport and fitness", kLeisure},
    {kTransfer, "TRANSFER", "Transfers between accounts", 0},
    {kBrokenXfr, "BROKEN XFR", "Transfers with a missing other half", 0},
    {kUncoded, "UNCODED", "Not yet given a category", 0},
};

struct AccountPlan {
    int bankno;
    const char* desc;
    const char* accountno;
    const char* sortcode;
    const char* acctype;
    const char* moneycode;
    std::int64_t overdraft; // hundredths
    std::int64_t opening;   // hundredths: opening balance of the first statement
    int payday;
    int days2clear;
    bool active;
    bool mainbank;
    int usercd;
    // Number of the statement for month 0. Month m has firstStatno + m, so the main account's 87
    // becomes 111 in month 24.
    int firstStatno;
    const char* address1;
    const char* address2;
    const char* address3;
    const char* postcode;
    const char* phone;
};
// The rows of kAccounts must stand in this order, because plan() finds a row by its number alone.
// The assertion ties the bills account, which future() overdraws, to kShortfallBankno.
enum Bank { kMain = 1, kSaver, kCard, kEuro, kDollar, kCash, kBills, kOldSaver };
static_assert(kBills == kShortfallBankno);
const AccountPlan kAccounts[] = {
    {kMain, "Main Current Account", "31926819", "401276", "CURR", "GBP", 50000, 185000, 25, 3, true,
     true, 1, 87, "Ashbury Bank", "12 Market Place", "Ashbury", "AB1 2CD", "01632 960123"},
    {kSaver, "Rainy Day Saver", "55102938", "401276", "SAVINGS", "GBP", 0, 250000, 1, 3, true,
     false, 1, 24, "Ashbury Bank", "12 Market Place", "Ashbury", "AB1 2CD", "01632 960123"},
    {kCard, "Visa Credit Card", "4929000012345678", "", "CREDIT", "GBP", 300000, 0, 5, 0, true,
     false, 1, 36, "Card Services", "PO Box 118", "Northfield", "NF9 8ZZ", "01632 960456"},
    {kEuro, "Euro Holiday Account", "DE89370400440532", "", "CURR", "EUR", 0, 80000, 1, 2, true,
     false, 2, 12, "Rheinufer Bank", "Uferstrasse 4", "Koblenz", "56068", "0261 555 0100"},
    {kDollar, "US Dollar Account", "US7788990011", "", "CURR", "USD", 0, 150000, 1, 2, true, false,
     1, 7, "Lakeside Savings", "200 Shore Road", "Duluth MN", "55802", "218 555 0142"},
    {kCash, "Cash Wallet", "", "", "CASH", "GBP", 0, 4000, 1, 0, true, false, 1, 1, "", "", "", "",
     ""},
    {kBills, "Household Bills", "31926827", "401276", "CURR", "GBP", 25000, 30000, 26, 3, true,
     false, 1, 55, "Ashbury Bank", "12 Market Place", "Ashbury", "AB1 2CD", "01632 960123"},
    {kOldSaver, "Old Building Society", "77001234", "309950", "SAVINGS", "GBP", 0, 125000, 1, 3,
     false, false, 1, 140, "Mill Lane Building Society", "3 Mill Lane", "Ashbury", "AB2 7EF",
     "01632 960789"},
};
// The old savings account is emptied into the saver at the end of this
// month (counted from the first month) and has one more, empty statement.
constexpr int kOldSaverLastMonth = 9;

// Account numbers start at 1 and the array at 0. The number is not range-checked, so the 0 that
// means "not a transfer" in an order must not be passed.
const AccountPlan& plan(int bankno) {
    return kAccounts[bankno - 1];
}

// Standing orders and direct debits: paying account, receiving account (0:
// not a transfer), day of the month, amount (0: varies), reference,
// category. The last one is suspended after its first six payments.
struct OrderPlan {
    int bankno;
    int tfrBankno;
    // No day is above 28, so each order falls due in every month, February included.
    int day;
    std::int64_t amount;
    const char* cheqno;
    int catno;
    bool suspended;
};
const OrderPlan kOrders[] = {
    {kMain, 0, 1, 95000, "SO", kRent, false},
    {kMain, 0, 18, 0, "DD", kUtilities, false},
    {kMain, kSaver, 28, 20000, "SO", kTransfer, false},
    {kMain, kBills, 26, 30000, "SO", kTransfer, false},
    {kBills, 0, 1, 14800, "DD", kCouncilTax, false},
    {kBills, 0, 8, 3200, "DD", kPhone, false},
    {kBills, 0, 12, 4100, "DD", kInsurance, false},
    {kBills, 0, 15, 3800, "DD", kUtilities, false},
    {kBills, 0, 20, 1400, "DD", kSubscriptions, false},
    {kDollar, 0, 9, 1299, "DD", kSubscriptions, false},
    {kMain, 0, 3, 3500, "SO", kSport, true},
};
constexpr int kSuspendedAfterMonths = 6;
constexpr int kMonthlyIncrement = 3; // payment interval code: monthly
constexpr int kYears = 2;

// One entry on one account. The direction lives in xtype and not in the sign of amount, and effdt
// is cheqdt plus the days to clear. More than one category makes a split.
struct Txn {
    int bankno;
    Date cheqdt;
    Date effdt;
    std::int64_t amount; // hundredths, positive
    char xtype;          // 'C' or 'D'
    std::string cheqno;
    std::vector<int> cats;
};

class DemoBuilder {
public:
    // For 17 March 2025 the start is 1 March 2023, which makes today month 24. The date also goes
    // into the seed, so another day gives another set of draws. Balances begin at the opening
    // figures of the first statement.
    explicit DemoBuilder(const Date& today)
        : m_today(today),
          m_start(Date::fromYmd(today.year(), today.month(), 1).addMonths(-12 * kYears)),
          m_rng(0xC0FFE11ULL ^ static_cast<std::uint64_t>(today.julian())) {
        for (const AccountPlan& a : kAccounts)
            m_balance[a.bankno] = a.opening;
    }

    DataFolderContents build();

private:
    // Months since the start, from 0: with a start in March 2023, January 2024 is 12 + 1 - 3 = 10.
    int monthIndex(const Date& d) const {
        return (d.year() - m_start.year()) * 12 + d.month() - m_start.month();
    }
    bool oldSaverOpen(const Date& d) const { return monthIndex(d) <= kOldSaverLastMonth; }

    // The one place that adds a transaction, and it moves the balance with it. The balance changes
    // at once even when clearDays puts the effective date later, so spend() may count a cheque
    // that has not cleared.
    void post(int bankno, const Date& d, std::int64_t amount, char xtype, std::string cheqno,
              std::vector<int> cats, int clearDays = 0) {
        m_txns.push_back(
            {bankno, d, d.addDays(clearDays), amount, xtype, std::move(cheqno), std::move(cats)});
        m_balance[bankno] += xtype == 'C' ? amount : -amount;
    }
    // Makes two separate transactions, one on each account. The amounts are passed by value, so a
    // caller may hand in the very balance that the first posting is about to change. The two
    // amounts differ only where the accounts hold different currencies.
    void transfer(int from, int to, const Date& d, std::int64_t amount, std::int64_t received) {
        post(from, d, amount, 'D', "TFR", {kTransfer});
        post(to, d, received, 'C', "TFR", {kTransfer});
    }
    // Spending that a careful owner leaves out when the money is not there.
    void spend(int bankno, const Date& d, std::int64_t amount, const char* ref,
               std::vector<int> cats, std::int64_t keep = 0) {
        // The floor is keep less half the overdraft. On the main account, with a limit of 50000, a
        // balance of 1000 allows a payment of 26000 but not 26001. On the euro account keep is
        // 10000 and there is no overdraft, so at least 100.00 stays. The caller has drawn the
        // amount already, so a refused payment uses up its random number too.
        if (m_balance[bankno] - amount >= keep - plan(bankno).overdraft / 2)
            post(bankno, d, amount, 'D', ref, std::move(cats));
    }
    void orderPayment(const OrderPlan& o, const Date& d);
    void day(const Date& d);
    void future();

    DataFolderContents records() const;

    Date m_today;
    Date m_start;
    DemoRandom m_rng;
    std::map<int, std::int64_t> m_balance;
    std::vector<Txn> m_txns;
    Date m_carInsuranceDate;
};

void DemoBuilder::orderPayment(const OrderPlan& o, const Date& d) {
    // An amount of 0 marks a bill that varies, here between 95.00 and 145.00. A transfer takes its
    // reference and category from transfer(), so the order's own are not used then.
    const std::int64_t amount = o.amount ? o.amount : m_rng.range(9500, 14500);
    if (o.tfrBankno)
        transfer(o.bankno, o.tfrBankno, d, amount, amount);
    else
        post(o.bankno, d, amount, 'D', o.cheqno, {o.catno});
}

void DemoBuilder::day(const Date& d) {
    const int dom = d.day();
    const int month = monthIndex(d);
    const bool lastOfMonth = d.addDays(1).month() != d.month();

    // Orders go first, so the month-end interest below already counts a payment made the same day,
    // as when the 28th ends February.
    for (const OrderPlan& o : kOrders)
        if (o.day == dom && (!o.suspended || month < kSuspendedAfterMonths))
            orderPayment(o, d);

    // Salary and card bill are posted whatever the main account holds. The card's balance is
    // negative when money is owed, so -12345 leads to a transfer of 12345 that brings it back to
    // zero.
    if (dom == plan(kMain).payday)
        post(kMain, d, 315000, 'C', "BGC", {kSalary});
    // Card bill paid in full on the fifth.
    if (dom == plan(kCard).payday && m_balance[kCard] < 0)
        transfer(kMain, kCard, d, -m_balance[kCard], -m_balance[kCard]);
    // Weekly shop on Saturdays, sometimes split with household goods.
    if (d.dayOfWeek() == 7) {
        std::vector<int> cats = {kGroceries};
        if (m_rng.chance(30))
            cats.push_back(kHouseholdGoods);
        post(kMain, d, m_rng.range(4500, 11000), 'D', "CARD", cats);
    }
    // Cash from the machine on Wednesdays.
    if (d.dayOfWeek() == 4)
        transfer(kMain, kCash, d, 3000, 3000);
    if (m_rng.chance(15))
        spend(kMain, d, m_rng.range(1200, 4800), "CARD", {kEatingOut});
    if (m_rng.chance(10))
        spend(kMain, d, m_rng.range(3500, 7000), "CARD", {kFuel});
    // A cheque paid in twice a year; it takes the account's days to clear.
    if ((d.month() == 4 || d.month() == 11) && dom == 14)
        post(kMain, d, m_rng.range(12000, 30000), 'C', "CHQ" + std::to_string(100200 + month),
             {kOtherIncome}, plan(kMain).days2clear);
    // Euros bought every quarter: 340 pounds give 400 euros.
    if (d.month() % 3 == 0 && dom == 10)
        transfer(kMain, kEuro, d, 34000, 40000);

    if (m_rng.chance(35)) {
        // The draw from 0 to 4 below must match the five entries here.
        static const int kCardCats[] = {kGroceries, kEatingOut, kHolidays, kSubscriptions, kRail};
        post(kCard, d, m_rng.range(800, 9000), 'D', "CARD", {kCardCats[m_rng.range(0, 4)]});
    }
    if (m_rng.chance(8))
        spend(kEuro, d, m_rng.range(1500, 8500), "CARD",
              {m_rng.chance(50) ? kHolidays : kEatingOut}, 10000);
    if (d.month() % 3 == 1 && dom == 20)
        post(kDollar, d, m_rng.range(4500, 9500), 'C', "DIV", {kDividends});
    if (m_rng.chance(55))
        spend(kCash, d, m_rng.range(300, 1800), "CASH",
              {m_rng.chance(60) ? kEatingOut : kGroceries});

    if (lastOfMonth) {
        // The old saver earns interest up to its last month and is skipped afterwards. Interest
        // has to come before the closing transfer further down, which then carries the final
        // interest away too and leaves the account at exactly 0.
        for (int bank : {static_cast<int>(kSaver), static_cast<int>(kOldSaver)}) {
            if (bank == kOldSaver && !oldSaverOpen(d))
                continue;
            // Two percent spread over twelve months and rounded down: a balance of 270000 gives
            // 540000 / 1200 = 450, or 4.50.
            const std::int64_t interest = m_balance[bank] * 2 / 1200; // 2% a year
            if (interest > 0)
                post(bank, d, interest, 'C', "INT", {kInterest});
        }
        if (month == kOldSaverLastMonth && m_balance[kOldSaver] > 0)
            transfer(kOldSaver, kSaver, d, m_balance[kOldSaver], m_balance[kOldSaver]);
    }
}

// The standing orders due in the next week are already entered, dated
// ahead. The renewal of the car insurance falls on the bills account three
// days from today and takes it beyond its overdraft limit: the shortfall
// the home screen's "Potential problems" view is there to show.
void DemoBuilder::future() {
    for (int i = 1; i <= kShortfallHorizonDays; ++i) {
        const Date d = m_today.addDays(i);
        for (const OrderPlan& o : kOrders)
            if (o.day == d.day() && !o.suspended)
                orderPayment(o, d);
        // The orders of the same day are entered first, so the balance used for the premium
        // includes them. The date is kept for records(), which puts it on the yearly order.
        if (i == 3) {
            m_carInsuranceDate = d;
            const std::int64_t headroom = m_balance[kBills] + plan(kBills).overdraft;
            // From inside the limit, the payment ends 120.00 to 170.00 beyond it: a balance of
            // 40000 with an overdraft of 25000 gives a premium of at least 77000 and leaves -37000
            // or less. Without the max, an account already past its limit would get a smaller
            // premium, possibly a negative one.
            const std::int64_t premium =
                std::max<std::int64_t>(headroom, 0) + 12000 + m_rng.range(0, 5000);
            post(kBills, d, premium, 'D', "DD", {kInsurance});
        }
    }
}

DataFolderContents DemoBuilder::build() {
    // Today is included, and future() starts from tomorrow. Both add to the same list and
    // balances, so a builder is good for one call only.
    for (Date d = m_start; d <= m_today; d = d.addDays(1))
        day(d);
    future();
    return records();
}

const char* const kMonthNames[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};

DataFolderContents DemoBuilder::records() const {
    DataFolderContents out = emptyDataFolder();
    auto& tables = out.tables;
    const int lastMonth = monthIndex(m_today);

    // Statement of each transaction: its effective month, or "not on a
    // statement yet" for what lies ahead and the card's last two days.
    auto statementMonth = [&](const Txn& t) {
        // The effective date decides, so a cheque entered before today that has not cleared is
        // left off too.
        if (t.effdt > m_today)
            return -1;
        // For the card, today gives 0 and yesterday -1, both above -2, so they stay off; two days
        // ago gives -2 and is on a statement.
        if (t.bankno == kCard && m_today.daysUntil(t.effdt) > -2)
            return -1;
        return monthIndex(t.effdt);
    };

    // Counts from 1 in posting order, which puts the two halves of a transfer next to each other,
    // and links a trans row to its expelts rows.
    std::int64_t transno = 0;
    std::map<int, std::map<int, std::int64_t>> monthTotals; // bank -> month -> sum
    for (const Txn& t : m_txns) {
        ++transno;
        const int month = statementMonth(t);
        const int statno = month < 0 ? kNotOnStatement : plan(t.bankno).firstStatno + month;
        // Only what is on a statement counts, because these sums carry the opening balance from
        // one statement to the next.
        if (month >= 0)
            monthTotals[t.bankno][month] += t.xtype == 'C' ? t.amount : -t.amount;
        tables["trans"].push_back({{"transno", number(transno)},
                                   {"bankno", number(t.bankno)},
                                   {"statno", number(statno)},
                                   {"cheqno", text(t.cheqno)},
                                   {"cheqdt", date(t.cheqdt)},
                                   {"effdt", date(t.effdt)},
                                   {"amount", money(t.amount)},
                                   {"xtype", text(std::string(1, t.xtype))},
                                   {"lodgno", text("")}});
        // A split's parts in whole cents, the remainder on the first line,
        // so that the lines sum exactly to the amount.
        const std::int64_t parts = static_cast<std::int64_t>(t.cats.size());
        for (std::size_t i = 0; i < t.cats.size(); ++i) {
            // An amount of 10001 over two categories gives 5001 and 5000; a single category gets
            // it all.
            const std::int64_t share = t.amount / parts + (i == 0 ? t.amount % parts : 0);
            tables["expelts"].push_back({{"transno", number(transno)},
                                         {"bankno", number(t.bankno)},
                                         {"catno", number(t.cats[i])},
                                         {"accgrpcd", text("")},
                                         {"amount", money(share)}});
        }
    }

    for (const AccountPlan& a : kAccounts) {
        // The old account's statements end with one empty statement after
        // the month it was emptied; everyone else's run to this month, whose
        // statement is the open one.
        const int last = a.bankno == kOldSaver ? kOldSaverLastMonth + 1 : lastMonth;
        std::int64_t opening = a.opening;
        for (int m = 0; m <= last; ++m) {
            // An account has at most one open statement, and the old saver has none. The open one
            // gets an empty date and its number as reference, where a closed one has the last day
            // of its month and a text such as "March 2023".
            const bool open = a.bankno != kOldSaver && m == lastMonth;
            const Date monthStart = m_start.addMonths(m);
            const Date statdt =
                monthStart.addDays(Date::daysInMonth(monthStart.year(), monthStart.month()) - 1);
            const int statno = a.firstStatno + m;
            tables["bankstat"].push_back(
                {{"bankno", number(a.bankno)},
                 {"statno", number(statno)},
                 {"openingbal", money(opening)},
                 {"complete", logical(!open)},
                 {"statdt", open ? date(Date()) : date(statdt)},
                 {"statref", text(open ? std::to_string(statno)
                                       : std::string(kMonthNames[statdt.month() - 1]) + " " +
                                             std::to_string(statdt.year()))}});
            // Added after the row is stored, so the sum goes into the opening balance of the next
            // statement. The old saver's 125000 plus 208 interest makes 125208 for month 1. A
            // month without entries has no sum and leaves the balance as it was.
            auto bank = monthTotals.find(a.bankno);
            if (bank != monthTotals.end()) {
                auto sum = bank->second.find(m);
                if (sum != bank->second.end())
                    opening += sum->second;
            }
        }
        // laststatno must be the last number stored above, 111 for the main account and 150 for
        // the old saver. Only the main account gets a keepsafedt, the last day of the first year.
        tables["banks"].push_back(
            {{"bankno", number(a.bankno)},
             {"bank_desc", text(a.desc)},
             {"accountno", text(a.accountno)},
             {"sortcode", text(a.sortcode)},
             {"acctype", text(a.acctype)},
             {"address1", text(a.address1)},
             {"address2", text(a.address2)},
             {"address3", text(a.address3)},
             {"postcode", text(a.postcode)},
             {"phone", text(a.phone)},
             {"moneycode", text(a.moneycode)},
             {"ovrdrftlmt", money(a.overdraft)},
             {"laststatno", number(a.firstStatno + last)},
             {"zrostatbal", money(a.opening)},
             {"statdays", number(30)},
             {"payday", number(a.payday)},
             {"days2clear", number(a.days2clear)},
             {"active", logical(a.active)},
             {"mainbank", logical(a.mainbank)},
             {"usercd", number(a.usercd)},
             {"keepsafedt", date(a.bankno == kMain ? m_start.addMonths(12).addDays(-1) : Date())},
             {"usestatref", logical(false)}});
    }

    for (const OrderPlan& o : kOrders) {
        const Date first = Date::fromYmd(m_start.year(), m_start.month(), o.day);
        // The test on tfrBankno keeps plan() from being called with 0, which would read in front
        // of the array.
        tables["storders"].push_back(
            {{"bankno", number(o.bankno)},
             {"TFRbankno", number(o.tfrBankno)},
             {"SOmoneycd", text(plan(o.bankno).moneycode)},
             {"FOmoneycd", text(o.tfrBankno ? plan(o.tfrBankno).moneycode : "")},
             {"firstdate", date(first)},
             {"payments", number(12)},
             {"payincrem", number(kMonthlyIncrement)},
             {"repeating", logical(true)},
             {"suspended", logical(o.suspended)}});
    }
    // The yearly car insurance: its first payment is the one ahead.
    tables["storders"].push_back({{"bankno", number(kBills)},
                                  {"TFRbankno", number(0)},
                                  {"SOmoneycd", text("GBP")},
                                  {"FOmoneycd", text("")},
                                  {"firstdate", date(m_carInsuranceDate)},
                                  {"payments", number(1)},
                                  {"payincrem", number(kMonthlyIncrement)},
                                  {"repeating", logical(true)},
                                  {"suspended", logical(false)}});

    for (const CategoryPlan& c : kCategories) {
        // A top category has parent 0, which no entry carries, so its dadcd stays empty.
        const char* dadcd = "";
        for (const CategoryPlan& p : kCategories)
            if (p.catno == c.dadno)
                dadcd = p.catcd;
        tables["catcodes"].push_back({{"catno", number(c.catno)},
                                      {"catcd", text(c.catcd)},
                                      {"catde", text(c.catde)},
                                      {"active", logical(true)},
                                      {"maincd", logical(c.catno == kUncoded)},
                                      {"dadcd", text(dadcd)}});
        tables["catstru"].push_back({{"catno", number(c.catno)}, {"dadno", number(c.dadno)}});
    }

    tables["wsecfile"].push_back(
        {{"usercd", number(2)}, {"username", text("Anna Fielding")}, {"purgedays", number(30)}});
    tables["wsecfile"].push_back(
        {{"usercd", number(3)}, {"username", text("Ben Okafor")}, {"purgedays", number(14)}});
    // Rights: Ben may not see Anna's euro account; Anna may only look at
    // the card and the bills; Ben may use the dollar account but not
    // override its protected transactions.
    struct Right {
        int bankno, usercd;
        bool r, w, t, o;
    };
    for (const Right& r :
         {Right{kEuro, 3, false, false, false, false}, Right{kCard, 2, true, false, false, false},
          Right{kBills, 2, true, false, false, false}, Right{kDollar, 3, true, true, true, false}})
        tables["wsecuser"].push_back({{"bankno", number(r.bankno)},
                                      {"usercd", number(r.usercd)},
                                      {"readflag", logical(r.r)},
                                      {"writeflag", logical(r.w)},
                                      {"transfers", logical(r.t)},
                                      {"override", logical(r.o)}});

    struct Group {
        int no;
        const char* name;
        int usercd;
        // An account may stand in several groups, as the euro account does in groups 3 and 4; each
        // membership becomes its own mybkgrps row.
        std::vector<int> banks;
    };
    for (const Group& g : {Group{1, "Everyday money", 1, {kMain, kCard, kCash, kBills}},
                           Group{2, "Savings and reserves", 1, {kSaver, kOldSaver}},
                           Group{3, "Foreign currency", 1, {kEuro, kDollar}},
                           Group{4, "Anna's accounts", 2, {kEuro}}}) {
        tables["bankgrps"].push_back({{"bankgrpno", number(g.no)},
                                      {"bankgrpde", text(g.name)},
                                      {"usercd", number(g.usercd)}});
        for (int b : g.banks)
            tables["mybkgrps"].push_back({{"bankgrpno", number(g.no)}, {"bankno", number(b)}});
    }
    return out;
}

} // namespace

std::vector<std::string> dataTableNames() {
    // Both the empty folder and the writer go by this list, so a table filled under a name that is
    // not listed here would be left out without a message.
    return {"banks",    "bankstat", "trans",    "expelts",  "storders", "currency", "wsecfile",
            "wsecuser", "bankgrps", "mybkgrps", "catcodes", "catstru",  "predicts"};
}

DataFolderContents emptyDataFolder() {
    DataFolderContents out;
    for (const std::string& name : dataTableNames())
        out.tables[name];
    out.tables["wsecfile"].push_back(
        {{"usercd", number(1)}, {"username", text("Supervisor")}, {"purgedays", number(30)}});
    struct Money {
        const char *code, *name, *full;
    };
    for (const Money& m :
         {Money{"CHF", "Franc", "Swiss Franc"}, Money{"EUR", "Euro", "Euro"},
          Money{"GBP", "Pound", "Pound Sterling"}, Money{"USD", "Dollar", "US Dollar"}})
        out.tables["currency"].push_back({{"moneycode", text(m.code)},
                                          {"moneyname", text(m.name)},
                                          {"moneyfname", text(m.full)}});
    return out;
}

DataFolderContents demoDataFolder(const Date& today) {
    // The start month, the seed and the dated rows all derive from today, so an empty date is
    // refused before a builder is made.
    if (today.isEmpty())
        throw std::invalid_argument("the demonstration needs a date to lead up to");
    return DemoBuilder(today).build();
}

void writeDataFolder(const std::string& folder, const DataFolderContents& contents) {
    for (const std::string& name : dataTableNames()) {
        // A listed table missing from contents is still passed on, with no rows, so the full set
        // is covered. Keys outside the list are ignored.
        auto it = contents.tables.find(name);
        writeTable(folder, name, it == contents.tables.end() ? std::vector<Record>{} : it->second);
    }
}

} // namespace cofferly::setup
