/*
 * Key building, seeking and file lookup for the finance procedures, on top of the table library.
 * Seek keys are padded to the field's width or matched by their first part. A private open goes
 * from folder and name to the real file name on disk and then to a table that is handed to the
 * caller, not entered among the session's work areas.
 */
#include "TableAccess.h"
#include "tablestore/io/FileLookup.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace cofferly::finance::detail {

using tablestore::Table;

int fieldWidth(const Table& t, std::string_view field) {
    const int i = t.fieldIndex(field);
    return i < 0 ? 0 : t.fields()[static_cast<std::size_t>(i)].width;
}

// Widths count bytes here, not characters. "AB" for a field 10 wide gains 8 blanks; a field the
// table does not have gives width 0, and the text comes back unchanged.
std::string padToField(const Table& t, std::string_view field, std::string_view text) {
    const int w = fieldWidth(t, field);
    std::string s(text);
    if (w <= 0)
        return s;
    if (static_cast<int>(s.size()) > w)
        s.resize(static_cast<std::size_t>(w));
    else
        s.append(static_cast<std::size_t>(w) - s.size(), ' ');
    return s;
}

// Counts in UTF-16 units, the same measure as `charCount`, so lengths from one can be used with
// the other. A negative `n` gives an empty text.
std::string leftChars(std::string_view s, int n) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))
        .left(std::max(n, 0))
        .toStdString();
}

int charCount(std::string_view s) {
    return static_cast<int>(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).size());
}

// The settings object can be shared by all tables of the session, so both flags must be put back
// on the normal path and on an exception alike. On a false result the table may stand on another
// key's record, so callers compare the field themselves.
bool seekNear(Table& t, const tablestore::FieldValue& key) {
    auto& settings = t.settings();
    const bool wasNear = settings.nearSearch;
    const bool wasExact = settings.exactCompare;
    settings.nearSearch = true;
    settings.exactCompare = false;
    try {
        const bool hit = t.seek(key);
        settings.nearSearch = wasNear;
        settings.exactCompare = wasExact;
        return hit;
    } catch (...) {
        settings.nearSearch = wasNear;
        settings.exactCompare = wasExact;
        throw;
    }
}

// An empty `file` is allowed and gives the folder with its closing slash, which `findTableFile`
// relies on. An empty folder adds no slash, since that would turn the name into a path from the
// root.
std::string joinPath(const std::string& folder, const std::string& file) {
    if (folder.empty())
        return file;
    std::string f = folder;
    if (f.back() == '\\')
        f.back() = '/';
    if (f.back() != '/')
        f.push_back('/');
    return f + file;
}

std::string findTableFile(const std::string& folder, const std::string& name) {
    namespace fs = std::filesystem;
    const std::string file = name + ".dbf";
    const std::string dir = folder.empty() ? std::string(".") : joinPath(folder, "");
    const auto found = tablestore::entryNameNoCase(dir, file, tablestore::EntryKind::RegularFile);
    if (!found)
        return {};
    // An entry spelled exactly as asked keeps the folder as the caller wrote it; otherwise the
    // path takes the spelling on disk, as in "./BANKS.DBF" for `banks` with an empty folder.
    return *found == file ? joinPath(folder, file) : (fs::path(dir) / *found).string();
}

std::unique_ptr<Table> openPrivate(Session& session, const std::string& folder,
                                   const std::string& name) {
    std::string path = findTableFile(folder, name);
    if (path.empty())
        throw Failure(err::kFileNotFound,
                      "File '" + joinPath(folder, name + ".dbf") + "' does not exist.",
                      "USE " + name + " SHARED");
    return tablestore::openTable(path, tablestore::OpenMode::Shared, &session.tables.settings);
}

// The default folder wins over the variable `stpath`, which counts only when it holds text. An
// empty result makes `findTableFile` look in the current directory.
std::string startupFolder(Session& session) {
    if (!session.tables.defaultFolder.empty())
        return session.tables.defaultFolder;
    if (session.vars.has("stpath") && session.vars.get("stpath").isText())
        return session.vars.text("stpath");
    return {};
}

} // namespace cofferly::finance::detail
