#pragma once
// DataSession: the set of tables open in the session, by alias, shared by
// every screen and module of the process, with the settings (deleted hidden,
// near search, exact compare) that every table of the session obeys.

#include "tablestore/Table.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

class DataSession {
public:
    tablestore::AccessSettings settings;

    // Folder that a table name without a folder opens from (the start-up
    // folder once the launcher has found it). Ends in "/".
    std::string defaultFolder;

    // Opens `name` shared (a bare name or a relative path resolves against
    // defaultFolder; ".dbf" is added when missing) under `alias` (default:
    // the file's base name). When a table of that alias is open already it
    // is closed first, as USE in that work area would. Throws Failure.
    tablestore::Table& open(const std::string& name, std::string alias = {},
                            tablestore::OpenMode mode = tablestore::OpenMode::Shared);
    // Takes a work table (cursor) under its alias, closing a table of the
    // same alias first. open() and add() leave the new table selected.
    tablestore::Table& add(std::unique_ptr<tablestore::Table> table);
    // The file a name opens: against defaultFolder unless absolute, ".dbf"
    // added when the name has no extension, and the folder's entry of that
    // name ignoring case when the exact name does not exist.
    std::string resolve(const std::string& name) const;

    bool isOpen(std::string_view alias) const;
    // Failure 13 ("Alias 'X' is not found.") when not open.
    tablestore::Table& table(std::string_view alias);
    tablestore::Table* find(std::string_view alias);
    // Closing an alias that is not open does nothing.
    void close(std::string_view alias);
    void closeAll();
    std::vector<std::string> aliases() const;

    // The selected work area, as SELECT leaves it; null when none.
    void select(std::string_view alias);
    tablestore::Table* selected() const { return m_selected; }

    // A name no table of the session uses: prefix followed by a serial number
    // (for work tables that need a name of their own, such as month tables).
    std::string uniqueCursorName(std::string_view prefix = "wf");

private:
    std::map<std::string, std::unique_ptr<tablestore::Table>> m_tables; // key: upper-case alias
    tablestore::Table* m_selected = nullptr;
    unsigned m_cursorSerial = 0;
};

} // namespace cofferly
