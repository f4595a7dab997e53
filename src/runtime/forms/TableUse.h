#pragma once
// TableUse: the runtime's "open it unless it is open, and close it again only
// if this call opened it" idiom, plus the key-text helpers that the screen
// services share (blank padding to a field's width, upper case).
//
// `upper` and `equalsNoCaseText` are the Unicode-aware case rules for UTF-8
// user text (category codes, paths the user chose); names the system matches
// by itself fold ASCII only with tablestore/text/Text.h.

#include "tablestore/Table.h"

#include <QString>

#include <string>
#include <string_view>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

class TableUse {
public:
    // Opens `name` shared from the session's default folder under its own
    // alias when no table of that alias is open, then sets `order` (empty:
    // leaves the order). Throws Failure like any open.
    TableUse(Session& session, const std::string& name, std::string_view order = {});
    ~TableUse();
    TableUse(const TableUse&) = delete;
    TableUse& operator=(const TableUse&) = delete;

    tablestore::Table& operator*() const { return *m_table; }
    tablestore::Table* operator->() const { return m_table; }
    bool openedHere() const { return m_openedHere; }

private:
    Session& m_session;
    std::string m_alias;
    tablestore::Table* m_table = nullptr;
    bool m_openedHere = false;
};

// `s` cut or padded with blanks on the right to exactly `width` characters.
std::string padTo(std::string_view s, int width);
// `s` in upper case (Unicode-aware).
std::string upper(std::string_view s);
// Equal ignoring case (Unicode-aware).
bool equalsNoCaseText(std::string_view a, std::string_view b);
// Blanks, tabs and line ends removed on both sides.
std::string trim(std::string_view s);
// Width of a character field of `t`, or `fallback` when the field is absent.
int fieldWidth(const tablestore::Table& t, std::string_view field, int fallback);

// Seek with a key text in the table's current order.
inline bool seekKey(tablestore::Table& t, std::string_view key) {
    return t.seek(key);
}

inline QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
inline std::string ss(const QString& s) {
    return s.toStdString();
}

} // namespace cofferly::runtime
