/*
 * Keeps the session's open tables, one per alias, and remembers which is selected. Opening turns a
 * name into a path, frees the alias, opens the file and passes the table to `add`, which owns it
 * from then on and selects it. Aliases are stored in upper case, so lookups ignore case.
 * References and pointers handed out last only until that alias is closed or reused.
 */
#include "foundation/DataSession.h"
#include "tablestore/io/FileLookup.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace cofferly {
namespace {

namespace fs = std::filesystem;

// The other programs of the suite run where file names ignore case, so a
// table written as "PARAMETR.DBF" is the table "parametr". Prefer the exact
// name; otherwise take the one entry of the folder that matches ignoring case.
std::string resolveCase(const std::string& path) {
    fs::path p(path);
    const auto found = tablestore::entryNameNoCase(p.parent_path(), p.filename().string());
    // With no match the path goes back as asked, so a failing open names the file the caller
    // wanted.
    if (!found)
        return path;
    if (*found == p.filename().string())
        return path;
    return (p.has_parent_path() ? p.parent_path() / *found : fs::path(*found)).string();
}

} // namespace

// With the default folder "/data", `banks` becomes "/data/banks.dbf". A name that starts with "/"
// ignores the default folder, and one with an extension keeps it.
std::string DataSession::resolve(const std::string& name) const {
    std::string path = name;
    if (path.empty() || path.front() != '/') {
        std::string folder = defaultFolder;
        if (!folder.empty() && folder.back() != '/')
            folder += '/';
        path = folder + path;
    }
    fs::path p(path);
    if (!p.has_extension())
        path += ".dbf";
    return resolveCase(path);
}

tablestore::Table& DataSession::open(const std::string& name, std::string alias,
                                     tablestore::OpenMode mode) {
    const std::string path = resolve(name);
    // The alias comes from the file name found on disk, so its case can differ from the name asked
    // for; the upper-case key makes both the same work area.
    if (alias.empty())
        alias = fs::path(path).stem().string();
    // USE in an occupied work area closes what was there first, even when the
    // new open then fails.
    close(alias);
    std::unique_ptr<tablestore::Table> t = tablestore::openTable(path, mode, &settings, alias);
    return add(std::move(t));
}

tablestore::Table& DataSession::add(std::unique_ptr<tablestore::Table> table) {
    std::string key = text::upperAscii(table->alias());
    // Needed although `open` has closed the alias already, because a table can also be added
    // directly. Closing first also clears a selection that pointed to the table being replaced.
    close(key);
    tablestore::Table& ref = *table;
    m_tables[key] = std::move(table);
    m_selected = &ref;
    return ref;
}

bool DataSession::isOpen(std::string_view alias) const {
    return m_tables.count(text::upperAscii(alias)) != 0;
}

tablestore::Table* DataSession::find(std::string_view alias) {
    auto it = m_tables.find(text::upperAscii(alias));
    return it == m_tables.end() ? nullptr : it->second.get();
}

tablestore::Table& DataSession::table(std::string_view alias) {
    if (tablestore::Table* t = find(alias))
        return *t;
    throw Failure(err::kAliasNotFound, "Alias '" + text::upperAscii(alias) + "' is not found.");
}

void DataSession::close(std::string_view alias) {
    auto it = m_tables.find(text::upperAscii(alias));
    if (it == m_tables.end())
        return;
    // The selection is a bare pointer into the map, so it must be cleared before the erase
    // destroys the table.
    if (m_selected == it->second.get())
        m_selected = nullptr;
    m_tables.erase(it);
}

void DataSession::closeAll() {
    m_selected = nullptr;
    m_tables.clear();
}

std::vector<std::string> DataSession::aliases() const {
    std::vector<std::string> out;
    out.reserve(m_tables.size());
    for (const auto& [key, t] : m_tables)
        out.push_back(t->alias());
    return out;
}

void DataSession::select(std::string_view alias) {
    // `table` throws for an unknown alias before the assignment, so the earlier selection then
    // stays.
    m_selected = &table(alias);
}

// The serial only goes up and is shared by all prefixes: after 4, "cur" gives "cur5", or "cur6" if
// "cur5" is open. The name is not reserved in the map, but the next call moves past it anyway.
std::string DataSession::uniqueCursorName(std::string_view prefix) {
    for (;;) {
        std::string name = std::string(prefix) + std::to_string(++m_cursorSerial);
        if (!isOpen(name))
            return name;
    }
}

} // namespace cofferly
