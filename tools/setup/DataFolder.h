#pragma once
// The data folder of a new installation: either empty tables or a
// demonstration database.
//
// The demonstration is built in memory first and then written, so that
// every number in it follows from two rules: the data is a pure function of
// `today` (a seeded generator, no clock, no randomness of the platform), and
// every statement's opening balance is the previous one's plus its
// transactions.
//
// What it holds (amounts in the account's currency):
//   accounts   8: current, savings, credit card, cash, a euro and a dollar
//              account, one inactive savings account, and "Household
//              Bills", whose balance falls below its overdraft limit within
//              seven days of `today` through dated future direct debits
//   statements one a month per account over two years, every one reconciled
//              but the current month's; transactions not yet on a statement
//              (the last two days of the card, everything dated after
//              `today`) carry the statement number 999997
//   also       standing orders (transfers between accounts among them, one
//              suspended), a category tree, account groups, two users
//              besides the supervisor with some per-account rights, the
//              currency table

#include "TableWriting.h"

#include "tablestore/Date.h"

#include <map>
#include <string>
#include <vector>

namespace cofferly::setup {

inline constexpr int kNotOnStatement = 999997;
inline constexpr int kShortfallBankno = 7;
inline constexpr int kShortfallHorizonDays = 7;

struct DataFolderContents {
    // Records by table name; every data table has an entry, maybe empty.
    std::map<std::string, std::vector<Record>> tables;
};

// Every table written to the data folder.
std::vector<std::string> dataTableNames();

// An empty database: no accounts or transactions; only the supervisor in
// wsecfile and the currency table, without which no account can be added.
DataFolderContents emptyDataFolder();
// The demonstration database leading up to `today`.
DataFolderContents demoDataFolder(const Date& today);

// Writes every table of `contents` into `folder` (which exists and holds
// none of them).
void writeDataFolder(const std::string& folder, const DataFolderContents& contents);

} // namespace cofferly::setup
