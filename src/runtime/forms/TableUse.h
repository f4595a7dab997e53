#pragma once
// TableUse: the runtime's "open it unless it is open, and close it again only
// if this call opened it" idiom, plus the helpers that the screen services
// and the finance procedures share for the session's open tables: key texts
// (blank padding to a field's width, upper case), seeks on the first parts
// of a compound key, and opening a table of a folder privately (under its
// own handle, so that a caller's work area of the same name is left alone).
//
// `upper` and `equalsNoCaseText` are the Unicode-aware case rules for UTF-8
// user text (category codes, paths the user chose); names the system matches
// by itself fold ASCII only with tablestore/text/Text.h.

#include "tablestore/Table.h"

#include <QString>

#include <memory>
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
// Width of a field of `t`, or `fallback` when the field is absent.
int fieldWidth(const tablestore::Table& t, std::string_view field, int fallback = 0);

// Byte-wise: `text` cut or padded with blanks to the width of `field` in `t`
// (`padTo` counts characters), so that a seek on a tag over that field
// matches the whole value and nothing longer.
std::string padToField(const tablestore::Table& t, std::string_view field, std::string_view text);

// The first `n` characters (not bytes) of UTF-8 text.
std::string leftChars(std::string_view s, int n);
int charCount(std::string_view s);

// Seeks with near search on and exact compare off for this one seek, so that
// a key made of the first parts of a compound key (str(bankno) on a tag of
// str(bankno)+str(statno)) finds the first record that begins with it, and a
// miss stops at the next key, whatever the session's settings are.
bool seekNear(tablestore::Table& t, const tablestore::FieldValue& key);

// "folder" + "/" + file, accepting folders written with a trailing "\".
std::string joinPath(const std::string& folder, const std::string& file);

// The path of `name` + ".dbf" in `folder`, matched without regard to case as
// other programs write the files; empty when there is none.
std::string findTableFile(const std::string& folder, const std::string& name);

// A table of a folder opened shared under its own handle; it obeys the
// session's access settings. Failure 1 when the file does not exist.
std::unique_ptr<tablestore::Table> openPrivate(Session& session, const std::string& folder,
                                               const std::string& name);

// The start-up folder, where the message table lives.
std::string startupFolder(Session& session);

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
