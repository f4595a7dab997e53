/*
 * Reads a whole table into rows that tests query by lower-case field name. readTable walks the
 * table once and copies each field value into a Row, whose typed getters then pick the expected
 * alternative out of the stored variant.
 */
#include "SetupTestSupport.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cctype>
#include <random>

namespace cofferly::setup::testing {

std::string Row::str(const std::string& field) const {
    // at() throws std::out_of_range for a name the row lacks, while a value of another type gives
    // the empty result. The other getters do the same.
    const auto& v = values.at(field);
    return std::holds_alternative<std::string>(v) ? text::trim(std::get<std::string>(v))
                                                  : std::string();
}

std::int64_t Row::num(const std::string& field) const {
    const auto& v = values.at(field);
    return std::holds_alternative<Decimal>(v) ? std::get<Decimal>(v).toInt() : 0;
}

std::int64_t Row::cents(const std::string& field) const {
    const auto& v = values.at(field);
    // A stored 12.5 becomes 12.50 at two places, so 1250 is returned.
    return std::holds_alternative<Decimal>(v) ? std::get<Decimal>(v).rescaled(2).units() : 0;
}

bool Row::flag(const std::string& field) const {
    const auto& v = values.at(field);
    return std::holds_alternative<bool>(v) && std::get<bool>(v);
}

Date Row::day(const std::string& field) const {
    const auto& v = values.at(field);
    return std::holds_alternative<Date>(v) ? std::get<Date>(v) : Date();
}

std::vector<Row> readTable(const std::string& folder, const std::string& name) {
    auto t = tablestore::openTable(folder + name + ".dbf", tablestore::OpenMode::ReadOnly);
    std::vector<Row> rows;
    for (t->goTop(); !t->eof(); t->skip()) {
        Row r;
        for (std::size_t i = 0; i < t->fields().size(); ++i) {
            std::string n = t->fields()[i].name;
            // Map lookups are case-sensitive, so the getters need names in this lower-case form.
            std::transform(n.begin(), n.end(), n.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            r.values[n] = t->value(static_cast<int>(i));
        }
        rows.push_back(std::move(r));
    }
    return rows;
}

} // namespace cofferly::setup::testing
