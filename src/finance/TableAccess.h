#pragma once
// Small helpers the finance procedures share for working on the session's
// open tables: padded text keys, key texts of numbers, record-order walks
// that see marked records, and opening a table of a folder privately (under
// its own handle, so that a caller's work area of the same name is left
// alone).

#include "runtime/Session.h"
#include "tablestore/Table.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace cofferly::finance::detail {

// Width of a field of the table; 0 when the table has no such field.
int fieldWidth(const tablestore::Table& t, std::string_view field);

// `text` cut or padded with blanks to the width of `field` in `t`, so that a
// seek on a tag over that field matches the whole value and nothing longer.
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

} // namespace cofferly::finance::detail
