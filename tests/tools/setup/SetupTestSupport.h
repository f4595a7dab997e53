#pragma once
// Shared by the installer's tests: temporary folders, a fixed clock, and
// whole tables read back into plain rows.

#include "platform/Clock.h"
#include "support/TempFolder.h"
#include "tablestore/Table.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace cofferly::setup::testing {

using cofferly::testing::TempFolder;

class FixedClock : public platform::Clock {
public:
    explicit FixedClock(Date today) : m_today(today) {}
    Date today() const override { return m_today; }
    DateTime now() const override { return DateTime(m_today, 9, 41, 0); }

private:
    Date m_today;
};

// One record, by lower-case field name.
struct Row {
    std::map<std::string, tablestore::FieldValue> values;
    std::string str(const std::string& field) const;    // trimmed
    std::int64_t num(const std::string& field) const;   // whole part
    std::int64_t cents(const std::string& field) const; // hundredths
    bool flag(const std::string& field) const;
    Date day(const std::string& field) const;
};

// Every record of the table `folder` + `name` + ".dbf", in record order.
std::vector<Row> readTable(const std::string& folder, const std::string& name);

} // namespace cofferly::setup::testing
