/*
 * Builds field, tag and table definitions from short calls, so that a table's structure can be
 * written as one nested expression. The one-letter builders fix the type, and the width where the
 * type leaves no choice, and pass through field(); the tag builders pass through Tag(). Table()
 * then gathers the results into one definition. Everything is returned by value, and nothing is
 * checked or registered here.
 */
#pragma once
// Small builders that keep the dictionary's definitions readable as tables.
// Internal to the foundation layer's dictionary files.

#include "foundation/TableDictionary.h"

namespace cofferly::dict {

using tablestore::FieldDef;
using tablestore::FieldType;
using tablestore::TagDef;

inline FieldDef field(std::string name, FieldType type, int width, int decimals = 0) {
    FieldDef f;
    f.name = std::move(name);
    f.type = type;
    f.width = width;
    f.decimals = decimals;
    return f;
}
inline FieldDef C(std::string name, int width) {
    return field(std::move(name), FieldType::Character, width);
}
inline FieldDef N(std::string name, int width, int decimals = 0) {
    return field(std::move(name), FieldType::Numeric, width, decimals);
}
inline FieldDef I(std::string name) {
    return field(std::move(name), FieldType::Integer, 4);
}
inline FieldDef L(std::string name) {
    return field(std::move(name), FieldType::Logical, 1);
}
inline FieldDef D(std::string name) {
    return field(std::move(name), FieldType::Date, 8);
}
inline FieldDef T(std::string name) {
    return field(std::move(name), FieldType::DateTime, 8);
}
inline FieldDef M(std::string name) {
    return field(std::move(name), FieldType::Memo, 4);
}
// A memo of raw bytes (pictures): never converted between code pages.
inline FieldDef MBinary(std::string name) {
    FieldDef f = M(std::move(name));
    f.binary = true;
    return f;
}

// The key is an expression kept as text, so it can join several fields, as in
// "STR(usercd)+formname".
inline TagDef Tag(std::string name, std::string key) {
    TagDef t;
    t.name = std::move(name);
    t.keyExpr = std::move(key);
    return t;
}
inline TagDef TagDesc(std::string name, std::string key) {
    TagDef t = Tag(std::move(name), std::move(key));
    t.descending = true;
    return t;
}
// A tag on the field of the same name.
inline TagDef TagOn(const std::string& fieldName) {
    // The name is needed twice, as tag name and as key, so it is copied rather than moved:
    // TagOn("dbno") equals Tag("dbno", "dbno").
    return Tag(fieldName, fieldName);
}

// Leaves the optional fields unset; a caller that needs them sets them on the result before
// storing it.
inline TableDefinition Table(std::string name, TableFolder folder, std::vector<FieldDef> fields,
                             std::vector<TagDef> tags = {}) {
    TableDefinition d;
    d.name = std::move(name);
    d.folder = folder;
    d.fields = std::move(fields);
    d.tags = std::move(tags);
    return d;
}

} // namespace cofferly::dict
