#pragma once
// Checks a set of tag definitions before any file is written, so that a
// table is created whole or not at all.

#include "tablestore/Table.h"

#include <string>
#include <vector>

namespace cofferly::tablestore::cdx {

// Throws Failure 5 naming the tag (for `path`) when a name is empty, longer
// than 10 characters or not letters, digits and "_"; when a name is given
// twice; when the expressions are too long; when the tags do not fit in the
// index's directory; and the expression's own failure when a key or FOR
// expression does not compile against `fields`.
void checkTagDefinitions(const std::string& path, const std::vector<FieldDef>& fields,
                         const std::vector<TagDef>& tags, int codePageMark);

} // namespace cofferly::tablestore::cdx
