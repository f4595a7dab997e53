/*
 * Builds the rows for the category and transaction-type lists and leaves a copy of each list in a
 * session array. The two category fills walk their tables, start from a placeholder row that the
 * first real row replaces, and sort by the text shown. On the way they record the numbers of
 * special categories in session variables, so a call changes session state as well as returning
 * rows.
 */
#include "Categories.h"

#include "runtime/forms/TableUse.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <memory>

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

Decimal placeholderNumber(Session& session) {
    return session.vars.numberOr("initno", Decimal::fromInt(99999999999999));
}

// Sets `xfercatno` or `xfrbrokno` when `code` is one of the transfer codes.
void noteTransferCategory(Session& session, const std::string& code, const Decimal& catno) {
    // Trimming and upper-casing let a stored code such as "Transfer" with trailing blanks match
    // the constant.
    const std::string c = runtime::upper(text::trim(code));
    if (c == kTransferCode)
        session.vars.set("xfercatno", Value(catno));
    else if (c == kBrokenTransferCode)
        session.vars.set("xfrbrokno", Value(catno));
}

// Leaves `rows` in the session's array `name`, one row each, the columns as
// `columns` gives them, for the lists bound to the array by name.
template <typename Row, typename Columns>
void publishArray(Session& session, const char* name, const std::vector<Row>& rows, int columnCount,
                  Columns columns) {
    // The array counts rows and columns from 1, the vectors from 0, hence the added ones below.
    // The `columns` function must return at least `columnCount` values for each row.
    auto array = std::make_shared<Array>(static_cast<int>(rows.size()), columnCount);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::vector<Value> values = columns(rows[i]);
        for (int c = 0; c < columnCount; ++c)
            array->at(static_cast<int>(i) + 1, c + 1) = values[static_cast<std::size_t>(c)];
    }
    session.vars.set(name, Value(array));
}

} // namespace

std::vector<CategoryChoice> fillCATS(Session& session) {
    Table& tree = session.tables.table("catstru");
    Table& codes = session.tables.table("catcodes");
    // The seek below looks codes up by category number, which needs this order. It stays set on
    // `catcodes` after the return.
    codes.setOrder("catno");

    // With no category to show, this row remains, so the list is never empty.
    std::vector<CategoryChoice> rows = {{"No categories", placeholderNumber(session), 0}};
    bool placeholder = true;
    // Cleared first so that a main category from an earlier fill does not linger when none is
    // found now. `xfercatno` and `xfrbrokno` are not cleared and keep their earlier values when no
    // row matches.
    session.vars.set("defxcatno", Value(0));
    session.vars.set("defxcatcd", Value(""));

    for (tree.goTop(); !tree.eof(); tree.skip()) {
        const Decimal catno = tree.number("catno");
        // A tree record whose code record is absent or inactive is passed over. After a successful
        // seek, `codes` stands on the matching record for the reads below.
        if (!codes.seek(FieldValue(catno)) || !codes.logical("active"))
            continue;
        // This comes before the test for a parent because the main category may lie below the top
        // level. If several are marked, the last one walked wins.
        if (codes.logical("maincd")) {
            session.vars.set("defxcatno", Value(catno));
            session.vars.set("defxcatcd", Value(codes.text("catcd")));
        }
        // A parent number above zero marks a subcategory, which gets no row here.
        if (tree.number("dadno") > Decimal())
            continue;
        CategoryChoice row{codes.text("catcd"), catno, codes.recNo()};
        if (placeholder) {
            rows.front() = row;
            placeholder = false;
        } else {
            rows.push_back(row);
        }
        noteTransferCategory(session, row.code, catno);
    }
    // The stable sort keeps rows with equal codes in the order they were walked.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.code < b.code; });
    publishArray(session, "cats", rows, 3, [](const CategoryChoice& r) {
        return std::vector<Value>{Value(r.code), Value(r.catno),
                                  Value(Decimal::fromInt(static_cast<long long>(r.recnum)))};
    });
    return rows;
}

std::vector<CategoryPathChoice> fillCDS(Session& session) {
    Table& lookup = session.tables.table("catlookup");
    std::vector<CategoryPathChoice> rows = {
        {"No Categories have been set up yet", placeholderNumber(session), false, ""}};
    bool placeholder = true;
    for (lookup.goTop(); !lookup.eof(); lookup.skip()) {
        const std::string path = lookup.trimmed("catstring");
        CategoryPathChoice row{path, lookup.number("catno"), false, path};
        if (placeholder) {
            rows.front() = row;
            placeholder = false;
        } else {
            rows.push_back(row);
        }
        // The test uses the category's own code, not its path, so a transfer category is
        // recognised at any level.
        noteTransferCategory(session, lookup.text("catcd"), row.catno);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.path < b.path; });
    publishArray(session, "cds", rows, 4, [](const CategoryPathChoice& r) {
        return std::vector<Value>{Value(r.path), Value(r.catno), Value(r.selected), Value(r.key)};
    });
    return rows;
}

std::vector<TransactionTypeChoice> fillTTYP(Session& session) {
    std::vector<TransactionTypeChoice> rows = {{"Debit", "D"}, {"Credit", "C"}};
    // No sort here: Debit stays ahead of Credit.
    publishArray(session, "ttyp", rows, 2, [](const TransactionTypeChoice& r) {
        return std::vector<Value>{Value(r.text), Value(r.code)};
    });
    return rows;
}

} // namespace cofferly::finance
