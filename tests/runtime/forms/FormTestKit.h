#pragma once
// Shared by the screen-service tests: start-up tables made from the table
// dictionary, and a plain screen to put controls on.

#include "foundation/TableDictionary.h"
#include "runtime/Session.h"
#include "runtime/forms/Form.h"
#include "support/TestSession.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace cofferly::testing {

using Row = std::vector<std::pair<std::string, tablestore::FieldValue>>;

// Creates `name` in the start-up folder with `rows`, and closes it again.
inline void makeTable(TestSession& t, const std::string& name, const std::vector<Row>& rows = {}) {
    auto table = TableDictionary::standard().createTable(t.startupFolder(), name);
    for (const Row& r : rows)
        table->appendFrom(r);
    table->flush();
}

inline tablestore::FieldValue num(int n) {
    return Decimal::fromInt(n);
}
inline tablestore::FieldValue txt(std::string s) {
    return tablestore::FieldValue(std::in_place_type<std::string>, std::move(s));
}

// First member of a fixture that holds widgets: the application exists
// before they are made.
struct QtApp {
    QtApp() { ensureQApplication(); }
};

// A screen whose hooks do only what the base does; tests put controls on it.
class PlainForm : public runtime::Form {
public:
    PlainForm(Session& s, const char* name) : Form(s, name) {}
    using Form::applyFonts;
    using Form::restorePosition;
    void runInit() { init(); }
    void runDestroy() { destroyForm(); }
    void installTrap() { installScreenTrap(); }
};

} // namespace cofferly::testing
