// One pass over every transaction in record order for many accounts at
// once (BalanceCalculator::sumByScan).
//
// A row costs the decoding of its five fields and little more: the account
// is found by its number in a table, and for the usual account (every target
// starts at the same statement, outside one-statement mode) the row's amount
// goes into one date bucket instead of to each target. The shortfall scan of
// an account with one target needs its day totals only in part:
//   - rows dated before min(today, T + 1) are added but never tested and
//     never end the scan, so per statement one total of them serves;
//   - rows from then up to T are kept day by day, as the scan tests them;
//   - of the rows dated after T only the lowest statement that has one
//     matters: the scan ends there.
// The reduced day totals give the scan exactly what the full ones give.
// The last account's day totals are kept whole, for `wfdailyBal`.

#include "home/model/AmountSum.h"
#include "home/model/BalanceJob.h"

#include "platform/Clock.h"
#include "platform/Progress.h"
#include "runtime/Session.h"

#include <array>
#include <limits>

namespace cofferly::home {

using namespace calc;
using tablestore::Table;

namespace {

// Account numbers up to this find their accounts by direct index; larger
// ones (none in a table of the suite, bankno is six digits) by hash.
constexpr std::int64_t kDirectAccounts = 1'000'000;
// Rows between two progress reports, at most (a small table reports its
// progress in about 64 steps).
constexpr std::uint64_t kProgressStride = 16'384;
constexpr std::int64_t kNoStatement = std::numeric_limits<std::int64_t>::max();
// Target dates an account's buckets hold in place (the forecast asks for
// four): a row's sums then lie in the tally itself, not behind pointers that
// each row would follow through the cache. An account with more dates takes
// the general path.
constexpr std::size_t kBucketDates = 4;

} // namespace

struct BalanceCalculator::Tally {
    Job* job = nullptr;
    std::int64_t bankno = 0;
    Decimal exactBankno; // the account's number as stored

    // Buckets: every summing target starts at `from`, none in one-statement
    // mode. buckets[k] sums the rows dated after cuts[k-1] and up to cuts[k];
    // a target dated cuts[r] takes buckets 0..r.
    bool buckets = false;
    std::int64_t from = 0;
    std::size_t cutCount = 0;
    std::array<std::int32_t, kBucketDates> cuts{};
    int scale = 0; // the amount field's places
    // Credits ([0]) and debits ([1]) apart: a sum of what is stored, the one
    // subtraction at the end (no negation per row), and the side picked by
    // index, not by a branch on a row's type (half of them would be guessed
    // wrong).
    std::array<std::array<AmountSum, kBucketDates>, 2> sums{};

    // Reduced day totals for the shortfall scan of the one target.
    bool reduced = false;
    std::int32_t testFrom = 0; // rows dated before: added, never tested
    std::int32_t until = 0;    // the target date T
    struct Early {
        std::int64_t statno;
        AmountSum credits, debits;
    };
    std::vector<Early> early; // per statement
    std::size_t lastEarly = 0;
    struct Day {
        std::int64_t statno;
        std::int32_t day;
        Decimal amount;
        bool debit;
    };
    std::vector<Day> window;
    std::int64_t firstLate = kNoStatement;

    void addEarly(std::int64_t statno, const Decimal& amount, bool debit) {
        if (lastEarly >= early.size() || early[lastEarly].statno != statno) {
            lastEarly = 0;
            while (lastEarly < early.size() && early[lastEarly].statno != statno)
                ++lastEarly;
            if (lastEarly == early.size())
                early.push_back({statno, AmountSum(), AmountSum()});
        }
        (debit ? early[lastEarly].debits : early[lastEarly].credits).add(amount, scale);
    }

    // A row of the account: `amount` as stored, a debit when `debit`.
    [[gnu::always_inline]] void add(std::int64_t statno, std::int32_t day, const Decimal& amount,
                                    bool debit) {
        if (statno < from)
            return;
        std::size_t k = 0;
        while (k < cutCount && cuts[k] < day)
            ++k;
        if (k < cutCount)
            sums[debit][k].add(amount, scale);
        if (!reduced)
            return;
        if (day < testFrom)
            addEarly(statno, amount, debit);
        else if (day <= until)
            window.push_back({statno, day, amount, debit});
        else
            firstLate = std::min(firstLate, statno);
    }

    // The targets' sums, and the day totals the shortfall scan reads.
    void finish() {
        for (Target& t : job->targets) {
            if (t.start.kind != Start::Kind::Sums)
                continue;
            const std::int32_t d = t.todate.julian();
            for (std::size_t k = 0; k < cutCount && cuts[k] <= d; ++k)
                t.sum += sums[0][k].total() - sums[1][k].total();
        }
        if (!reduced)
            return;
        DayTotals& days = job->days;
        for (const Early& e : early)
            days[{e.statno, testFrom - 1}] += e.credits.total() - e.debits.total();
        for (const Day& d : window)
            days[{d.statno, d.day}] += d.debit ? -d.amount : d.amount;
        if (firstLate != kNoStatement)
            days[{firstLate, until + 1}] += Decimal();
    }
};

void BalanceCalculator::sumByScan(std::vector<Job>& jobs) {
    const std::int32_t today = m_session.clock().today().julian();
    std::vector<Tally> tallies;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        Job& job = jobs[i];
        if (!job.sums())
            continue;
        Tally t;
        t.job = &job;
        t.bankno = job.account.bankno.toInt();
        t.exactBankno = job.account.bankno;
        bool first = true, sameStart = true;
        std::vector<std::int32_t> cuts;
        for (const Target& target : job.targets) {
            if (target.start.kind != Start::Kind::Sums)
                continue;
            sameStart =
                sameStart && !target.start.oneStatement && (first || target.start.statno == t.from);
            t.from = target.start.statno;
            first = false;
            cuts.push_back(target.todate.julian());
        }
        const bool lastJob = i + 1 == jobs.size();
        const bool oneTarget = job.targets.size() == 1;
        // Day totals: none, reduced (one target, not the last account), or
        // whole (row by row, as the index pass keeps them).
        const bool days = job.dayTarget != Job::kNoDayTarget;
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        t.buckets = sameStart && (!days || (oneTarget && !lastJob)) && cuts.size() <= kBucketDates;
        t.reduced = t.buckets && days;
        if (t.buckets) {
            t.cutCount = cuts.size();
            std::copy(cuts.begin(), cuts.end(), t.cuts.begin());
            if (t.reduced) {
                t.until = job.targets.front().todate.julian();
                t.testFrom = std::min(today, t.until + 1);
            }
        }
        tallies.push_back(std::move(t));
    }
    std::stable_sort(tallies.begin(), tallies.end(),
                     [](const Tally& a, const Tally& b) { return a.bankno < b.bankno; });

    // The first tally of each account number; those of the same number follow.
    std::vector<std::int32_t> direct;
    std::unordered_map<std::int64_t, std::int32_t> hashed;
    for (std::size_t i = tallies.size(); i-- > 0;) {
        const std::int64_t b = tallies[i].bankno;
        if (b >= 0 && b < kDirectAccounts) {
            if (direct.size() <= static_cast<std::size_t>(b))
                direct.resize(static_cast<std::size_t>(b) + 1, -1);
            direct[static_cast<std::size_t>(b)] = static_cast<std::int32_t>(i);
        } else {
            hashed[b] = static_cast<std::int32_t>(i);
        }
    }
    auto firstTally = [&](std::int64_t b) -> std::int32_t {
        if (b >= 0 && b < kDirectAccounts)
            return static_cast<std::size_t>(b) < direct.size() ? direct[static_cast<std::size_t>(b)]
                                                               : -1;
        const auto it = hashed.find(b);
        return it == hashed.end() ? -1 : it->second;
    };

    Table& trans = m_session.tables.table("trans");
    const TransFields f(trans);
    const int amountScale = trans.fields()[static_cast<std::size_t>(f.amount)].decimals;
    for (Tally& t : tallies)
        t.scale = amountScale;
    trans.setOrder("");
    const std::uint64_t total = trans.recCount();
    platform::ProgressPass progress(m_session.progress(), m_progressCaption, total);
    const std::uint64_t stride = std::clamp<std::uint64_t>(total / 64, 1, kProgressStride);
    std::uint64_t rows = 0;
    std::uint64_t untilReport = stride; // a count down, not a division per row
    // Table::scan: records in record order, deleted ones hidden as a walk
    // hides them, each decoding only the five fields read here.
    trans.scan([&](const tablestore::ScanRecord& r) {
        ++rows;
        if (--untilReport == 0) {
            untilReport = stride;
            progress.reached(rows);
        }
        const Decimal bankno = r.number(f.bankno); // NULL reads as 0, as before
        const std::int32_t at = firstTally(bankno.toInt());
        if (at < 0)
            return true;
        const std::size_t first = static_cast<std::size_t>(at);
        if (tallies[first].exactBankno != bankno)
            return true;
        const std::string_view xtypeBytes = r.bytes(f.xtype);
        const char xtype = xtypeBytes.empty() ? ' ' : xtypeBytes.front();
        const bool debit = xtype == 'D';
        if (!(debit | (xtype == 'C'))) // one test: C and D come in any order
            return true;               // counts nowhere
        const std::int64_t statno = r.number(f.statno).toInt();
        const Date effdt = r.date(f.effdt);
        const Decimal amount = r.number(f.amount);
        for (std::size_t i = first;
             i < tallies.size() && tallies[i].bankno == tallies[first].bankno; ++i) {
            Tally& t = tallies[i];
            if (t.buckets)
                t.add(statno, effdt.julian(), amount, debit);
            else
                apply(*t.job, statno, effdt, true, debit ? -amount : amount);
        }
        return true;
    });
    m_counts.transRead += rows;
    progress.finished();
    for (Tally& t : tallies)
        if (t.buckets)
            t.finish();
    for (Job& job : jobs)
        job.collectDays();
}

} // namespace cofferly::home
