#pragma once
// The rules of index nodes that the engine checks assert (EngineChecks.h).

#include "tablestore/cdx/CdxNode.h"

namespace cofferly::tablestore::cdx {

// Rule 4: every entry follows the one before in key bytes (unsigned), then
// record number; no entry twice.
bool entriesInOrder(const Node& n);
// Rule 5: an interior entry names its child's last entry.
bool namesLastOf(const Entry& interior, const Node& child);

} // namespace cofferly::tablestore::cdx
