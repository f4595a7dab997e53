#pragma once
// The system categories: "TRANSFER" and "BROKEN XFR" for transfers between
// accounts, "UNCODED" for transactions without a category. Each is added to
// `catcodes` and `catstru` (top level, active) when it is missing.

#include "runtime/Session.h"
#include "tablestore/Decimal.h"

namespace cofferly::finance {

struct TransferCategories {
    Decimal xfercatno; // "TRANSFER"
    Decimal xfrbrokno; // "BROKEN XFR"
};

// Makes sure "TRANSFER" and "BROKEN XFR" exist; sets `xfercatno` and
// `xfrbrokno` and returns them. A new category takes one above the highest
// number ever used, marked records included.
TransferCategories mkCatXFRrecs(Session& session);

// Makes sure "UNCODED" exists; returns its number.
Decimal mkUNCODED(Session& session);

} // namespace cofferly::finance
