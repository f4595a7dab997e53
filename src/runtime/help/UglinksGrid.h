#pragma once
// The staff's editable grid of the user-guide links table: one row per
// record, one column per field; an edited cell is written to its record at
// once. Modal; returns when the grid is closed.

namespace cofferly {
class Session;
}
namespace cofferly::tablestore {
class Table;
}

namespace cofferly::runtime {

void editUglinks(Session& session, tablestore::Table& uglinks);

} // namespace cofferly::runtime
