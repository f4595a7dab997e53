/*
 * Builds an empty in-memory layout from a dictionary definition, changing the field sizes on the
 * way, and hands the caller ownership of the resulting cursor.
 */
#include "home/model/WorkTables.h"

#include "foundation/TableDictionary.h"
#include "tablestore/text/Text.h"

#include <algorithm>

namespace cofferly::home {

namespace {

bool isOneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return text::equalsNoCase(name, n); });
}

} // namespace

std::unique_ptr<tablestore::Table> createWorkTable(const std::string& name,
                                                   tablestore::AccessSettings* settings) {
    const TableDefinition& def = TableDictionary::standard().require(name);
    // A copy, so the widening below leaves the shared dictionary definition as it was.
    std::vector<tablestore::FieldDef> fields = def.fields;
    for (tablestore::FieldDef& f : fields) {
        if (isOneOf(f.name, {"curbalance", "balance1", "balance2", "balance3", "balance4",
                             "negBalance", "balanceF", "dayTotal"})) {
            f.width = kAmountFieldWidth;
            f.decimals = 2;
        } else if (isOneOf(f.name, {"bankno"})) {
            // Only ever widens: a width of 6 becomes 10, a width of 12 stays.
            f.width = std::max(f.width, 10);
        }
    }
    auto table = tablestore::createCursor(name, fields, def.tags, settings);
    // front() needs at least one tag, so a definition without tags sets no order.
    if (!def.tags.empty())
        table->setOrder(def.tags.front().name);
    return table;
}

} // namespace cofferly::home
