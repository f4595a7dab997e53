/*
 * Borrows a session table for the length of a scope, and supplies the text, key and file helpers
 * that go with table access. TableUse opens a table only if its alias is not open yet and closes
 * only what it opened, so uses can nest. The text helpers differ in what they count: most work on
 * QString characters, padToField on bytes.
 */
#include "runtime/forms/TableUse.h"

#include "runtime/Session.h"
#include "tablestore/io/FileLookup.h"
#include "tablestore/text/Text.h"

#include <QString>

#include <algorithm>
#include <filesystem>

namespace cofferly::runtime {

TableUse::TableUse(Session& session, const std::string& name, std::string_view order)
    : m_session(session), m_alias(name) {
    m_table = m_session.tables.find(m_alias);
    if (!m_table) {
        m_table = &m_session.tables.open(name, m_alias);
        m_openedHere = true;
    }
    if (!order.empty())
        m_table->setOrder(order);
}

TableUse::~TableUse() {
    // An inner use finds the outer one's table open and leaves it so. The isOpen test covers a
    // table closed by other code in the meantime.
    if (m_openedHere && m_session.tables.isOpen(m_alias))
        m_session.tables.close(m_alias);
}

// Cuts or pads to `width` UTF-16 units, not bytes: "é" at width 3 becomes four bytes here but
// three in padToField.
std::string padTo(std::string_view s, int width) {
    QString q = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    if (q.size() > width)
        q.truncate(width);
    return q.leftJustified(width, u' ').toStdString();
}

std::string upper(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).toUpper().toStdString();
}

bool equalsNoCaseText(std::string_view a, std::string_view b) {
    return QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size()))
               .compare(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())),
                        Qt::CaseInsensitive) == 0;
}

std::string trim(std::string_view s) {
    return text::trim(s, text::kBlankOrLineEnd);
}

int fieldWidth(const tablestore::Table& t, std::string_view field, int fallback) {
    const int i = t.fieldIndex(field);
    if (i < 0)
        return fallback;
    return t.fields()[static_cast<std::size_t>(i)].width;
}

// Without such a field, or with a width of 0, the text comes back unchanged.
std::string padToField(const tablestore::Table& t, std::string_view field, std::string_view text) {
    const int w = fieldWidth(t, field, 0);
    std::string s(text);
    if (w <= 0)
        return s;
    if (static_cast<int>(s.size()) > w)
        s.resize(static_cast<std::size_t>(w));
    else
        s.append(static_cast<std::size_t>(w) - s.size(), ' ');
    return s;
}

std::string leftChars(std::string_view s, int n) {
    // QString::left returns the whole string for a negative count; the max turns that into an
    // empty result.
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()))
        .left(std::max(n, 0))
        .toStdString();
}

int charCount(std::string_view s) {
    return static_cast<int>(QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())).size());
}

// Switches near search on and exact comparison off for one seek. Both old values are put back on
// return and on a throw, since later seeks through the same settings would otherwise behave
// differently.
bool seekNear(tablestore::Table& t, const tablestore::FieldValue& key) {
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

std::string joinPath(const std::string& folder, const std::string& file) {
    if (folder.empty())
        return file;
    std::string f = folder;
    // Only a trailing backslash is turned; those inside the folder stay. An empty `file` yields
    // the folder with its closing slash, which findTableFile uses.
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
    // The match ignores case, so "formposn" also finds FORMPOSN.DBF; the path returned carries the
    // spelling on disk. No match gives an empty string, which openPrivate turns into a Failure.
    const auto found = tablestore::entryNameNoCase(dir, file, tablestore::EntryKind::RegularFile);
    if (!found)
        return {};
    return *found == file ? joinPath(folder, file) : (fs::path(dir) / *found).string();
}

std::unique_ptr<tablestore::Table> openPrivate(Session& session, const std::string& folder,
                                               const std::string& name) {
    std::string path = findTableFile(folder, name);
    if (path.empty())
        throw Failure(err::kFileNotFound,
                      "File '" + joinPath(folder, name + ".dbf") + "' does not exist.",
                      "USE " + name + " SHARED");
    // The caller owns this table; it is not looked up in or added to the session's open tables
    // here, but it works with the session's settings.
    return tablestore::openTable(path, tablestore::OpenMode::Shared, &session.tables.settings);
}

// The session's default folder wins; `stpath` counts only when that is empty.
std::string startupFolder(Session& session) {
    if (!session.tables.defaultFolder.empty())
        return session.tables.defaultFolder;
    return session.vars.textOr("stpath");
}

} // namespace cofferly::runtime
