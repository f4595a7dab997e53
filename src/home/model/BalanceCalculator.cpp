#include "home/model/BalanceCalculator.h"

#include "home/model/BalanceJob.h"
#include "home/model/WorkTables.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Progress.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

namespace cofferly::home {

using tablestore::FieldValue;
using tablestore::Table;
using namespace calc;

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

std::string statKey(const Decimal& bankno, std::int64_t statno) {
    return tablestore::str(bankno) + tablestore::str(statno);
}

} // namespace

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
        start.kind = Start::Kind::NoFirst;
        return start;
    }
    start.kind = Start::Kind::Sums;
    start.statno = asNumber(stats.value(fStatno)).toInt();
    start.opening = asNumber(stats.value(fOpening));
    start.fromFirst = true;
    return start;
}

BalanceCalculator::Job BalanceCalculator::prepare(std::span<const Date> dates, bool collectDays) {
    Job job;
    job.account = currentAccount();
    for (const Date& d : dates) {
        job.targets.push_back(Target{findStart(job.account, d), d, Decimal()});
        if (job.targets.back().start.kind == Start::Kind::NoFirst)
            ++job.missingFirst;
        else if (collectDays && job.targets.back().start.kind == Start::Kind::Sums)
            job.dayTarget = job.targets.size() - 1;
    }
    return job;
}

void BalanceCalculator::showMissingFirst(const Job& job) {
    for (int i = 0; i < job.missingFirst; ++i)
        m_session.dialogs().messageBox("Problem processing :" + job.account.bankDesc +
                                           " Account No: " + job.account.accountno +
                                           "\n\nCannot find First Statement Number\n\n"
                                           "Suggestion:\nEXCLUDE this Bank Account and try again",
                                       platform::style::kQuestion, "Warning");
}

// One transaction of the account, whatever order the rows come in: a target
// takes it when it belongs to its starting statement or a later one (only
// the starting one in one-statement mode) and, outside one-statement mode,
// is dated on or before the target date. Day totals take every such row.
void BalanceCalculator::apply(Job& job, std::int64_t statno, const Date& effdt, bool counts,
                              const Decimal& amount) {
    if (!counts)
        return;
    for (std::size_t i = 0; i < job.targets.size(); ++i) {
        Target& t = job.targets[i];
        if (t.start.kind != Start::Kind::Sums || statno < t.start.statno ||
            (t.start.oneStatement && statno != t.start.statno))
            continue;
        if (t.start.oneStatement || !(effdt > t.todate))
            t.sum += amount;
        if (i == job.dayTarget)
            job.dayAcc[{statno, effdt.julian()}] += amount;
    }
}

namespace {

// Share of the accounts without an anchor from which one pass over every
// transaction in record order is cheaper than a tag-order pass per account:
// the store reads a record in tag order at about three times the cost of
// reading it in record order.
constexpr std::uint32_t kScanShare = 3;

} // namespace

void BalanceCalculator::sumByIndex(Job& job) {
    std::int64_t from = 0, last = 0;
    bool any = false, allOneStatement = true;
    for (const Target& t : job.targets) {
        if (t.start.kind != Start::Kind::Sums)
            continue;
        from = any ? std::min(from, t.start.statno) : t.start.statno;
        last = any ? std::max(last, t.start.statno) : t.start.statno;
        allOneStatement = allOneStatement && t.start.oneStatement;
        any = true;
    }
    if (!any)
        return;
    Table& trans = m_session.tables.table("trans");
    SeekSettings seekSettings(trans);
    const TransFields f(trans);
    trans.setOrder("BxSno");
    trans.seek(FieldValue(statKey(job.account.bankno, from)));
    for (; !trans.eof(); trans.skip()) {
        ++m_counts.transRead;
        if (asNumber(trans.value(f.bankno)) != job.account.bankno)
            break;
        const std::int64_t statno = asNumber(trans.value(f.statno)).toInt();
        if (allOneStatement && statno > last)
            break; // the statements' own rows are behind us
        Decimal amount;
        const bool counts = signedAmount(trans, f, amount);
        apply(job, statno, asDate(trans.value(f.effdt)), counts, amount);
    }
    job.collectDays();
}

void BalanceCalculator::writeDayTotals(const DayTotals& days) {
    m_session.tables.close("wfdailyBal");
    Table& t = m_session.tables.add(createWorkTable("wfdailyBal", &m_session.tables.settings));
    for (const auto& [key, total] : days)
        t.appendFrom({{"statno", Decimal::fromInt(key.first)},
                      {"bankdate", Date::fromJulian(key.second)},
                      {"dayTotal", total}});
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
            // The balance carried into today is today's own balance only when
            // today has no row of its own; a row dated today is tested below,
            // with today's transactions in the balance.
            if (today < day && below(running))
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

BalanceResult BalanceCalculator::result(const Job& job, const Target& target, bool scan) const {
    BalanceResult r{Decimal(), initno(), Date()};
    if (target.start.kind != Start::Kind::Sums)
        return r;
    r.dateBalance = target.start.opening + target.sum;
    r.firstnegBal = Decimal();
    if (scan)
        shortfallScan(job.account, target.start, target.todate, job.days, r);
    return r;
}

BalanceResult BalanceCalculator::calcbalance(const Date& todate, bool scan) {
    const Date dates[] = {todate};
    Job job = prepare(dates, true);
    showMissingFirst(job);
    if (job.sums()) {
        sumByIndex(job);
        writeDayTotals(job.days);
    }
    return result(job, job.targets.front(), scan);
}

std::vector<Decimal> BalanceCalculator::balancesAt(std::span<const Date> dates) {
    Job job = prepare(dates, true);
    showMissingFirst(job);
    sumByIndex(job);
    if (job.dayTarget != Job::kNoDayTarget)
        writeDayTotals(job.days);
    std::vector<Decimal> balances;
    for (const Target& t : job.targets)
        balances.push_back(result(job, t, false).dateBalance);
    return balances;
}

void BalanceCalculator::calculateAll(const std::vector<std::uint32_t>& banksRecnos,
                                     std::span<const Date> dates, bool scan, const Visit& visit) {
    Table& banks = m_session.tables.table("banks");
    std::vector<Job> jobs;
    jobs.reserve(banksRecnos.size());
    std::uint32_t unanchored = 0;
    for (std::size_t i = 0; i < banksRecnos.size(); ++i) {
        banks.go(banksRecnos[i]);
        // Day totals: every account's for the shortfall scan; otherwise only
        // the last account's, which the work table keeps in the end.
        jobs.push_back(prepare(dates, scan || i + 1 == banksRecnos.size()));
        const auto& targets = jobs.back().targets;
        if (std::any_of(targets.begin(), targets.end(),
                        [](const Target& t) { return t.start.fromFirst; }))
            ++unanchored;
    }
    const bool byScan = m_pass == Pass::ByScan || (m_pass == Pass::Auto && unanchored > 0 &&
                                                   unanchored * kScanShare >= banks.recCount());
    if (byScan) {
        sumByScan(jobs);
    } else {
        platform::ProgressPass progress(m_session.progress(), m_progressCaption, jobs.size());
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            sumByIndex(jobs[i]);
            progress.reached(i + 1);
        }
    }

    std::vector<BalanceResult> results;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        banks.go(banksRecnos[i]);
        showMissingFirst(jobs[i]);
        results.clear();
        for (const Target& t : jobs[i].targets)
            results.push_back(result(jobs[i], t, scan));
        visit(i, results);
    }
    if (!jobs.empty() && jobs.back().dayTarget != Job::kNoDayTarget)
        writeDayTotals(jobs.back().days);
}

} // namespace cofferly::home
