#pragma once
// The benchmark's data: 100 accounts with 10,000 transactions each
// (1,000,000), statements month by month, written once into a DBF data
// folder and the same rows into a SQLite file beside it. Two folders share
// everything but the statements' reconciled flags: "anchored" (every
// statement but the current one reconciled) and "plain" (none reconciled).

#include "tablestore/Date.h"

#include <string>

namespace cofferly::bench {

inline constexpr int kAccounts = 100;
inline constexpr int kTransPerAccount = 10'000;
// The first transaction is this many days before today, the last about a
// month after it.
inline constexpr int kHistoryDays = 1000;
inline constexpr int kFutureDays = 30;

Date benchToday();

struct BenchFolders {
    std::string anchored; // data folder, ends in "/"
    std::string plain;
    // One SQLite file with the same rows: trans, and the statements as
    // bankstat_anchored and bankstat_plain; amounts in cents, dates as
    // Julian day numbers (0 = empty).
    std::string sqlite;
};

// Builds the folders under `root` unless a finished build is there already.
BenchFolders ensureBenchData(const std::string& root);

} // namespace cofferly::bench
