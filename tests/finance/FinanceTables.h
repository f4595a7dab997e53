#pragma once
// Builders for the tables the finance procedures work on: each test adds the
// dictionary's table as a work table of the session (as a calling module
// would have it open) and fills it row by row.

#include "foundation/TableDictionary.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

#include <string>
#include <utility>
#include <vector>

namespace cofferly::testing {

using Row = std::vector<std::pair<std::string, tablestore::FieldValue>>;

inline tablestore::FieldValue num(std::int64_t n) {
    return Decimal::fromInt(n);
}
inline tablestore::FieldValue money(const char* text) {
    return *Decimal::parse(text);
}
inline tablestore::FieldValue day(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}
inline tablestore::FieldValue text(std::string s) {
    return tablestore::FieldValue(std::move(s));
}
inline tablestore::FieldValue flag(bool b) {
    return b;
}

// The dictionary's table `name` as a work table of the session, under its name.
inline tablestore::Table& addTable(Session& session, const std::string& name,
                                   const std::vector<Row>& rows = {}) {
    if (session.tables.isOpen(name))
        session.tables.close(name);
    auto& t = session.tables.add(
        TableDictionary::standard().createCursor(name, name, &session.tables.settings));
    for (const auto& r : rows)
        t.appendFrom(r);
    return t;
}

// The dictionary's table `name` created as a file in `folder` with `rows`;
// closed again, so that the procedure under test opens it itself.
inline void writeTable(Session& session, const std::string& folder, const std::string& name,
                       const std::vector<Row>& rows) {
    auto t = TableDictionary::standard().createTable(folder, name, &session.tables.settings);
    for (const auto& r : rows)
        t->appendFrom(r);
    t->flush();
}

// The values of one field over the table in its current order.
template <typename F> auto column(tablestore::Table& t, F read) {
    std::vector<decltype(read(t))> out;
    for (t.goTop(); !t.eof(); t.skip())
        out.push_back(read(t));
    return out;
}

} // namespace cofferly::testing
