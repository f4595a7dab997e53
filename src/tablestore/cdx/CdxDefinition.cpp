/*
 * Tests a proposed set of tags purely in memory; the first problem found ends the check with a
 * Failure. Each tag passes through the name, duplicate, length and compile tests in turn, while
 * its padded name is collected. A trial directory leaf is then encoded from those names to see
 * whether they fit one page.
 */
#include "CdxDefinition.h"

#include "CdxNode.h"
#include "tablestore/expr/KeyExpression.h"
#include "tablestore/io/Errors.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cctype>
#include <set>

namespace cofferly::tablestore::cdx {

namespace {

// The resize only pads, since validName has already held the name to 10 characters. "Name" and
// "NAME" give the same result and so count as duplicates.
std::string directoryName(const std::string& name) {
    std::string r = text::upperAscii(name);
    r.resize(10, ' ');
    return r;
}

bool validName(const std::string& name) {
    if (name.empty() || name.size() > 10)
        return false;
    if (std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
    });
}

} // namespace

void checkTagDefinitions(const std::string& path, const std::vector<FieldDef>& fields,
                         const std::vector<TagDef>& tags, int codePageMark) {
    auto bad = [&](const std::string& what) { fail(err::kIndexProblem, path, "create", what); };
    std::set<std::string> names;
    for (const TagDef& d : tags) {
        if (!validName(d.name))
            bad("invalid tag name \"" + d.name +
                "\" (1 to 10 letters, digits or _, not starting with a digit)");
        if (!names.insert(directoryName(d.name)).second)
            bad("tag " + d.name + " is given twice");
        if (d.keyExpr.size() + d.forExpr.size() + 2 > 512)
            bad("the expressions of tag " + d.name + " are too long");
        // The compiled expression is dropped; the call is made for the Failure it throws.
        KeyExpression::compile(d.keyExpr, fields, codePageMark);
        if (!d.forExpr.empty())
            KeyExpression::compile(d.forExpr, fields, codePageMark);
    }
    // The directory is one leaf page; a new index lays out each tag as a
    // header page and an empty root leaf after it.
    Node dir;
    dir.attr = kAttrRoot | kAttrLeaf;
    std::uint32_t at = kHeaderSize + kPageSize;
    // The set yields the names sorted, as leaf entries must be. An entry's record number holds the
    // tag's header offset, which is how CdxIndex::load reads it: the first is kHeaderSize +
    // kPageSize, the second twice that.
    for (const std::string& name : names) {
        dir.entries.push_back({name, at, 0});
        at += kHeaderSize + kPageSize;
    }
    Page page;
    if (!tags.empty() && !encodeLeaf(dir, 10, ' ', page))
        bad(std::to_string(tags.size()) + " tags do not fit in one index file");
}

} // namespace cofferly::tablestore::cdx
