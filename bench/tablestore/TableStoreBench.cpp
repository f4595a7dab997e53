// Table-store speed against SQLite in the same run: appends that keep two
// tags right, seeks on a compound character key, and a walk in tag order.
// Both sides run without fsync (our engine syncs only on flush(); SQLite
// with synchronous=OFF), each append or insert being its own commit.

#include "tablestore/Table.h"

#include "Ratios.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace cofferly;
using namespace cofferly::tablestore;

// A fresh temporary folder, deleted with its contents at the end of the scope. Declare it before
// the table that lives in it: locals are destroyed in reverse order, so the table closes before
// its folder goes.
struct Dir {
    Dir() {
        std::string t = (fs::temp_directory_path() / "ts-bench-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so the path is taken only after the
        // call.
        if (!mkdtemp(t.data()))
            std::abort();
        path = t;
    }
    ~Dir() { fs::remove_all(path); }
    fs::path path;
};

// The benchmark names in main end in this number, so the two have to change together.
constexpr int kRows = 20000;

// Spreads the rows over 50 banknos, interleaved in the file: row 123 gets bankno 23, statno 2,
// amount 8.61 and statref 123. With 20000 rows each bankno has statnos 0 to 399. makeSqlite has to
// use the same formulas, or the two sides hold different data.
std::unique_ptr<Table> makeTable(const fs::path& dir, int rows) {
    FieldDef bankno{"bankno", FieldType::Numeric, 10, 0};
    FieldDef statno{"statno", FieldType::Numeric, 6, 0};
    FieldDef amount{"amount", FieldType::Numeric, 12, 2};
    FieldDef ref{"statref", FieldType::Character, 20, 0};
    TagDef bx{"BxSno", "STR(bankno)+STR(statno)"};
    // The same key as BxSno but descending, like the index named last in makeSqlite, so a bankno's
    // highest statno comes first.
    TagDef last{"laststatno", "STR(bankno)+STR(statno)", {}, true};
    auto t =
        createTable((dir / "bankstat.dbf").string(), {bankno, statno, amount, ref}, {bx, last});
    for (int i = 0; i < rows; ++i)
        t->appendFrom({{"bankno", Decimal::fromInt(i % 50)},
                       {"statno", Decimal::fromInt(i / 50)},
                       {"amount", Decimal(i * 7, 2)},
                       {"statref", std::to_string(i)}});
    return t;
}

sqlite3* makeSqlite(const fs::path& dir, int rows) {
    sqlite3* db = nullptr;
    sqlite3_open((dir / "bankstat.db").string().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA synchronous=OFF; CREATE TABLE bankstat(bankno INT, statno INT, amount "
                 "TEXT, statref TEXT);"
                 "CREATE INDEX bxsno ON bankstat(bankno, statno); CREATE INDEX last ON "
                 "bankstat(bankno DESC, statno DESC);",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO bankstat VALUES(?,?,?,?)", -1, &ins, nullptr);
    // No BEGIN surrounds the loop, so each insert commits by itself.
    for (int i = 0; i < rows; ++i) {
        sqlite3_bind_int(ins, 1, i % 50);
        sqlite3_bind_int(ins, 2, i / 50);
        std::string a = Decimal(i * 7, 2).toString(), r = std::to_string(i);
        // SQLITE_TRANSIENT makes SQLite copy the text, as a and r end with this pass of the loop.
        sqlite3_bind_text(ins, 3, a.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins, 4, r.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_step(ins);
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    return db;
}

void BM_DbfAppendTwoTags(benchmark::State& state) {
    // Making the folder, closing the table and deleting the files fall inside the timing too, as
    // they do on the SQLite side.
    for (auto _ : state) {
        Dir d;
        auto t = makeTable(d.path, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(t->recCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DbfAppendTwoTags)->Arg(kRows)->Unit(benchmark::kMillisecond);

void BM_SqliteInsertTwoIndexes(benchmark::State& state) {
    for (auto _ : state) {
        Dir d;
        sqlite3* db = makeSqlite(d.path, static_cast<int>(state.range(0)));
        sqlite3_close(db);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SqliteInsertTwoIndexes)->Arg(kRows)->Unit(benchmark::kMillisecond);

void BM_DbfSeekLastStatement(benchmark::State& state) {
    Dir d;
    auto t = makeTable(d.path, kRows);
    t->setOrder("laststatno");
    int i = 0;
    for (auto _ : state) {
        // The key is only the bankno half of the tag expression, so the seek stops at the first
        // entry of that bankno, which in this descending order is its highest statno, 399.
        benchmark::DoNotOptimize(t->seek(str(Decimal::fromInt(i++ % 50))));
        benchmark::DoNotOptimize(t->number("statno"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DbfSeekLastStatement);

void BM_SqliteSelectLastStatement(benchmark::State& state) {
    Dir d;
    sqlite3* db = makeSqlite(d.path, kRows);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(
        db, "SELECT statno FROM bankstat WHERE bankno=? ORDER BY bankno DESC, statno DESC LIMIT 1",
        -1, &q, nullptr);
    int i = 0;
    for (auto _ : state) {
        sqlite3_bind_int(q, 1, i++ % 50);
        sqlite3_step(q);
        benchmark::DoNotOptimize(sqlite3_column_int(q, 0));
        // The statement has to be reset before the next pass can bind it again.
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSelectLastStatement);

void BM_DbfWalkTagOrder(benchmark::State& state) {
    Dir d;
    auto t = makeTable(d.path, kRows);
    t->setOrder("BxSno");
    for (auto _ : state) {
        Decimal sum;
        // Tag order jumps through the file: bankno 0 comes first, in the rows written at i = 0,
        // 50, 100 and so on. The walk therefore pays for scattered record reads as well as for the
        // index.
        for (t->goTop(); !t->eof(); t->skip())
            sum += t->number("amount");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_DbfWalkTagOrder)->Unit(benchmark::kMillisecond);

void BM_SqliteScanOrdered(benchmark::State& state) {
    Dir d;
    sqlite3* db = makeSqlite(d.path, kRows);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT amount FROM bankstat ORDER BY bankno, statno", -1, &q, nullptr);
    for (auto _ : state) {
        Decimal sum;
        // The column text belongs to SQLite and lasts only until the next step or reset, so it is
        // parsed at once.
        while (sqlite3_step(q) == SQLITE_ROW)
            sum += *Decimal::parse(reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        sqlite3_reset(q);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_SqliteScanOrdered)->Unit(benchmark::kMillisecond);

} // namespace

// Each entry gives a ratio's name, our benchmark and its SQLite partner, by their registered
// names; Arg(kRows) is what adds /20000.
int main(int argc, char** argv) {
    return cofferly::bench::runWithRatios(
        argc, argv,
        {{"append_two_tags", "BM_DbfAppendTwoTags/20000", "BM_SqliteInsertTwoIndexes/20000"},
         {"seek_last_statement", "BM_DbfSeekLastStatement", "BM_SqliteSelectLastStatement"},
         {"walk_tag_order", "BM_DbfWalkTagOrder", "BM_SqliteScanOrdered"}});
}
