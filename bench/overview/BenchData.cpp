/*
 * Generates a reproducible ledger once and stores it both as DBF table folders and as a SQLite
 * file, so that both sides of a benchmark compute over equal rows. Each transaction goes to both
 * stores in one pass, while its signed amount is summed per account and month. Those sums then
 * chain into the statements' opening balances, so statements must be written after the
 * transactions. The plain folder is copied from the anchored one at the end, and a marker written
 * last tells later calls that the build finished.
 */
#include "BenchData.h"

#include "foundation/TableDictionary.h"
#include "tablestore/Table.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace cofferly::bench {

namespace fs = std::filesystem;
using tablestore::FieldValue;

Date benchToday() {
    return Date::fromYmd(2026, 6, 15);
}

namespace {

// Statement number of rows dated after today. They enter no opening balance, but being above the
// real numbers (1 to 34) they still count in sums taken from a statement onwards.
constexpr int kUnfiled = 999997;

struct Stmt {
    int bankno;
    int statno;
    std::int64_t openingCents;
    Date statdt; // empty for the current statement
};

// Calendar months, days ignored: from 19 September 2023 to 15 June 2026 it is 3 * 12 - 3 = 33.
int monthIndex(const Date& first, const Date& d) {
    return (d.year() - first.year()) * 12 + (d.month() - first.month());
}

// Counts from the first of the month, so adding months cannot land on a day the target month
// lacks; index 5 from September 2023 gives 29 February 2024.
Date monthEnd(const Date& first, int index) {
    const Date start = Date::fromYmd(first.year(), first.month(), 1).addMonths(index);
    return Date::fromYmd(start.year(), start.month(),
                         Date::daysInMonth(start.year(), start.month()));
}

Decimal cents(std::int64_t c) {
    return Decimal(c, 2);
}

void check(int rc, sqlite3* db, const char* what) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) {
    check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db, sql);
}

// The current statement has no date, so it stays incomplete even when reconciled is true; with
// false the dates remain and just the flag is cleared.
void writeBankstat(const std::string& folder, const std::vector<Stmt>& stmts, bool reconciled) {
    auto t = TableDictionary::standard().createTable(folder, "bankstat");
    for (const Stmt& s : stmts)
        t->appendFrom({{"bankno", Decimal::fromInt(s.bankno)},
                       {"statno", Decimal::fromInt(s.statno)},
                       {"openingbal", cents(s.openingCents)},
                       {"complete", reconciled && !s.statdt.isEmpty()},
                       {"statdt", s.statdt},
                       {"statref", std::to_string(s.statno)}});
    t->flush();
}

} // namespace

BenchFolders ensureBenchData(const std::string& root) {
    BenchFolders f{root + "/anchored/", root + "/plain/", root + "/overview.sqlite"};
    // A build that stopped halfway has no marker, so everything under root is deleted and redone.
    // A finished one is reused as is: changed constants or generator code take effect once the
    // marker is removed.
    const std::string marker = root + "/complete";
    if (fs::exists(marker))
        return f;
    fs::remove_all(root);
    fs::create_directories(f.anchored);
    fs::create_directories(f.plain);
    std::fprintf(stderr, "building the benchmark data in %s ...\n", root.c_str());

    const Date today = benchToday();
    const Date first = today.addDays(-kHistoryDays);
    const int span = kHistoryDays + kFutureDays;
    // With the first day on 19 September 2023 this is 33, which gives each account 34 statements.
    const int currentMonth = monthIndex(first, today);

    const auto& dict = TableDictionary::standard();
    for (const char* name : {"wsecuser", "bankgrps", "mybkgrps"})
        dict.createTable(f.anchored, name).reset();
    {
        auto currency = dict.createTable(f.anchored, "currency");
        currency->appendFrom(
            {{"moneycode", std::string("GBP")}, {"moneyname", std::string("Pound")}});
        currency->appendFrom(
            {{"moneycode", std::string("EUR")}, {"moneyname", std::string("Euro")}});
        currency->flush();
        auto banks = dict.createTable(f.anchored, "banks");
        for (int b = 1; b <= kAccounts; ++b) {
            char desc[32];
            std::snprintf(desc, sizeof desc, "Account %03d", b);
            banks->appendFrom({{"bankno", Decimal::fromInt(b)},
                               {"bank_desc", std::string(desc)},
                               {"accountno", std::to_string(40000000 + b)},
                               {"acctype", std::string("CURR")},
                               {"moneycode", std::string(b <= 80 ? "GBP" : "EUR")},
                               {"ovrdrftlmt", Decimal::fromInt(500)},
                               {"active", true}});
        }
        banks->flush();
    }

    sqlite3* db = nullptr;
    check(sqlite3_open(f.sqlite.c_str(), &db), db, "open");
    // Without journal and syncing the load is fast, but a crash can ruin the file; the absent
    // marker then forces a rebuild. One transaction spans the inserts up to the COMMIT.
    exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
             "CREATE TABLE trans(transno INTEGER, bankno INTEGER, statno INTEGER, effdt INTEGER,"
             " xtype TEXT, amount INTEGER);"
             "CREATE TABLE bankstat_anchored(bankno INTEGER, statno INTEGER, openingbal INTEGER,"
             " complete INTEGER, statdt INTEGER);"
             "CREATE TABLE bankstat_plain(bankno INTEGER, statno INTEGER, openingbal INTEGER,"
             " complete INTEGER, statdt INTEGER);"
             "BEGIN;");
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT INTO trans VALUES(?,?,?,?,?,?)", -1, &ins, nullptr), db,
          "prepare");

    // Statement sums per account and month, to give each statement its
    // opening balance.
    std::vector<std::vector<std::int64_t>> monthSum(kAccounts + 1,
                                                    std::vector<std::int64_t>(currentMonth + 1));
    // One generator per account with its own seed, so an account's amounts do not depend on how
    // many accounts there are.
    std::vector<std::mt19937_64> rng;
    for (int b = 0; b <= kAccounts; ++b)
        rng.emplace_back(1000 + b);
    {
        auto trans = dict.createTable(f.anchored, "trans");
        std::int64_t transno = 0;
        // Interleaved by date, as transactions are entered: an account's rows
        // are spread over the whole file.
        for (int i = 0; i < kTransPerAccount; ++i) {
            // Spreads the rows evenly over 1,030 days: row 5,000 falls on day 515, the last,
            // 9,999, on day 1,029, which is 29 days after today.
            const Date effdt =
                first.addDays(static_cast<int>(std::int64_t(i) * span / kTransPerAccount));
            const int month = monthIndex(first, effdt);
            const int statno = effdt > today ? kUnfiled : month + 1;
            for (int b = 1; b <= kAccounts; ++b) {
                auto& r = rng[b];
                const char xtype = r() % 2 ? 'C' : 'D';
                const std::int64_t amount = 100 + static_cast<std::int64_t>(r() % 50000);
                trans->appendFrom({{"transno", Decimal::fromInt(++transno)},
                                   {"bankno", Decimal::fromInt(b)},
                                   {"statno", Decimal::fromInt(statno)},
                                   {"cheqno", std::to_string(transno % 100000)},
                                   {"cheqdt", effdt},
                                   {"effdt", effdt},
                                   {"amount", cents(amount)},
                                   {"xtype", std::string(1, xtype)}});
                // Also keeps the index in range: dates run to 14 July 2026, month 34, while
                // monthSum ends at 33.
                if (statno != kUnfiled)
                    monthSum[b][month] += xtype == 'C' ? amount : -amount;
                sqlite3_bind_int64(ins, 1, transno);
                sqlite3_bind_int(ins, 2, b);
                sqlite3_bind_int(ins, 3, statno);
                sqlite3_bind_int(ins, 4, effdt.julian());
                sqlite3_bind_text(ins, 5, &xtype, 1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(ins, 6, amount);
                check(sqlite3_step(ins), db, "insert");
                sqlite3_reset(ins);
            }
        }
        trans->flush();
    }
    sqlite3_finalize(ins);

    std::vector<Stmt> stmts;
    for (int b = 1; b <= kAccounts; ++b) {
        // Each statement opens with the previous opening plus that month's credits less debits:
        // from 1,000.00, a September sum of -25.00 makes October open at 975.00.
        std::int64_t opening = 100000;
        for (int m = 0; m <= currentMonth; ++m) {
            stmts.push_back({b, m + 1, opening, m < currentMonth ? monthEnd(first, m) : Date()});
            opening += monthSum[b][m];
        }
    }
    writeBankstat(f.anchored, stmts, true);
    for (const char* table : {"bankstat_anchored", "bankstat_plain"}) {
        sqlite3_stmt* st = nullptr;
        const std::string sql = std::string("INSERT INTO ") + table + " VALUES(?,?,?,?,?)";
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), db, "prepare");
        const bool reconciled = std::string(table) == "bankstat_anchored";
        for (const Stmt& s : stmts) {
            sqlite3_bind_int(st, 1, s.bankno);
            sqlite3_bind_int(st, 2, s.statno);
            sqlite3_bind_int64(st, 3, s.openingCents);
            sqlite3_bind_int(st, 4, reconciled && !s.statdt.isEmpty());
            sqlite3_bind_int(st, 5, s.statdt.julian());
            check(sqlite3_step(st), db, "insert");
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
    }
    // Indexes come after the rows, which is cheaper than updating them on each insert, and before
    // ANALYZE, which gathers their statistics for the query planner.
    exec(db, "COMMIT;"
             "CREATE INDEX trans_bxsno ON trans(bankno, statno);"
             "CREATE INDEX bsa_bxsno ON bankstat_anchored(bankno, statno);"
             "CREATE INDEX bsp_bxsno ON bankstat_plain(bankno, statno);"
             "ANALYZE;");
    sqlite3_close(db);

    // The plain folder: the same files, statements never reconciled.
    for (const auto& entry : fs::directory_iterator(f.anchored)) {
        const std::string name = entry.path().filename().string();
        // The dot limits the match to the bankstat table's own files, whatever their extension;
        // writeBankstat creates this folder's version below.
        if (name.rfind("bankstat.", 0) != 0)
            fs::copy_file(entry.path(), f.plain + name, fs::copy_options::overwrite_existing);
    }
    writeBankstat(f.plain, stmts, false);
    std::ofstream(marker) << "ok\n";
    return f;
}

} // namespace cofferly::bench
