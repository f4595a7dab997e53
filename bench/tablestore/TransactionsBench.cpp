// The table store against SQLite on the suite's largest shape: a
// transactions table of 1,000,000 rows with the tags BxSno
// (STR(bankno)+STR(statno)), bxCno (STR(bankno)+cheqno) and cheqdt, and the
// same rows in SQLite with equivalent indexes. Both run in this process, so
// the ratios between the pairs are what to read.
//
// Rows: 100 accounts of about 10,000 transactions each, 50 statements per
// account, amounts as exact hundredths (SQLite: integer cents).
//
// Environment: COFFERLY_BENCH_DIR (work folder, default the system temp
// folder; the generated files are kept there for later runs),
// COFFERLY_BENCH_ROWS (default 1000000).
#include "tablestore/Table.h"
#include "tablestore/cdx/CdxIndex.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace fs = std::filesystem;
using namespace cofferly;
using namespace cofferly::tablestore;

namespace {

// With makeRow drawing evenly from both ranges, a million rows give about 200 for each pair of
// bankno and statno.
constexpr int kAccounts = 100;
constexpr int kStatementsPerAccount = 50;

// One generated transaction, the common source for both stores. rowValues and RowView turn it into
// table fields and bindRow into SQL parameters, so a new member has to be added in all three.
struct Row {
    int bankno;
    int statno;
    std::string cheqno; // 10 characters
    Date cheqdt;
    Date effdt;
    std::int64_t cents;
    char xtype;
};

// Makes the next row of a sequence. Each call takes six draws from rng in a fixed order, so row i
// comes out the same only if the generator had the same seed and all earlier rows were made first.
// This lets the table, its index, the SQLite copy and the look-up sample be generated separately
// and still agree.
Row makeRow(std::uint32_t i, std::mt19937_64& rng) {
    Row r;
    r.bankno = static_cast<int>(rng() % kAccounts) + 1;
    r.statno = static_cast<int>(rng() % kStatementsPerAccount) + 1;
    // Depends on i alone: 0 gives 100000, and 900005 gives 100005, as the numbers repeat after
    // 900,000 rows. The blanks added next fill the 10 characters of the field.
    r.cheqno = std::to_string(100000 + i % 900000);
    r.cheqno.resize(10, ' ');
    // Dates run from 2015-01-01 to 2024-12-28, and effdt follows at most 4 days later.
    r.cheqdt = Date::fromYmd(2015, 1, 1).addDays(static_cast<int>(rng() % 3650));
    r.effdt = r.cheqdt.addDays(static_cast<int>(rng() % 5));
    r.cents = static_cast<std::int64_t>(rng() % 500000);
    r.xtype = (rng() & 1) ? 'D' : 'C';
    return r;
}

// The order is a contract with RowView::fieldValue, which answers by position: BANKNO is 0 and
// XTYPE is 6.
std::vector<FieldDef> transFields() {
    auto f = [](const char* n, FieldType t, int w, int d = 0) {
        FieldDef x;
        x.name = n;
        x.type = t;
        x.width = w;
        x.decimals = d;
        return x;
    };
    return {f("BANKNO", FieldType::Numeric, 5),    f("STATNO", FieldType::Numeric, 6),
            f("CHEQNO", FieldType::Character, 10), f("CHEQDT", FieldType::Date, 8),
            f("EFFDT", FieldType::Date, 8),        f("AMOUNT", FieldType::Numeric, 12, 2),
            f("XTYPE", FieldType::Character, 1)};
}

// The indexes in buildSqlite are the counterparts of these tags, so a key changed here needs the
// same change there to keep the comparison even.
std::vector<TagDef> transTags() {
    auto t = [](const char* n, const char* k) {
        TagDef d;
        d.name = n;
        d.keyExpr = k;
        return d;
    };
    return {t("BxSno", "STR(bankno)+STR(statno)"), t("bxCno", "STR(bankno)+cheqno"),
            t("cheqdt", "cheqdt")};
}

// Values keyed by field name for appendFrom and appendBatch. Decimal(r.cents, 2) only places the
// point, so nothing is rounded: 123456 cents become 1234.56.
std::vector<std::pair<std::string, FieldValue>> rowValues(const Row& r) {
    return {{"bankno", Decimal::fromInt(r.bankno)},
            {"statno", Decimal::fromInt(r.statno)},
            {"cheqno", r.cheqno},
            {"cheqdt", r.cheqdt},
            {"effdt", r.effdt},
            {"amount", Decimal(r.cents, 2)},
            {"xtype", std::string(1, r.xtype)}};
}

// Shows a Row to the index builder as if it were a stored record, so the keys can be made without
// reading the table. It keeps a reference, so the Row has to outlive the view.
class RowView final : public RecordView {
public:
    RowView(const Row& r, std::uint32_t recno) : m_r(r), m_recno(recno) {}
    FieldValue fieldValue(int i) const override {
        switch (i) {
        case 0:
            return Decimal::fromInt(m_r.bankno);
        case 1:
            return Decimal::fromInt(m_r.statno);
        case 2:
            return m_r.cheqno;
        case 3:
            return m_r.cheqdt;
        case 4:
            return m_r.effdt;
        case 5:
            return Decimal(m_r.cents, 2);
        default:
            return std::string(1, m_r.xtype);
        }
    }
    bool isDeleted() const override { return false; }
    std::uint32_t recNo() const override { return m_recno; }

private:
    const Row& m_r;
    std::uint32_t m_recno;
};

// A bulk load the way this format is loaded: append the records to a table
// without tags, then build the structural index in one pass (reindex).
// Appending with the three tags kept is measured on its own below.
void buildTable(const fs::path& dbf, std::uint32_t rows, std::uint64_t seed) {
    fs::path cdxPath = fs::path(dbf).replace_extension(".cdx");
    // The work is skipped only when both files exist; with one of them, both are made anew.
    // Nothing compares their content, so after a change to makeRow, the fields or the tags the
    // work folder has to be emptied by hand.
    if (fs::exists(dbf) && fs::exists(cdxPath))
        return;
    fs::remove(dbf);
    fs::remove(cdxPath);
    {
        // Creates the empty table and closes it at once, so that it can be reopened exclusively.
        // The end of this block closes it again before the index is built and the header byte is
        // changed through a separate stream.
        createTable(dbf.string(), transFields()).reset();
        auto t = openTable(dbf.string(), OpenMode::Exclusive);
        std::mt19937_64 rng(seed);
        for (std::uint32_t i = 0; i < rows; ++i)
            t->appendFrom(rowValues(makeRow(i, rng)));
    }
    auto index = cdx::CdxIndex::create(cdxPath.string(), transFields(), transTags());
    // The rows are generated again instead of read back. The generator is made inside the callback
    // from the same seed, so a call starts at row 0 and repeats the rows just appended.
    index->rebuild([&](const cdx::RecordVisitor& visit) {
        std::mt19937_64 rng(seed);
        for (std::uint32_t i = 0; i < rows; ++i) {
            Row r = makeRow(i, rng);
            // Record numbers start at 1, so row 0 is record 1. They have to follow the append
            // order above, or the tags would point at the wrong records.
            visit(RowView(r, i + 1));
        }
    });
    // Table flag 0x01 (header byte 28): the table has a structural index.
    std::fstream f(dbf, std::ios::in | std::ios::out | std::ios::binary);
    char flags = 0;
    f.seekg(28);
    f.read(&flags, 1);
    // Sets bit 0 and keeps the other flags: 0x02 becomes 0x03. The seek that follows returns to
    // byte 28 and also lets the stream change from reading to writing.
    flags = static_cast<char>(flags | 0x01);
    f.seekp(28);
    f.write(&flags, 1);
}

// Runs one or more statements separated by semicolons. The message is copied before sqlite3_free
// releases SQLite's buffer, and only then thrown.
void execOrThrow(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string m = err ? err : "sqlite error";
        sqlite3_free(err);
        throw std::runtime_error(m);
    }
}

// Parameters count from 1 and follow the column order of trans; dates go in as day numbers.
void bindRow(sqlite3_stmt* ins, const Row& r) {
    sqlite3_bind_int(ins, 1, r.bankno);
    sqlite3_bind_int(ins, 2, r.statno);
    // The copy made by SQLITE_TRANSIENT is needed: buildSqlite passes a temporary Row that is gone
    // before sqlite3_step runs. Lengths are explicit here and for xtype, which is a single
    // character without a terminating zero.
    sqlite3_bind_text(ins, 3, r.cheqno.c_str(), 10, SQLITE_TRANSIENT);
    sqlite3_bind_int(ins, 4, r.cheqdt.julian());
    sqlite3_bind_int(ins, 5, r.effdt.julian());
    sqlite3_bind_int64(ins, 6, r.cents);
    sqlite3_bind_text(ins, 7, &r.xtype, 1, SQLITE_TRANSIENT);
}

// Loads the rows in one transaction and creates the indexes afterwards, which spares a commit per
// row and index upkeep during the load. An existing file is kept as it is. The seed has to be the
// one buildTable got for the same rows.
void buildSqlite(const fs::path& path, std::uint32_t rows, std::uint64_t seed) {
    if (fs::exists(path))
        return;
    sqlite3* db = nullptr;
    sqlite3_open(path.string().c_str(), &db);
    execOrThrow(db, "CREATE TABLE trans(bankno INTEGER, statno INTEGER, cheqno TEXT,"
                    " cheqdt INTEGER, effdt INTEGER, amount INTEGER, xtype TEXT)");
    execOrThrow(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO trans VALUES(?,?,?,?,?,?,?)", -1, &ins, nullptr);
    std::mt19937_64 rng(seed);
    for (std::uint32_t i = 0; i < rows; ++i) {
        bindRow(ins, makeRow(i, rng));
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    execOrThrow(db, "COMMIT");
    execOrThrow(
        db, "CREATE INDEX bxsno ON trans(bankno, statno);"
            " CREATE INDEX bxcno ON trans(bankno, cheqno); CREATE INDEX cheqdt ON trans(cheqdt)");
    sqlite3_close(db);
}

// The generated files, made once per run folder.
struct Data {
    fs::path dir;
    fs::path dbf;      // with its .cdx
    fs::path smallDbf; // 10,000 rows, for the open benchmark
    fs::path sqlite;
    std::uint32_t rows = 0;
    std::vector<Row> sample;     // rows whose keys exist, for the look-ups
    std::int64_t centsTotal = 0; // the sum of every amount, that each full scan must find
};

// The static local is initialised on the first call, which generates whatever files are missing;
// later calls return the same object at once.
Data& data() {
    static Data d = [] {
        Data x;
        const char* dir = std::getenv("COFFERLY_BENCH_DIR");
        const char* rows = std::getenv("COFFERLY_BENCH_ROWS");
        x.rows = rows ? static_cast<std::uint32_t>(std::strtoul(rows, nullptr, 10)) : 1000000u;
        // The row count is part of the folder name, so runs of different sizes keep separate
        // files; the default is cofferly-bench-1000000.
        x.dir = fs::path(dir ? dir : fs::temp_directory_path().string()) /
                ("cofferly-bench-" + std::to_string(x.rows));
        fs::create_directories(x.dir);
        x.dbf = x.dir / "trans.dbf";
        // Needs a folder of its own, since both tables are called trans.dbf.
        x.smallDbf = x.dir / "small" / "trans.dbf";
        fs::create_directories(x.smallDbf.parent_path());
        x.sqlite = x.dir / "trans.sqlite";
        buildTable(x.dbf, x.rows, 1);
        buildTable(x.smallDbf, 10000, 2);
        buildSqlite(x.sqlite, x.rows, 1);
        // Seed 1 again, as for the large table and SQLite, so the sampled keys exist in both and
        // centsTotal fits both. One row in 97 is kept, 10,310 of a million.
        std::mt19937_64 rng(1);
        for (std::uint32_t i = 0; i < x.rows; ++i) {
            Row r = makeRow(i, rng);
            x.centsTotal += r.cents;
            if (i % 97 == 0)
                x.sample.push_back(r);
        }
        return x;
    }();
    return d;
}

sqlite3* openSqlite() {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error instead of a new empty database. The
    // caller closes the handle.
    sqlite3_open_v2(data().sqlite.string().c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    return db;
}

// --- full scan summing amount ---------------------------------------------------

// The one-pass reader (Table::scan), as a pass over every record uses it.
void BM_Dbf_FullScanSum(benchmark::State& state) {
    auto t = openTable(data().dbf.string());
    int amount = t->fieldIndex("amount");
    for (auto _ : state) {
        Decimal sum;
        t->scan([&](const ScanRecord& r) {
            sum += r.number(amount);
            return true;
        });
        benchmark::DoNotOptimize(sum);
        // centsTotal counts hundredths, so scale 2 makes the two comparable: 12345 is 123.45.
        // SkipWithError does not leave a range-for loop by itself, hence the break.
        if (sum != Decimal(data().centsTotal, 2)) {
            state.SkipWithError("the sum differs from the generated amounts");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * data().rows);
}

// The same sum through the navigating interface (goTop, skip, value).
void BM_Dbf_FullScanSumCursor(benchmark::State& state) {
    auto t = openTable(data().dbf.string());
    int amount = t->fieldIndex("amount");
    for (auto _ : state) {
        Decimal sum;
        for (t->goTop(); !t->eof(); t->skip())
            sum += std::get<Decimal>(t->value(amount));
        benchmark::DoNotOptimize(sum);
        if (sum != Decimal(data().centsTotal, 2)) {
            state.SkipWithError("the sum differs from the generated amounts");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * data().rows);
}

void BM_Sqlite_FullScanSum(benchmark::State& state) {
    sqlite3* db = openSqlite();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sum(amount) FROM trans", -1, &st, nullptr);
    for (auto _ : state) {
        // An aggregate without GROUP BY gives one row, so a single step is enough, and the sum is
        // already in cents.
        sqlite3_step(st);
        const std::int64_t cents = sqlite3_column_int64(st, 0);
        benchmark::DoNotOptimize(cents);
        sqlite3_reset(st);
        if (cents != data().centsTotal) {
            state.SkipWithError("the sum differs from the generated amounts");
            break;
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * data().rows);
}

// --- 100,000 random exact seeks on BxSno ------------------------------------------

void BM_Dbf_RandomSeeks(benchmark::State& state) {
    auto t = openTable(data().dbf.string());
    t->setOrder("BxSno");
    const auto& sample = data().sample;
    int amount = t->fieldIndex("amount");
    // The same seed as in BM_Sqlite_RandomSeeks, so both sides look up the same keys in the same
    // order.
    std::mt19937 rng(42);
    std::int64_t found = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            const Row& r = sample[rng() % sample.size()];
            // Many rows share a key, so the seek may land on another row than r. The hit is
            // therefore counted and the amount not compared.
            if (t->seek(str(r.bankno) + str(r.statno))) {
                ++found;
                benchmark::DoNotOptimize(t->value(amount));
            }
        }
    }
    // Every seek has to hit, as the keys come from generated rows: 3 iterations need 300,000 hits.
    if (found != static_cast<std::int64_t>(state.iterations()) * 100000)
        state.SkipWithError("a seek missed an existing key");
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_Sqlite_RandomSeeks(benchmark::State& state) {
    sqlite3* db = openSqlite();
    sqlite3_stmt* st = nullptr;
    // LIMIT 1 matches the table side, which reads one record per key.
    sqlite3_prepare_v2(db, "SELECT amount FROM trans WHERE bankno=? AND statno=? LIMIT 1", -1, &st,
                       nullptr);
    const auto& sample = data().sample;
    std::mt19937 rng(42);
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            const Row& r = sample[rng() % sample.size()];
            sqlite3_bind_int(st, 1, r.bankno);
            sqlite3_bind_int(st, 2, r.statno);
            if (sqlite3_step(st) == SQLITE_ROW)
                benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
            sqlite3_reset(st);
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * 100000);
}

// --- one account's transactions from a seek ---------------------------------------

void BM_Dbf_AccountSum(benchmark::State& state) {
    auto t = openTable(data().dbf.string());
    t->setOrder("BxSno");
    int amount = t->fieldIndex("amount"), bankno = t->fieldIndex("bankno");
    int account = 1;
    std::int64_t rows = 0;
    for (auto _ : state) {
        // Moves on before use: from 1 it goes to 2, 3 and so on up to 100, and then 100 % 100 + 1
        // is 1 again.
        account = account % kAccounts + 1;
        Decimal sum;
        Decimal want = Decimal::fromInt(account);
        // str(account) is only the first part of the BxSno key. In that order an account's rows
        // lie side by side, so the loop begins at its first row and ends at another bankno or the
        // end of the table.
        t->seek(str(account));
        for (; !t->eof() && std::get<Decimal>(t->value(bankno)) == want; t->skip()) {
            sum += std::get<Decimal>(t->value(amount));
            ++rows;
        }
        benchmark::DoNotOptimize(sum);
    }
    // Accounts differ in size because bankno is drawn at random, so the rows are counted as they
    // are read.
    state.SetItemsProcessed(rows);
}

void BM_Sqlite_AccountSum(benchmark::State& state) {
    sqlite3* db = openSqlite();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT sum(amount), count(*) FROM trans WHERE bankno=?", -1, &st,
                       nullptr);
    int account = 1;
    std::int64_t rows = 0;
    for (auto _ : state) {
        account = account % kAccounts + 1;
        sqlite3_bind_int(st, 1, account);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int64(st, 0));
        rows += sqlite3_column_int64(st, 1);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    state.SetItemsProcessed(rows);
}

// --- appending 100,000 records with the three tags kept ---------------------------

fs::path freshCopy(const fs::path& src, const char* name) {
    fs::path dir = data().dir / name;
    // What an earlier run left goes first, so each append starts from the generated size, and the
    // shared files stay unchanged for the other benchmarks.
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (const char* ext : {".dbf", ".cdx"})
        fs::copy_file(fs::path(src).replace_extension(ext),
                      dir / fs::path(src).filename().replace_extension(ext));
    return dir / src.filename();
}

void BM_Dbf_Append100k(benchmark::State& state) {
    for (auto _ : state) {
        // Copying, opening and generating the rows stay out of the time; the appends and the flush
        // count.
        state.PauseTiming();
        fs::path copy = freshCopy(data().dbf, "append");
        auto t = openTable(copy.string(), OpenMode::Shared);
        std::mt19937_64 rng(99);
        std::vector<std::vector<std::pair<std::string, FieldValue>>> rows;
        // Row numbers go on after the existing ones: with a million rows, i = 0 passes 1000000 and
        // gets cheqno 200000. Seed 99 is common to the three append benchmarks, so they all add
        // the same rows.
        for (std::uint32_t i = 0; i < 100000; ++i)
            rows.push_back(rowValues(makeRow(data().rows + i, rng)));
        state.ResumeTiming();
        for (const auto& r : rows)
            t->appendFrom(r); // shared: header, record and index locks per append
        // Flushed inside the timing, just as the SQLite side times its COMMIT.
        t->flush();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

// The same 100,000 rows in one bulk append (Table::appendBatch): one
// header lock and header write, the keys merged sorted into the three tags.
void BM_Dbf_BulkAppend100k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::path copy = freshCopy(data().dbf, "bulk-append");
        auto t = openTable(copy.string(), OpenMode::Shared);
        std::mt19937_64 rng(99);
        std::vector<Table::NewRecord> rows;
        for (std::uint32_t i = 0; i < 100000; ++i)
            rows.push_back({rowValues(makeRow(data().rows + i, rng)), false});
        state.ResumeTiming();
        t->appendBatch(rows);
        t->flush();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void BM_Sqlite_Append100k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        fs::path dir = data().dir / "append-sqlite";
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::copy_file(data().sqlite, dir / "trans.sqlite");
        sqlite3* db = nullptr;
        sqlite3_open((dir / "trans.sqlite").string().c_str(), &db);
        sqlite3_stmt* ins = nullptr;
        // Prepared while the clock is stopped, so the timing covers the transaction, the
        // finalizing and the closing.
        sqlite3_prepare_v2(db, "INSERT INTO trans VALUES(?,?,?,?,?,?,?)", -1, &ins, nullptr);
        std::mt19937_64 rng(99);
        std::vector<Row> rows;
        for (std::uint32_t i = 0; i < 100000; ++i)
            rows.push_back(makeRow(data().rows + i, rng));
        state.ResumeTiming();
        execOrThrow(db, "BEGIN"); // one transaction for all rows
        for (const Row& r : rows) {
            bindRow(ins, r);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        execOrThrow(db, "COMMIT");
        // sqlite3_close refuses while a statement is open, so the finalize comes first.
        sqlite3_finalize(ins);
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

// --- opening the table with its CDX ------------------------------------------------

void BM_Dbf_Open(benchmark::State& state) {
    // Argument 0 takes the 10,000-row table and 1 the full one, which shows how the cost of
    // opening grows with size.
    fs::path p = state.range(0) ? data().dbf : data().smallDbf;
    for (auto _ : state) {
        auto t = openTable(p.string());
        t->setOrder("BxSno");
        benchmark::DoNotOptimize(t->recCount());
    }
    state.SetLabel(state.range(0) ? "all rows" : "10k rows");
}

void BM_Sqlite_Open(benchmark::State& state) {
    for (auto _ : state) {
        sqlite3* db = openSqlite();
        sqlite3_stmt* st = nullptr;
        // SQLite reads the schema when a statement is first prepared, not on opening, so without
        // this step the benchmark would time little more than making a handle.
        sqlite3_prepare_v2(db, "SELECT amount FROM trans WHERE bankno=? AND statno=?", -1, &st,
                           nullptr);
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}

} // namespace

BENCHMARK(BM_Dbf_FullScanSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_FullScanSumCursor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_FullScanSum)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_RandomSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Sqlite_RandomSeeks)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dbf_AccountSum)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_AccountSum)->Unit(benchmark::kMicrosecond);
// One iteration each, as every pass copies the whole data set. Iterations(1) also adds
// /iterations:1 to the reported name, which main has to repeat.
BENCHMARK(BM_Dbf_Append100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Dbf_BulkAppend100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Sqlite_Append100k)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Dbf_Open)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sqlite_Open)->Unit(benchmark::kMicrosecond);

// The names have to equal the reported ones, arguments included. BM_Sqlite_FullScanSum and
// BM_Sqlite_Append100k each serve two ratios. The open ratio uses argument 1, the full table, and
// is called open_1m even when COFFERLY_BENCH_ROWS sets another count.
int main(int argc, char** argv) {
    return cofferly::bench::runWithRatios(
        argc, argv,
        {{"full_scan_sum", "BM_Dbf_FullScanSum", "BM_Sqlite_FullScanSum"},
         {"full_scan_sum_cursor", "BM_Dbf_FullScanSumCursor", "BM_Sqlite_FullScanSum"},
         {"random_seeks", "BM_Dbf_RandomSeeks", "BM_Sqlite_RandomSeeks"},
         {"account_sum", "BM_Dbf_AccountSum", "BM_Sqlite_AccountSum"},
         {"append_100k", "BM_Dbf_Append100k/iterations:1", "BM_Sqlite_Append100k/iterations:1"},
         {"bulk_append_100k", "BM_Dbf_BulkAppend100k/iterations:1",
          "BM_Sqlite_Append100k/iterations:1"},
         {"open_1m", "BM_Dbf_Open/1", "BM_Sqlite_Open"}});
}
