#pragma once
// Writing whole tables from lists of records, through the table dictionary
// (which knows every table's fields and tags) and the table store.

#include "tablestore/Table.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cofferly::setup {

// A record filled by field name; fields not named get blank values.
using Record = std::vector<std::pair<std::string, tablestore::FieldValue>>;

inline tablestore::FieldValue text(std::string s) {
    return tablestore::FieldValue(std::move(s));
}
inline tablestore::FieldValue number(std::int64_t n) {
    return tablestore::FieldValue(Decimal::fromInt(n));
}
// Hundredths (pence, cents) to a money value.
inline tablestore::FieldValue money(std::int64_t hundredths) {
    return tablestore::FieldValue(Decimal(hundredths, 2));
}
inline tablestore::FieldValue logical(bool b) {
    return tablestore::FieldValue(b);
}
inline tablestore::FieldValue date(const Date& d) {
    return tablestore::FieldValue(d);
}

// Creates the dictionary's table `name` in `folder` and appends `records`.
// The file must not exist yet.
void writeTable(const std::string& folder, std::string_view name,
                const std::vector<Record>& records);

} // namespace cofferly::setup
