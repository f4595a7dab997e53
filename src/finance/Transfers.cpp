/*
 * Finds the reserved categories by code and adds the missing ones to `catcodes` and `catstru`.
 * Each public procedure builds its own maker, which scans for the highest number once and then
 * hands out numbers from its own count. Both tables must be open.
 */
#include "Transfers.h"

#include "Categories.h"
#include "runtime/forms/TableUse.h"

namespace cofferly::finance {

using tablestore::FieldValue;
using tablestore::Table;

namespace {

// Adds missing system categories, numbering them on from the highest number
// ever used in `catcodes`.
class SystemCategoryMaker {
public:
    explicit SystemCategoryMaker(Session& session)
        : m_codes(session.tables.table("catcodes")), m_tree(session.tables.table("catstru")) {
        const std::uint32_t count = m_codes.recCount();
        // Going by record number also reaches marked records, so the number of a deleted category
        // is not given to a new one.
        for (std::uint32_t r = 1; r <= count; ++r) {
            m_codes.go(r);
            if (m_codes.number("catno") > m_highest)
                m_highest = m_codes.number("catno");
        }
    }

    // The category's number, after adding it when `code` is not found.
    Decimal ensure(const std::string& code, const std::string& description) {
        m_codes.setOrder("catcd");
        if (m_codes.seek(FieldValue(runtime::padToField(m_codes, "catcd", code))))
            return m_codes.number("catno");
        // The raised number is kept for the next call: with 41 as the highest, a missing
        // "TRANSFER" takes 42 and a missing "BROKEN XFR" then takes 43 without another scan.
        m_highest += Decimal::fromInt(1);
        // One list serves both tables: `dadno` belongs to `catstru`, the code and description to
        // `catcodes`. A zero `dadno` puts the category at the top level.
        const std::vector<std::pair<std::string, FieldValue>> values = {
            {"catno", FieldValue(m_highest)},     {"catcd", FieldValue(code)},
            {"catde", FieldValue(description)},   {"dadno", FieldValue(Decimal())},
            {"dadcd", FieldValue(std::string())}, {"active", FieldValue(true)},
        };
        m_codes.appendFrom(values);
        m_tree.appendFrom(values);
        return m_highest;
    }

private:
    Table& m_codes;
    Table& m_tree;
    Decimal m_highest;
};

} // namespace

TransferCategories mkCatXFRrecs(Session& session) {
    SystemCategoryMaker maker(session);
    TransferCategories out;
    out.xfercatno = maker.ensure(kTransferCode, "Transfers between accounts");
    out.xfrbrokno = maker.ensure(kBrokenTransferCode, kBrokenTransferCode);
    session.vars.set("xfercatno", Value(out.xfercatno));
    session.vars.set("xfrbrokno", Value(out.xfrbrokno));
    return out;
}

// Unlike `mkCatXFRrecs`, this sets no session variable; the number reaches the caller only as the
// result.
Decimal mkUNCODED(Session& session) {
    SystemCategoryMaker maker(session);
    return maker.ensure("UNCODED", "Uncoded Transactions");
}

} // namespace cofferly::finance
