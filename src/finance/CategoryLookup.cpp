/*
 * Rebuilds the `catlookup` work table in three passes. The first copies a row for each category,
 * the second climbs from each category through its parents to collect path texts, parent and
 * top-level ancestor, and the third numbers the rows in tree order. Codes come from `catcodes` and
 * parent links from `catstru`, both sought by category number. Broken links are counted and
 * reported once at the end; they do not stop the build.
 */
#include "CategoryLookup.h"

#include "foundation/TableDictionary.h"
#include "platform/Dialogs.h"
#include "runtime/forms/TableUse.h"
#include "tablestore/text/Text.h"

#include <set>
#include <utility>

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

constexpr int kCodeWidth = 32;

// Upper-case code padded with blanks to `width` characters.
std::string fullWidthKey(const std::string& code, int width) {
    // Padding gives each level the same number of columns when keys are joined, so sorting
    // compares level by level and a parent comes just before its children. A code longer than
    // `width` is not cut.
    std::string s = runtime::upper(code);
    const int n = runtime::charCount(s);
    if (n < width)
        s.append(static_cast<std::size_t>(width - n), ' ');
    return s;
}

std::string join(const std::vector<std::string>& parts, const std::string& sep) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out += (i ? sep : std::string()) + parts[i];
    return out;
}

// The path texts of one category, built from its own code upwards.
struct CategoryPath {
    std::vector<std::string> chain; // top-level code first
    std::string full;               // catstrfull
    std::string upperPath;          // catstring
    std::string plainPath;          // catstring8
    Decimal top;                    // tlacatno
    std::string topCode;            // tlacatcd
    Decimal parent;                 // dadno
    bool failed = false;

    // Puts one more ancestor in front of all the texts, so calls must go from the nearest parent
    // upwards. With "Fuel" held, adding "Auto" gives "AUTO : FUEL" and "Auto:Fuel".
    void prefix(const std::string& code, int width) {
        chain.insert(chain.begin(), code);
        full = fullWidthKey(code, width) + full;
        upperPath = runtime::upper(code) + " : " + upperPath;
        plainPath = code + ":" + plainPath;
    }
};

// Writes to the record `lookup` stands on, so the caller must have moved there first.
void storePath(Table& lookup, const CategoryPath& p) {
    lookup.replace("catstrfull", FieldValue(p.full));
    lookup.replace("catstring", FieldValue(p.upperPath));
    lookup.replace("catstring8", FieldValue(p.plainPath));
    lookup.replace("catcolumn8", FieldValue(categoryColumnText(p.chain, kCatColumn8Width)));
    lookup.replace("catcol4213", FieldValue(categoryColumnText(p.chain, kCatCol4213Width)));
    lookup.replace("tlacatno", FieldValue(p.top));
    lookup.replace("tlacatcd", FieldValue(p.topCode));
    lookup.replace("dadno", FieldValue(p.parent));
}

} // namespace

std::string categoryColumnText(const std::vector<std::string>& chain, int width) {
    if (chain.empty())
        return {};
    const std::string& own = chain.back();
    const std::size_t depth = chain.size();
    // A single code is returned whole, even when it is longer than `width`.
    if (depth == 1)
        return own;
    if (depth >= 5)
        return ":" + own;
    const std::string path = join(chain, ":");
    if (runtime::charCount(path) <= width)
        return path;
    // Room is what remains beside the code and its colon. For Household, Maintenance and Garden
    // Supplies at width 33 the path has 37 characters and room is 33 - 1 - 15 = 17. The result is
    // "Household:Maint..:Garden Supplies", exactly 33 characters.
    const int room = width - 1 - runtime::charCount(own);
    // Two places go to the dots, so at least 3 are needed to show one character of the path.
    if (room > 2)
        return runtime::leftChars(path, room - 2) + "..:" + own;
    return ":" + own;
}

CategoryLookupResult mkcatlookup(Session& session) {
    Table& codes = session.tables.table("catcodes");
    Table& tree = session.tables.table("catstru");
    // The old table is closed before a new one is added under the same name.
    if (session.tables.isOpen("catlookup"))
        session.tables.close("catlookup");
    Table& lookup = session.tables.add(
        TableDictionary::standard().createCursor("catlookup", {}, &session.tables.settings));
    CategoryLookupResult result;

    // First pass: one row per category, copied by field name.
    codes.setOrder("");
    for (codes.goTop(); !codes.eof(); codes.skip()) {
        std::vector<std::pair<std::string, FieldValue>> row;
        for (const auto& f : lookup.fields()) {
            // Only fields that both tables have are copied.
            if (codes.hasField(f.name))
                row.emplace_back(f.name, codes.value(f.name));
        }
        row.emplace_back("recnum", FieldValue(Decimal::fromInt(codes.recNo())));
        // Each category starts as its own top-level ancestor; the second pass replaces this where
        // it finds a parent.
        row.emplace_back("tlacatno", codes.value("catno"));
        row.emplace_back("tlacatcd", codes.value("catcd"));
        lookup.appendFrom(row);
    }

    // Second pass: walk each category up to its top-level ancestor.
    const int width = runtime::fieldWidth(codes, "catcd", 0) > 0
                          ? runtime::fieldWidth(codes, "catcd", 0)
                          : kCodeWidth;
    codes.setOrder("catno");
    tree.setOrder("catno");
    lookup.setOrder("");
    const std::uint32_t rows = lookup.recCount();
    // Going by record number keeps the walk independent of `catstrfull`, which is rewritten on the
    // way and gives the order later.
    for (std::uint32_t r = 1; r <= rows; ++r) {
        lookup.go(r);
        const Decimal catno = lookup.number("catno");
        CategoryPath p;
        const std::string own = lookup.trimmed("catcd");
        p.chain = {own};
        p.full = fullWidthKey(own, width);
        p.upperPath = runtime::upper(own);
        p.plainPath = own;
        p.top = catno;
        p.topCode = lookup.text("catcd");

        // A category without a tree record counts as one structure error and is stored as if it
        // were top-level.
        if (!tree.seek(FieldValue(catno))) {
            ++result.structureErrors;
            storePath(lookup, p);
            continue;
        }
        // A loop in the tree would walk for ever: a category met twice
        // counts as a broken structure.
        std::set<std::int64_t> seen = {catno.toInt()};
        bool firstStep = true;
        // At each test `tree` stands on the category reached so far; a parent number of zero or
        // less ends the climb.
        while (tree.number("dadno") > Decimal()) {
            const Decimal dad = tree.number("dadno");
            p.top = dad;
            if (!codes.seek(FieldValue(dad))) {
                ++result.codeErrors;
                p.failed = true;
                break;
            }
            p.topCode = codes.text("catcd");
            // Only the first step sets the direct parent, while the top moves on with each step.
            // For Fuel under Car under Auto, the parent stays Car and the top ends as Auto.
            if (firstStep)
                p.parent = dad;
            firstStep = false;
            p.prefix(codes.trimmed("catcd"), width);
            // The seek also moves `tree` to the parent for the next test. If 5 has parent 7 and 7
            // has parent 5, the second step meets 5 again and stops.
            if (!seen.insert(dad.toInt()).second || !tree.seek(FieldValue(dad))) {
                ++result.structureErrors;
                p.failed = true;
                break;
            }
        }
        // After a failed climb the partial path is dropped and the row keeps its values from the
        // first pass.
        if (!p.failed)
            storePath(lookup, p);
    }

    // One message covers the whole build. A broken ancestor is counted again for each category
    // whose climb reaches it, so the counts can exceed the number of bad records.
    if (result.structureErrors + result.codeErrors > 0)
        session.dialogs().messageBox("There are critical errors in your Category files\n\n"
                                     "These files should be fixed before proceeding with an import",
                                     platform::style::kQuestion, "Warning");

    // In this order each parent is followed by its descendants, so `seq` runs from 1 depth first.
    // The order stays set for the caller, with the table back on its first row.
    lookup.setOrder("catstrfull");
    int seq = 0;
    for (lookup.goTop(); !lookup.eof(); lookup.skip())
        lookup.replace("seq", FieldValue(Decimal::fromInt(++seq)));
    lookup.goTop();
    return result;
}

} // namespace cofferly::finance
