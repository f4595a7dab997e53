// The overview over 1,000,000 transactions (100 accounts, a statement a
// month), against SQLite computing the same balances with indexed queries.
//
//   Forecast/anchored   work tables + four-day forecast + list lines; each
//                       account's last reconciled statement bounds the rows read
//   Forecast/plain      the same with no reconciled statement: every row read
//   FullScan/plain      one pass over trans in record order (the yardstick)
//   RecordScan/plain    the same fields through Table::scan
//   Problems/*          the potential-problems pass (two-month horizon)
//   Sqlite*/*           the four balances per account by SQL
//   Switch/*            on the home screen as opened (plain folder): one
//                       change of view (to "Potential problems", which runs
//                       the problem pass), of account type, of currency or
//                       of horizon, each with the list refilled
//
// Counters: trans_read and statements_read per run (records the overview
// read), peak_rss_MB (the process's peak resident memory while the
// benchmark ran; trans is never held in memory).

#include "BenchData.h"

#include "home/model/AccountOverview.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace cofferly::bench {
namespace {

class CountingDialogs : public platform::Dialogs {
public:
    int messageBox(const std::string& text, int, const std::string&, int) override {
        std::fprintf(stderr, "unexpected box: %s\n", text.c_str());
        return platform::answer::kOk;
    }
    void notice(const std::string&, int) override {}
};

class BenchClock : public platform::Clock {
public:
    Date today() const override { return benchToday(); }
    DateTime now() const override { return DateTime(benchToday(), 12, 0, 0); }
};

// A session on one data folder, its tables open as the home screen opens them.
struct Folder {
    explicit Folder(const std::string& dir) : session(services()) {
        session.tables.settings.nearSearch = true;
        for (const char* name :
             {"trans", "bankstat", "banks", "currency", "wsecuser", "bankgrps", "mybkgrps"})
            session.tables.open(dir + name, name);
    }
    PlatformServices services() {
        PlatformServices s;
        s.dialogs = &dialogs;
        s.clock = &clock;
        return s;
    }
    CountingDialogs dialogs;
    BenchClock clock;
    Session session;
};

// Peak resident memory, reset before each benchmark (Linux clear_refs 5).
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
double statusMb(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = field;
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key, 0) == 0)
            return std::stod(line.substr(key.size())) / 1024.0;
    return 0;
}
// The peak counts the pages of the tables' file mappings that were touched
// (kernel page cache, dropped under memory pressure); the anonymous part is
// what the program itself holds.
double peakMb() {
    return statusMb("VmHWM:");
}
double anonMb() {
    return statusMb("RssAnon:");
}

// The four balances per account by SQL, following the same anchor rules.
class SqliteForecast {
public:
    SqliteForecast(const std::string& file, const std::string& bankstat) {
        sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READONLY, nullptr);
        prepare(m_last, "SELECT statno, openingbal FROM " + bankstat +
                            " WHERE bankno=?1 ORDER BY statno DESC LIMIT 1");
        prepare(m_byNo, "SELECT openingbal, complete, statdt FROM " + bankstat +
                            " WHERE bankno=?1 AND statno=?2");
        prepare(m_first, "SELECT statno, openingbal FROM " + bankstat +
                             " WHERE bankno=?1 ORDER BY statno LIMIT 1");
        const std::string sum = "SELECT COALESCE(SUM(CASE xtype WHEN 'C' THEN amount WHEN 'D' "
                                "THEN -amount ELSE 0 END), 0) FROM trans WHERE bankno=?1 ";
        prepare(m_sumFrom, sum + "AND statno>=?2 AND effdt<=?3");
        prepare(m_sumOne, sum + "AND statno=?2");
    }
    ~SqliteForecast() {
        for (sqlite3_stmt* s : {m_last, m_byNo, m_first, m_sumFrom, m_sumOne})
            sqlite3_finalize(s);
        sqlite3_close(m_db);
    }

    // Balance in cents of account `bankno` at `t`.
    std::int64_t balance(int bankno, const Date& t) {
        if (!row(m_last, bankno))
            return 0;
        std::int64_t held = sqlite3_column_int64(m_last, 0);
        std::int64_t heldOpening = sqlite3_column_int64(m_last, 1);
        for (std::int64_t n = held - 1;; --n) {
            if (!row(m_byNo, bankno, n))
                break;
            const Date dt = Date::fromJulian(sqlite3_column_int(m_byNo, 2));
            if (!sqlite3_column_int(m_byNo, 1) || dt.isEmpty() || dt.year() < 1950)
                break;
            if (dt < t)
                return heldOpening + sum(m_sumFrom, bankno, held, t);
            if (dt == t)
                return sqlite3_column_int64(m_byNo, 0) + sum(m_sumOne, bankno, n, t);
            held = n;
            heldOpening = sqlite3_column_int64(m_byNo, 0);
        }
        if (!row(m_first, bankno))
            return 0;
        const std::int64_t start = sqlite3_column_int64(m_first, 0);
        const std::int64_t opening = sqlite3_column_int64(m_first, 1);
        return opening + sum(m_sumFrom, bankno, start, t);
    }

private:
    void prepare(sqlite3_stmt*& s, const std::string& sql) {
        if (sqlite3_prepare_v2(m_db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(m_db));
    }
    bool row(sqlite3_stmt* s, int bankno, std::int64_t statno = 0) {
        sqlite3_reset(s);
        sqlite3_bind_int(s, 1, bankno);
        if (sqlite3_bind_parameter_count(s) > 1)
            sqlite3_bind_int64(s, 2, statno);
        return sqlite3_step(s) == SQLITE_ROW;
    }
    std::int64_t sum(sqlite3_stmt* s, int bankno, std::int64_t statno, const Date& t) {
        sqlite3_reset(s);
        sqlite3_bind_int(s, 1, bankno);
        sqlite3_bind_int64(s, 2, statno);
        if (sqlite3_bind_parameter_count(s) > 2)
            sqlite3_bind_int(s, 3, t.julian());
        sqlite3_step(s);
        return sqlite3_column_int64(s, 0);
    }

    sqlite3* m_db = nullptr;
    sqlite3_stmt *m_last = nullptr, *m_byNo = nullptr, *m_first = nullptr, *m_sumFrom = nullptr,
                 *m_sumOne = nullptr;
};

std::array<Date, 4> forecastDates() {
    const Date t = benchToday();
    return {t, t.addDays(1), t.addDays(2), t.addDays(3)};
}

void reportReads(benchmark::State& state, const home::ReadCounts& c, std::int64_t runs) {
    state.counters["trans_read"] = double(c.transRead) / double(runs);
    state.counters["statements_read"] = double(c.statementsRead) / double(runs);
    state.counters["peak_rss_MB"] = peakMb();
    state.counters["rss_anon_MB"] = anonMb();
}

void forecast(benchmark::State& state, const std::string& dir) {
    Folder f(dir);
    resetPeak();
    home::ReadCounts reads;
    std::int64_t runs = 0;
    for (auto _ : state) {
        home::AccountOverview view(f.session);
        view.start(); // work tables, groups, four-day forecast, list lines
        benchmark::DoNotOptimize(view.BKS.data());
        const auto& c = view.calculator().counts();
        reads.transRead += c.transRead;
        reads.statementsRead += c.statementsRead;
        ++runs;
    }
    reportReads(state, reads, runs);
}

void problems(benchmark::State& state, const std::string& dir) {
    Folder f(dir);
    home::AccountOverview view(f.session);
    view.mkWorkFiles();
    view.fillBGPS();
    view.showmode = "PROBLEMS";
    view.horizonRow = 4;
    resetPeak();
    home::ReadCounts reads;
    std::int64_t runs = 0;
    for (auto _ : state) {
        view.calculator().resetCounts();
        view.findprobs();
        view.fillBKS();
        reads.transRead += view.calculator().counts().transRead;
        reads.statementsRead += view.calculator().counts().statementsRead;
        ++runs;
    }
    reportReads(state, reads, runs);
}

// One change on the opened overview, as the screen's controls make it.
enum class Switch { View, Type, Currency, Horizon };

void switchOnce(benchmark::State& state, const std::string& dir, Switch what) {
    Folder f(dir);
    home::AccountOverview view(f.session);
    view.start();
    if (what == Switch::Horizon)
        view.chooseView("PROBLEMS");
    resetPeak();
    int n = 0;
    for (auto _ : state) {
        ++n;
        switch (what) {
        case Switch::View:
            // To "Potential problems" (the problem pass), timed; back to the
            // forecast (no pass) untimed.
            view.chooseView("PROBLEMS");
            state.PauseTiming();
            view.chooseView("FORECAST");
            state.ResumeTiming();
            break;
        case Switch::Type:
            view.clickAccTypeLabel(n % 2 ? 2 : 1); // "Current", "ALL Types"
            break;
        case Switch::Currency:
            view.currencyRow = 1 + n % static_cast<int>(view.MCDS.size());
            view.fillBKS();
            break;
        case Switch::Horizon:
            view.chooseHorizon(1 + n % static_cast<int>(view.REDDAYS.size()));
            break;
        }
        benchmark::DoNotOptimize(view.BKS.data());
    }
    state.counters["peak_rss_MB"] = peakMb();
}

// The five fields of trans the overview's passes read: bankno, statno,
// effdt, xtype, amount.
std::array<int, 5> passFields(const tablestore::Table& trans) {
    return {trans.requireField("bankno"), trans.requireField("statno"), trans.requireField("effdt"),
            trans.requireField("xtype"), trans.requireField("amount")};
}

void fullScan(benchmark::State& state, const std::string& dir) {
    Folder f(dir);
    auto& trans = f.session.tables.table("trans");
    const auto fields = passFields(trans);
    resetPeak();
    std::int64_t rows = 0;
    for (auto _ : state) {
        Decimal total;
        trans.setOrder("");
        for (trans.goTop(); !trans.eof(); trans.skip()) {
            for (int i = 0; i < 4; ++i)
                benchmark::DoNotOptimize(trans.value(fields[static_cast<std::size_t>(i)]));
            const auto amount = trans.value(fields[4]);
            if (const auto* a = std::get_if<Decimal>(&amount))
                total += *a;
            ++rows;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["trans_read"] = double(rows) / double(state.iterations());
    state.counters["peak_rss_MB"] = peakMb();
    state.counters["rss_anon_MB"] = anonMb();
}

// The same five fields through Table::scan, the one-pass reader the
// overview's pass uses: the yardstick without the walk's per-record cost.
void recordScan(benchmark::State& state, const std::string& dir) {
    Folder f(dir);
    auto& trans = f.session.tables.table("trans");
    const auto fields = passFields(trans);
    resetPeak();
    std::int64_t rows = 0;
    for (auto _ : state) {
        Decimal total;
        trans.scan([&](const tablestore::ScanRecord& r) {
            benchmark::DoNotOptimize(r.number(fields[0]));
            benchmark::DoNotOptimize(r.number(fields[1]));
            benchmark::DoNotOptimize(r.date(fields[2]));
            benchmark::DoNotOptimize(r.bytes(fields[3]));
            total += r.number(fields[4]);
            ++rows;
            return true;
        });
        benchmark::DoNotOptimize(total);
    }
    state.counters["trans_read"] = double(rows) / double(state.iterations());
    state.counters["peak_rss_MB"] = peakMb();
}

void sqliteForecast(benchmark::State& state, const std::string& file, const std::string& table) {
    SqliteForecast q(file, table);
    resetPeak();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int b = 1; b <= kAccounts; ++b)
            for (const Date& d : forecastDates())
                sum += q.balance(b, d);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["peak_rss_MB"] = peakMb();
    state.counters["rss_anon_MB"] = anonMb();
}

// The overview's forecast must agree with SQLite's to the cent.
bool verify(const std::string& dir, const std::string& file, const std::string& table) {
    Folder f(dir);
    home::AccountOverview view(f.session);
    view.start();
    SqliteForecast q(file, table);
    auto& wf = f.session.tables.table("wfAccounts");
    const auto dates = forecastDates();
    int rows = 0;
    for (wf.goTop(); !wf.eof(); wf.skip(), ++rows) {
        const int bankno = static_cast<int>(wf.number("bankno").toInt());
        for (int i = 0; i < 4; ++i) {
            const Decimal ours = wf.number("balance" + std::to_string(i + 1));
            const Decimal theirs(q.balance(bankno, dates[i]), 2);
            if (ours != theirs) {
                std::fprintf(stderr, "%s: account %d balance%d %s, SQLite %s\n", dir.c_str(),
                             bankno, i + 1, ours.toString(2).c_str(), theirs.toString(2).c_str());
                return false;
            }
        }
    }
    return rows == kAccounts;
}

} // namespace
} // namespace cofferly::bench

int main(int argc, char** argv) {
    using namespace cofferly::bench;
    const char* env = std::getenv("COFFERLY_BENCH_DATA");
    const BenchFolders f = ensureBenchData(env ? env : COFFERLY_BENCH_DATA_DIR);
    // Results are checked against SQLite first (COFFERLY_BENCH_NO_VERIFY=1
    // skips it, for profiling one benchmark).
    if (!std::getenv("COFFERLY_BENCH_NO_VERIFY") &&
        (!verify(f.anchored, f.sqlite, "bankstat_anchored") ||
         !verify(f.plain, f.sqlite, "bankstat_plain")))
        return 1;

    benchmark::RegisterBenchmark("Forecast/anchored", forecast, f.anchored)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SqliteForecast/anchored", sqliteForecast, f.sqlite,
                                 std::string("bankstat_anchored"))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Forecast/plain", forecast, f.plain)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SqliteForecast/plain", sqliteForecast, f.sqlite,
                                 std::string("bankstat_plain"))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("FullScan/plain", fullScan, f.plain)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("RecordScan/plain", recordScan, f.plain)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Problems/plain", problems, f.plain)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Problems/anchored", problems, f.anchored)
        ->Unit(benchmark::kMillisecond);

    for (auto [name, what] :
         {std::pair{"Switch/view", Switch::View}, std::pair{"Switch/type", Switch::Type},
          std::pair{"Switch/currency", Switch::Currency},
          std::pair{"Switch/horizon", Switch::Horizon}})
        benchmark::RegisterBenchmark(name, switchOnce, f.plain, what)
            ->Unit(benchmark::kMillisecond);

    // The forecast against SQLite's same balances, and each overview pass
    // against one plain scan of trans (the passes read trans once).
    return runWithRatios(argc, argv,
                         {{"forecast_anchored", "Forecast/anchored", "SqliteForecast/anchored"},
                          {"forecast_plain", "Forecast/plain", "SqliteForecast/plain"},
                          {"forecast_plain_vs_scan", "Forecast/plain", "FullScan/plain"},
                          {"problems_plain_vs_scan", "Problems/plain", "FullScan/plain"},
                          {"switch_view_vs_scan", "Switch/view", "FullScan/plain"},
                          {"switch_type_vs_scan", "Switch/type", "FullScan/plain"},
                          {"switch_currency_vs_scan", "Switch/currency", "FullScan/plain"},
                          {"switch_horizon_vs_scan", "Switch/horizon", "FullScan/plain"},
                          {"forecast_plain_vs_record_scan", "Forecast/plain", "RecordScan/plain"},
                          {"problems_plain_vs_record_scan", "Problems/plain", "RecordScan/plain"}});
}
