#pragma once
// The table dictionary: every table and work table the suite's procedures
// name, with its fields (kind, width, decimals) and index tags (name, key
// expression exactly as the index stores it, order). The installer, the
// procedures that create a missing table (nodefile, formlist, predicts) and
// every work table are made from it; check() tells what a table we open lacks.

#include "tablestore/Table.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

enum class TableFolder {
    Data,           // the data folder (`fipath`)
    Startup,        // the start-up folder (`stpath`, the default folder)
    CallerSupplied, // a folder or table that the calling program module supplies
    Work,           // a work table held in memory
};

struct TableDefinition {
    std::string name;
    TableFolder folder = TableFolder::Data;
    std::vector<tablestore::FieldDef> fields;
    std::vector<tablestore::TagDef> tags;
    // Fields that older tables may lack; check() does not ask for them.
    std::vector<std::string> optionalFields;
    // Tags whose key is only known to begin with the key given here (tables
    // made by other programs); check() compares that beginning only.
    std::vector<std::string> keyPrefixTags;

    const tablestore::FieldDef* field(std::string_view fieldName) const;
    const tablestore::TagDef* tag(std::string_view tagName) const;
};

// What an opened table lacks against its definition. Widths are not
// compared: other programs may make fields wider than we do.
struct TableCheck {
    std::string table;
    std::vector<std::string> missingFields;
    std::vector<std::string> wrongKindFields; // e.g. "BANKNO: number expected"
    std::vector<std::string> missingTags;
    std::vector<std::string> wrongTags; // key or order differs
    bool ok() const {
        return missingFields.empty() && wrongKindFields.empty() && missingTags.empty() &&
               wrongTags.empty();
    }
    // One line per problem, for logs and the table tool.
    std::string describe() const;
};

class TableDictionary {
public:
    // The suite's tables. Built once; read-only.
    static const TableDictionary& standard();

    explicit TableDictionary(std::vector<TableDefinition> definitions);

    // By name, without regard to case; null when unknown.
    const TableDefinition* find(std::string_view name) const;
    // As find(); an unknown name is Failure 1 naming the table.
    const TableDefinition& require(std::string_view name) const;
    std::vector<std::string> names() const;
    const std::vector<TableDefinition>& definitions() const { return m_defs; }

    // Creates the table `name` in `folder` as "<name in lower case>.dbf" with
    // its structural index (and memo file when it has memo fields). An
    // existing file is a Failure; it is never replaced.
    std::unique_ptr<tablestore::Table>
    createTable(const std::string& folder, std::string_view name,
                tablestore::AccessSettings* settings = nullptr) const;
    // Creates the work table `name` in memory under `alias` (default: name).
    std::unique_ptr<tablestore::Table>
    createCursor(std::string_view name, std::string alias = {},
                 tablestore::AccessSettings* settings = nullptr) const;

    // Compares an open table with the definition `name` (default: the file's
    // base name, or the alias of a work table).
    TableCheck check(const tablestore::Table& table, std::string_view name = {}) const;

private:
    std::vector<TableDefinition> m_defs;
};

// The definitions by folder (each in its own file).
std::vector<TableDefinition> dataFolderTables();
std::vector<TableDefinition> startupFolderTables();
std::vector<TableDefinition> callerSuppliedTables();
std::vector<TableDefinition> workTables();

} // namespace cofferly
