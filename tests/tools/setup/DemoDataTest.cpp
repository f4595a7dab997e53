// The demonstration database, read back from the files the installer
// wrote: every reference resolves, statements chain, two years lead up to
// the chosen day, and exactly one account heads for a shortfall within the
// coming week.

#include "SetupTestSupport.h"

#include "DataFolder.h"
#include "Installer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

namespace cofferly::setup {
namespace {

using testing::FixedClock;
using testing::readTable;
using testing::Row;
using testing::TempFolder;

// Holds the tables of one installation by table name, with the day they were made for. The checks
// look tables up with at(), so a name that dataTableNames() lacks throws instead of passing as an
// empty table.
struct Demo {
    std::map<std::string, std::vector<Row>> t;
    Date today;
};

// Leaves demo at the default of SetupOptions and puts both folders under root, which has to hold
// no installation yet, because install() refuses one without force.
Demo installDemo(const TempFolder& root, const Date& today) {
    SetupOptions o;
    o.startupFolder = root.folder() + "startup/";
    o.dataFolder = root.folder() + "data/";
    o.programsFolder = root.folder();
    o.today = today;
    std::ostringstream out;
    // The clock stands on a day that none of the tests ask for. Tables dated from the clock
    // instead of o.today would then fail checkDates and checkShortfall.
    install(o, FixedClock(Date::fromYmd(2030, 1, 1)), out);
    Demo d;
    d.today = today;
    for (const std::string& name : dataTableNames())
        d.t[name] = readTable(o.dataFolder, name);
    return d;
}

// A credit adds and any other type subtracts: 1250 cents of type "D" count as -1250.
// checkReferences separately expects "C" or "D".
std::int64_t signedAmount(const Row& tr) {
    return tr.str("xtype") == "C" ? tr.cents("amount") : -tr.cents("amount");
}

// Fills the sets of known numbers first and then tests the tables that refer to them. A failed
// ASSERT leaves this function only, so the caller still runs its other checks.
void checkReferences(const Demo& d) {
    std::set<std::int64_t> banks, users, cats, groups, transnos;
    std::set<std::pair<std::int64_t, std::int64_t>> statements;
    std::set<std::string> currencies, used;
    for (const Row& r : d.t.at("currency"))
        currencies.insert(r.str("moneycode"));
    for (const Row& r : d.t.at("banks")) {
        banks.insert(r.num("bankno"));
        used.insert(r.str("moneycode"));
        EXPECT_TRUE(currencies.count(r.str("moneycode"))) << r.str("bank_desc");
    }
    for (const char* c : {"GBP", "EUR", "USD"})
        EXPECT_TRUE(used.count(c)) << c;
    for (const Row& r : d.t.at("wsecfile"))
        users.insert(r.num("usercd"));
    EXPECT_EQ(users, (std::set<std::int64_t>{1, 2, 3}));
    for (const Row& r : d.t.at("bankstat"))
        statements.insert({r.num("bankno"), r.num("statno")});
    for (const Row& r : d.t.at("catcodes"))
        cats.insert(r.num("catno"));

    std::map<std::int64_t, std::int64_t> bankOfTrans;
    for (const Row& tr : d.t.at("trans")) {
        const std::int64_t bank = tr.num("bankno");
        ASSERT_TRUE(banks.count(bank));
        // A transaction outside any statement carries kNotOnStatement. Any other number must exist
        // together with the same bank, since statement numbers are counted per account.
        EXPECT_TRUE(tr.num("statno") == kNotOnStatement ||
                    statements.count({bank, tr.num("statno")}))
            << "transaction " << tr.num("transno");
        EXPECT_GT(tr.cents("amount"), 0);
        EXPECT_TRUE(tr.str("xtype") == "C" || tr.str("xtype") == "D");
        // emplace() reports false when the number is already there, which reveals a duplicate. The
        // stored bank is compared with the bank of the category elements below.
        EXPECT_TRUE(bankOfTrans.emplace(tr.num("transno"), bank).second) << "duplicate transno";
    }
    std::set<std::int64_t> withElements;
    for (const Row& e : d.t.at("expelts")) {
        auto it = bankOfTrans.find(e.num("transno"));
        ASSERT_NE(it, bankOfTrans.end()) << "element of a missing transaction";
        EXPECT_EQ(it->second, e.num("bankno"));
        EXPECT_TRUE(cats.count(e.num("catno")));
        withElements.insert(e.num("transno"));
    }
    // Each element was found in bankOfTrans above, so withElements is a subset of it. Equal sizes
    // therefore mean that the two sets of transactions are the same.
    EXPECT_EQ(withElements.size(), bankOfTrans.size()) << "a transaction without a category";

    int children = 0;
    for (const Row& c : d.t.at("catstru")) {
        EXPECT_TRUE(cats.count(c.num("catno")));
        // A dadno of 0 marks a category at the top of the tree. Other values must name an existing
        // category, and at least one such child is required below.
        EXPECT_TRUE(c.num("dadno") == 0 || cats.count(c.num("dadno")));
        children += c.num("dadno") != 0;
    }
    EXPECT_GT(children, 0);
    std::set<std::string> codes;
    for (const Row& c : d.t.at("catcodes"))
        codes.insert(c.str("catcd"));
    for (const char* reserved : {"TRANSFER", "BROKEN XFR", "UNCODED"})
        EXPECT_TRUE(codes.count(reserved)) << reserved;

    std::map<std::int64_t, std::int64_t> owner;
    for (const Row& b : d.t.at("banks"))
        owner[b.num("bankno")] = b.num("usercd");
    EXPECT_FALSE(d.t.at("wsecuser").empty());
    for (const Row& w : d.t.at("wsecuser")) {
        EXPECT_TRUE(banks.count(w.num("bankno")));
        EXPECT_TRUE(users.count(w.num("usercd")));
        EXPECT_NE(w.num("usercd"), 1) << "the supervisor needs no record";
        EXPECT_NE(owner[w.num("bankno")], w.num("usercd")) << "the owner needs no record";
    }
    for (const Row& g : d.t.at("bankgrps"))
        groups.insert(g.num("bankgrpno"));
    EXPECT_GE(groups.size(), 2u);
    for (const Row& m : d.t.at("mybkgrps")) {
        EXPECT_TRUE(groups.count(m.num("bankgrpno")));
        EXPECT_TRUE(banks.count(m.num("bankno")));
    }

    std::map<std::int64_t, std::string> currencyOf;
    for (const Row& b : d.t.at("banks"))
        currencyOf[b.num("bankno")] = b.str("moneycode");
    int transfers = 0, suspended = 0;
    for (const Row& s : d.t.at("storders")) {
        ASSERT_TRUE(banks.count(s.num("bankno")));
        EXPECT_EQ(s.str("somoneycd"), currencyOf[s.num("bankno")]);
        // A zero tfrbankno means a standing order without a transfer, so fomoneycd is compared
        // only when there is a second account to take the currency from.
        if (s.num("tfrbankno")) {
            ++transfers;
            ASSERT_TRUE(banks.count(s.num("tfrbankno")));
            EXPECT_EQ(s.str("fomoneycd"), currencyOf[s.num("tfrbankno")]);
        }
        suspended += s.flag("suspended");
        EXPECT_FALSE(s.day("firstdate").isEmpty());
    }
    EXPECT_GT(transfers, 0);
    EXPECT_GT(suspended, 0);
}

// Follows each account's statements by number and carries the balance along. An opening balance of
// 10000 with a credit of 2500 and a debit of 4000 must give the next statement an opening balance
// of 8500.
void checkStatements(const Demo& d) {
    std::map<std::pair<std::int64_t, std::int64_t>, std::int64_t> sums;
    for (const Row& tr : d.t.at("trans"))
        sums[{tr.num("bankno"), tr.num("statno")}] += signedAmount(tr);
    std::map<std::int64_t, std::vector<const Row*>> byBank;
    // The pointers refer to rows inside d, which stays unchanged while this function runs, so
    // sorting them moves no row.
    for (const Row& s : d.t.at("bankstat"))
        byBank[s.num("bankno")].push_back(&s);
    int reconciled = 0, open = 0;
    for (const Row& b : d.t.at("banks")) {
        SCOPED_TRACE(b.str("bank_desc"));
        auto& st = byBank[b.num("bankno")];
        // byBank[] creates an empty list for an account without statements, so this must stop the
        // function before front() and back() are used.
        ASSERT_FALSE(st.empty());
        std::sort(st.begin(), st.end(),
                  [](const Row* x, const Row* y) { return x->num("statno") < y->num("statno"); });
        EXPECT_EQ(st.front()->cents("openingbal"), b.cents("zrostatbal"));
        EXPECT_EQ(st.back()->num("statno"), b.num("laststatno"));
        // Stops one short of the end because each step looks at the following statement. An
        // account with a single statement skips the loop.
        for (std::size_t i = 0; i + 1 < st.size(); ++i) {
            const Row& s = *st[i];
            EXPECT_EQ(st[i + 1]->num("statno"), s.num("statno") + 1);
            ASSERT_TRUE(s.flag("complete")) << "only the last statement may be open";
            EXPECT_FALSE(s.day("statdt").isEmpty());
            // An undated next statement counts as tomorrow, so its predecessor may be dated today
            // at the latest. For 2026-12-22 the bound is 23 December, and a statement of the 22nd
            // passes.
            EXPECT_LT(s.day("statdt"), st[i + 1]->day("statdt").isEmpty()
                                           ? d.today.addDays(1)
                                           : st[i + 1]->day("statdt"));
            const std::int64_t closing =
                s.cents("openingbal") + sums[{b.num("bankno"), s.num("statno")}];
            EXPECT_EQ(st[i + 1]->cents("openingbal"), closing) << "statement " << s.num("statno");
            ++reconciled;
        }
        if (b.flag("active")) {
            EXPECT_FALSE(st.back()->flag("complete")) << "the current statement is open";
            ++open;
        }
    }
    // These floors keep the loop from passing on tables that are nearly empty.
    EXPECT_GT(reconciled, 100);
    EXPECT_GT(open, 5);
}

void checkDates(const Demo& d) {
    // The earliest day comes from cheqdt but the latest from effdt. The empty start value of last
    // gives way to the first real date, so empty dates must sort before real ones.
    Date first = d.today, last;
    int ahead = 0;
    for (const Row& tr : d.t.at("trans")) {
        const Date eff = tr.day("effdt");
        first = std::min(first, tr.day("cheqdt"));
        last = std::max(last, eff);
        if (eff > d.today) {
            EXPECT_EQ(tr.num("statno"), kNotOnStatement) << "a future transaction on a statement";
            ++ahead;
        }
    }
    // The oldest transaction may lie up to 31 days before the two-year mark. For 2026-12-22 it has
    // to fall between 2024-11-21 and 2024-12-22.
    const Date twoYearsBack = d.today.addMonths(-24);
    EXPECT_LE(first, twoYearsBack);
    EXPECT_GE(first, twoYearsBack.addDays(-31));
    EXPECT_GT(ahead, 0);
    EXPECT_LE(last, d.today.addDays(kShortfallHorizonDays));
}

// Balance at a day: the first statement's opening balance and every
// transaction in effect by then, whatever statement holds it.
void checkShortfall(const Demo& d) {
    // The inner map is sorted by day and holds one net sum per day, so the order of transactions
    // within a day cannot cause a dip.
    std::map<std::int64_t, std::map<Date, std::int64_t>> daily;
    for (const Row& tr : d.t.at("trans"))
        daily[tr.num("bankno")][tr.day("effdt")] += signedAmount(tr);
    std::vector<std::int64_t> dipping;
    for (const Row& b : d.t.at("banks")) {
        if (!b.flag("active"))
            continue;
        SCOPED_TRACE(b.str("bank_desc"));
        std::int64_t balance = b.cents("zrostatbal");
        const auto& days = daily[b.num("bankno")];
        auto it = days.begin();
        for (; it != days.end() && it->first <= d.today; ++it)
            balance += it->second;
        // A limit of 50000 cents gives a floor of -50000. A balance exactly on the floor still
        // passes, because the dip test uses a strict comparison.
        const std::int64_t floor = -b.cents("ovrdrftlmt");
        EXPECT_GE(balance, floor) << "already below the limit today";
        Date dip;
        // Goes on from where the first loop stopped, so no day counts twice. Only the first day
        // below the floor is kept, and a later recovery does not clear it.
        for (; it != days.end() && it->first <= d.today.addDays(kShortfallHorizonDays); ++it) {
            balance += it->second;
            if (balance < floor && dip.isEmpty())
                dip = it->first;
        }
        if (!dip.isEmpty()) {
            dipping.push_back(b.num("bankno"));
            EXPECT_GT(dip, d.today);
        }
    }
    // Compares the whole list, so a second account that dips fails just as a missing one does.
    EXPECT_EQ(dipping, (std::vector<std::int64_t>{kShortfallBankno}));
}

TEST(DemoDataTest, ConsistentForEveryKindOfDay) {
    struct Case {
        const char* name;
        Date today;
    };
    // The days are chosen for calendar arithmetic: two years before 2024-02-29 there is no 29
    // February, a month after 31 January has no 31st, and 1 January puts the recent past in
    // another year.
    for (const Case& c : {Case{"mid-month", Date::fromYmd(2026, 12, 22)},
                          Case{"leap day", Date::fromYmd(2024, 2, 29)},
                          Case{"end of January", Date::fromYmd(2025, 1, 31)},
                          Case{"new year", Date::fromYmd(2027, 1, 1)},
                          Case{"before the 26th", Date::fromYmd(2025, 6, 24)}}) {
        SCOPED_TRACE(c.name);
        TempFolder root;
        const Demo d = installDemo(root, c.today);
        EXPECT_EQ(d.t.at("banks").size(), 8u);
        checkReferences(d);
        checkStatements(d);
        checkDates(d);
        checkShortfall(d);
    }
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an empty
// string.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// a and b are different folders, so equal bytes also show that the folder's path does not get into
// these tables. One day's difference must be enough to change trans.dbf.
TEST(DemoDataTest, TheSameDayGivesTheSameFilesAndAnotherDayOthers) {
    TempFolder a, b, c;
    installDemo(a, Date::fromYmd(2026, 5, 9));
    installDemo(b, Date::fromYmd(2026, 5, 9));
    installDemo(c, Date::fromYmd(2026, 5, 10));
    for (const char* name :
         {"trans.dbf", "trans.cdx", "bankstat.dbf", "expelts.dbf", "storders.dbf", "banks.dbf"})
        EXPECT_EQ(bytesOf(a.folder() + "data/" + name), bytesOf(b.folder() + "data/" + name))
            << name;
    EXPECT_NE(bytesOf(a.folder() + "data/trans.dbf"), bytesOf(c.folder() + "data/trans.dbf"));
}

} // namespace
} // namespace cofferly::setup
