#pragma once
// The overview's work tables, made from the table dictionary's definitions
// with the amounts widened: the dictionary gives balances n(10,2) and day
// totals n(12,2), but the forecast accepts balances from -999,999,999 to
// 9,999,999,999 with cents, and a cut amount would be a wrong balance. So
// every balance and day total is n(16,2), and `bankno` n(10) (the key back
// to the account must never be cut).

#include "tablestore/Table.h"

#include <memory>
#include <string>

namespace cofferly::home {

inline constexpr int kAmountFieldWidth = 16;

// A new, empty work table `name` ("wfAccounts", "wfMCDS", "wfdailyBal")
// with its tags, its first tag as its order.
std::unique_ptr<tablestore::Table> createWorkTable(const std::string& name,
                                                   tablestore::AccessSettings* settings);

} // namespace cofferly::home
