#pragma once
// The program tree's node table `nodefile` and the older table form of the
// open-form registry, `formlist`, both in the start-up folder (the session's
// default folder).

#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

// Opens `nodefile` shared; when the file is missing, first creates it with
// the five seed rows (notice "Creating table nodefile" for 2 s). Does nothing
// when it is open already.
void openNodefile(Session& session);

// Appends tree nodes to the open `nodefile` from the program log table at
// `proglogPath` (read in tag `tabxseq` order): a folder node per menu tab
// and a program node per record; records with a blank `menutab` are skipped.
// Returns the number of nodes appended.
int mkNodefile(Session& session, const std::string& proglogPath);

// Opens `formlist` ("SH" shared, anything else exclusive), creating it when
// missing (notice "Creating table formlist" for 2 s).
void openformlist(Session& session, const std::string& exorsh);

// Deletes the `formlist` row of `fnm` when the table is open; leaves it
// without an order.
void closformlist(Session& session, const std::string& fnm);

} // namespace cofferly::runtime
