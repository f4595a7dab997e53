#include "home/model/BalanceCalculator.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

#include <algorithm>

namespace cofferly::home {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

constexpr int kEarliestUsableYear = 1950;

// Seeks below rely on partial key matches (a search with str(bankno) finds
// the account's first record) and on a miss stopping at the next key. The
// home screen turns these settings on at load; the guard makes the
// calculation independent of whoever called it.
class SeekSettings {
public:
    explicit SeekSettings(Table& t) : m_settings(t.settings()), m_saved(m_settings) {
        m_settings.nearSearch = true;
        m_settings.exactCompare = false;
    }
    ~SeekSettings() { m_settings = m_saved; }
    SeekSettings(const SeekSettings&) = delete;
    SeekSettings& operator=(const SeekSettings&) = delete;

private:
    tablestore::AccessSettings& m_settings;
    tablestore::AccessSettings m_saved;
};

Decimal asNumber(const FieldValue& v) {
    if (const auto* d = std::get_if<Decimal>(&v))
        return *d;
    return Decimal();
}

Date asDate(const FieldValue& v) {
    if (const auto* d = std::get_if<Date>(&v))
        return *d;
    if (const auto* dt = std::get_if<DateTime>(&v))
        return dt->date();
    return Date();
}

bool asLogical(const FieldValue& v) {
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    return false;
}

char firstChar(const FieldValue& v) {
    if (const auto* s = std::get_if<std::string>(&v))
        return s->empty() ? ' ' : (*s)[0];
    return ' ';
}

std::string statKey(const Decimal& bankno, std::int64_t statno) {
    return tablestore::str(bankno) + tablestore::str(statno);
}

} // namespace

struct BalanceCalculator::Account {
    Decimal bankno;
    std::string bankDesc;  // as stored, padded to the field's width
    std::string accountno; // likewise
    Decimal ovrdrftlmt;
};

struct BalanceCalculator::Start {
    enum class Kind {
        NoStatements, // balance 0, shortfall not worked out
        NoFirst,      // the first statement cannot be found: message, balance 0
        Sums,         // sum from `statno` upwards
    };
    Kind kind = Kind::NoStatements;
    std::int64_t statno = 0;
    Decimal opening;
    bool oneStatement = false; // only statement `statno` counts, whatever the dates
};

struct BalanceCalculator::Target {
    Start start;
    Date todate;
    Decimal sum;
    bool done = false;
};

BalanceCalculator::BalanceCalculator(Session& session) : m_session(session) {}

Decimal BalanceCalculator::initno() const {
    return m_session.vars.number("initno");
}

BalanceCalculator::Account BalanceCalculator::currentAccount() const {
    Table& banks = m_session.tables.table("banks");
    Account a;
    a.bankno = banks.number("bankno");
    a.bankDesc = banks.text("bank_desc");
    a.accountno = banks.text("accountno");
    a.ovrdrftlmt = banks.number("ovrdrftlmt");
    return a;
}

BalanceCalculator::Start BalanceCalculator::findStart(const Account& account, const Date& todate) {
    Table& stats = m_session.tables.table("bankstat");
    SeekSettings seekSettings(stats);
    const int fBankno = stats.requireField("bankno");
    const int fStatno = stats.requireField("statno");
    const int fOpening = stats.requireField("openingbal");
    const int fComplete = stats.requireField("complete");
    const int fStatdt = stats.requireField("statdt");
    auto onAccount = [&] {
        return !stats.eof() && asNumber(stats.value(fBankno)) == account.bankno;
    };

    Start start;
    stats.setOrder("laststatno");
    ++m_counts.statementsRead;
    if (!stats.seek(FieldValue(tablestore::str(account.bankno))) || !onAccount())
        return start; // no statement at all

    // Walk back from the last statement L: H is held, n is the candidate.
    std::int64_t held = asNumber(stats.value(fStatno)).toInt();
    Decimal heldOpening = asNumber(stats.value(fOpening));
    stats.setOrder("BxSno");
    for (std::int64_t n = held - 1;; --n) {
        ++m_counts.statementsRead;
        if (!stats.seek(FieldValue(statKey(account.bankno, n))) || !onAccount() ||
            asNumber(stats.value(fStatno)).toInt() != n)
            break; // past the first statement
        const Date statdt = asDate(stats.value(fStatdt));
        if (!asLogical(stats.value(fComplete)) || statdt.isEmpty() ||
            statdt.year() < kEarliestUsableYear)
            break; // no usable reconciled statement
        if (statdt < todate) {
            start.kind = Start::Kind::Sums;
            start.statno = held;
            start.opening = heldOpening;
            return start;
        }
        if (statdt == todate) {
            start.kind = Start::Kind::Sums;
            start.statno = n;
            start.opening = asNumber(stats.value(fOpening));
            start.oneStatement = true;
            return start;
        }
        held = n;
        heldOpening = asNumber(stats.value(fOpening));
    }

    // No usable anchor: sum from the account's first statement.
    ++m_counts.statementsRead;
    if (!stats.seek(FieldValue(tablestore::str(account.bankno))) || !onAccount()) {
        m_session.dialogs().messageBox("Problem processing :" + account.bankDesc +
                                           " Account No: " + account.accountno +
                                           "\n\nCannot find First Statement Number\n\n"
                                           "Suggestion:\nEXCLUDE this Bank Account and try again",
                                       platform::style::kQuestion, "Warning");
        start.kind = Start::Kind::NoFirst;
        return start;
    }
    start.kind = Start::Kind::Sums;
    start.statno = asNumber(stats.value(fStatno)).toInt();
    start.opening = asNumber(stats.value(fOpening));
    return start;
}

void BalanceCalculator::sumTransactions(const Account& account, std::vector<Target*>& targets,
                                        const Target* dayTarget, DayTotals& days) {
    if (targets.empty())
        return;
    Table& trans = m_session.tables.table("trans");
    SeekSettings seekSettings(trans);
    const int fBankno = trans.requireField("bankno");
    const int fStatno = trans.requireField("statno");
    const int fEffdt = trans.requireField("effdt");
    const int fXtype = trans.requireField("xtype");
    const int fAmount = trans.requireField("amount");

    std::int64_t from = targets.front()->start.statno;
    for (const Target* t : targets)
        from = std::min(from, t->start.statno);

    trans.setOrder("BxSno");
    trans.seek(FieldValue(statKey(account.bankno, from)));
    for (; !trans.eof(); trans.skip()) {
        ++m_counts.transRead;
        if (asNumber(trans.value(fBankno)) != account.bankno)
            break;
        const std::int64_t statno = asNumber(trans.value(fStatno)).toInt();
        const Date effdt = asDate(trans.value(fEffdt));
        const char xtype = firstChar(trans.value(fXtype));
        const bool counts = xtype == 'C' || xtype == 'D';
        Decimal amount;
        if (counts) {
            amount = asNumber(trans.value(fAmount));
            if (xtype == 'D')
                amount = -amount;
        }

        bool anyOpen = false;
        for (Target* t : targets) {
            if (t->done)
                continue;
            if (t->start.oneStatement && statno > t->start.statno) {
                t->done = true; // the statement's own rows are behind us
                continue;
            }
            anyOpen = true;
            if (statno < t->start.statno || !counts)
                continue;
            if (t->start.oneStatement || !(effdt > t->todate))
                t->sum += amount;
            if (t == dayTarget)
                days[{statno, effdt.julian()}] += amount;
        }
        if (!anyOpen)
            break;
    }
}

void BalanceCalculator::writeDayTotals(const DayTotals& days) {
    using tablestore::FieldDef;
    using tablestore::FieldType;
    static const std::vector<FieldDef> kFields = {
        {"statno", FieldType::Numeric, 6, 0},
        {"bankdate", FieldType::Date, 8, 0},
        // Wider than N(12,2): a day may move as much as any balance the
        // forecast accepts, and a total must never be cut.
        {"dayTotal", FieldType::Numeric, 16, 2},
    };
    static const std::vector<tablestore::TagDef> kTags = [] {
        tablestore::TagDef t;
        t.name = "STNOxDT";
        t.keyExpr = "STR(statno,6)+DTOS(bankdate)";
        return std::vector<tablestore::TagDef>{t};
    }();
    m_session.tables.close("wfdailyBal");
    Table& t = m_session.tables.add(
        tablestore::createCursor("wfdailyBal", kFields, kTags, &m_session.tables.settings));
    for (const auto& [key, total] : days)
        t.appendFrom({{"statno", Decimal::fromInt(key.first)},
                      {"bankdate", Date::fromJulian(key.second)},
                      {"dayTotal", total}});
    t.setOrder("STNOxDT");
    t.goTop();
}

void BalanceCalculator::shortfallScan(const Account& account, const Start& start,
                                      const Date& todate, const DayTotals& days,
                                      BalanceResult& result) const {
    const Date today = m_session.clock().today();
    Decimal running = start.opening;
    auto below = [&](const Decimal& balance) { return (balance + account.ovrdrftlmt).sign() < 0; };
    auto report = [&](const Decimal& balance, const Date& day) {
        result.firstnegBal = balance;
        result.firstnegdate = day;
    };
    bool todayTested = false;
    for (const auto& [key, total] : days) {
        const Date day = Date::fromJulian(key.second);
        if (day > todate)
            break;
        if (!todayTested && !(day < today)) {
            todayTested = true;
            if (below(running))
                return report(running, today);
        }
        running += total;
        if (day < today)
            continue;
        if (below(running))
            return report(running, day);
    }
    if (!todayTested && below(running))
        report(running, today);
}

BalanceResult BalanceCalculator::calcbalance(const Date& todate, bool scan) {
    BalanceResult result{Decimal(), initno(), Date()};
    const Account account = currentAccount();
    Target target{findStart(account, todate), todate, Decimal(), false};
    if (target.start.kind != Start::Kind::Sums)
        return result;

    DayTotals days;
    std::vector<Target*> targets{&target};
    sumTransactions(account, targets, &target, days);
    writeDayTotals(days);
    result.dateBalance = target.start.opening + target.sum;
    result.firstnegBal = Decimal();
    if (scan)
        shortfallScan(account, target.start, todate, days, result);
    return result;
}

std::vector<Decimal> BalanceCalculator::balancesAt(std::span<const Date> dates) {
    const Account account = currentAccount();
    std::vector<Target> all;
    all.reserve(dates.size());
    for (const Date& d : dates)
        all.push_back(Target{findStart(account, d), d, Decimal(), false});

    std::vector<Target*> summing;
    for (Target& t : all)
        if (t.start.kind == Start::Kind::Sums)
            summing.push_back(&t);
    DayTotals days;
    const Target* dayTarget = summing.empty() ? nullptr : summing.back();
    sumTransactions(account, summing, dayTarget, days);
    if (dayTarget)
        writeDayTotals(days);

    std::vector<Decimal> balances;
    balances.reserve(all.size());
    for (const Target& t : all)
        balances.push_back(t.start.kind == Start::Kind::Sums ? t.start.opening + t.sum : Decimal());
    return balances;
}

} // namespace cofferly::home
