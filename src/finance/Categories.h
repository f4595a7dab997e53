#pragma once
// Category and transaction-type choice lists. Each list is the array a list
// or drop-down shows: the first column is the text shown, the others keys.
// A placeholder row carries the session's `initno` as its number.

#include "runtime/Session.h"
#include "tablestore/Decimal.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly::finance {

// A row of `cats`: a top-level category.
struct CategoryChoice {
    std::string code; // as stored, with its trailing blanks
    Decimal catno;
    std::uint32_t recnum = 0; // record number in `catcodes`
};

// A row of `cds`: any category, by its path.
struct CategoryPathChoice {
    std::string path; // trimmed `catstring`
    Decimal catno;
    bool selected = false;
    std::string key; // trimmed `catstring`
};

// A row of `ttyp`.
struct TransactionTypeChoice {
    std::string text;
    std::string code;
};

// Codes of the system categories the lists recognise.
inline constexpr const char* kTransferCode = "TRANSFER";
inline constexpr const char* kBrokenTransferCode = "BROKEN XFR";

// The active top-level categories of `catstru`/`catcodes`, sorted by code;
// sets `defxcatno`/`defxcatcd` (the main category, any level) and
// `xfercatno`/`xfrbrokno` when those categories are among the rows. The rows
// are also left in the session's array `cats` (code, catno, record number).
std::vector<CategoryChoice> fillCATS(Session& session);

// Every row of `catlookup` in its current order, sorted by path; sets
// `xfercatno`/`xfrbrokno` when those categories are among the rows. The rows
// are also left in the session's array `cds` (path, catno, selected, path).
std::vector<CategoryPathChoice> fillCDS(Session& session);

// ("Debit", "D") and ("Credit", "C"), also left in the session's array
// `ttyp` (two rows of text and code) for the lists bound to it by name.
std::vector<TransactionTypeChoice> fillTTYP(Session& session);

} // namespace cofferly::finance
