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
    // Takes a work table (cursor) under its alias.
    tablestore::Table& add(std::unique_ptr<tablestore::Table> table);

    bool isOpen(std::string_view alias) const;
    // Failure 13 ("Alias 'X' is not found.") when not open.
    tablestore::Table& table(std::string_view alias);
    tablestore::Table* find(std::string_view alias);
    void close(std::string_view alias);
    void closeAll();
    std::vector<std::string> aliases() const;

    // The selected work area, as SELECT leaves it; null when none.
    void select(std::string_view alias);
    tablestore::Table* selected() const { return m_selected; }

private:
    std::map<std::string, std::unique_ptr<tablestore::Table>> m_tables; // key: upper-case alias
    tablestore::Table* m_selected = nullptr;
};

} // namespace cofferly
