#pragma once
// The category lookup work table `catlookup`: one row per category with its
// top-level ancestor, its parent, the path texts shown in lists and reports,
// and its position in the category tree (depth first, children by code).

#include "runtime/Session.h"

#include <string>
#include <vector>

namespace cofferly::finance {

inline constexpr int kCatColumn8Width = 33;
inline constexpr int kCatCol4213Width = 66;

struct CategoryLookupResult {
    int structureErrors = 0; // categories or parents without a `catstru` record
    int codeErrors = 0;      // parent numbers without a `catcodes` record
};

// The column text of a category path for a column `width` characters wide.
// `chain` holds the codes from the top-level category down to the category
// itself. One level gives the code; two to four levels give the path joined
// by ":" when it fits, else its beginning, "..", ":" and the code; five or
// more levels (or no room) give ":" and the code.
std::string categoryColumnText(const std::vector<std::string>& chain, int width);

// Builds `catlookup` (replacing one the session holds) from `catcodes` and
// `catstru`, shows the warning about broken category files when any error
// was counted, and leaves the table in tree order (tag `catstrfull`).
CategoryLookupResult mkcatlookup(Session& session);

} // namespace cofferly::finance
