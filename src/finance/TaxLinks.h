#pragma once
// Linking transaction elements to tax accounting categories for one tax year.

#include "runtime/Session.h"
#include "tablestore/Date.h"

#include <string>

namespace cofferly::finance {

struct TaxLinkCounts {
    int linked = 0;    // elements given the tax year's link
    int redundant = 0; // links to another tax year (or to no category) replaced
    int prelinked = 0; // links of the tax year kept as they were
    int refreshed = 0; // links replaced because the caller asked to overwrite
};

// The summary box text for the counts.
std::string taxLinkSummary(const TaxLinkCounts& counts);

// Goes through the transactions dated `frdate` to `todate` and gives each of
// their elements the tax accounting category that `catsxags` maps its
// category to in tax year `txyr`. An existing link is kept when it belongs
// to tax year `txyr` and `ovrw` is false. Shows the summary and returns the
// counts.
TaxLinkCounts PandLauto(Session& session, int txyr, Date frdate, Date todate, bool ovrw);

} // namespace cofferly::finance
