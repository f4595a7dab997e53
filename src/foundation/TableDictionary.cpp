/*
 * Looks up table definitions by name, creates tables and in-memory cursors from them, and compares
 * open tables against them. standard() joins four lists of definitions into one dictionary, whose
 * list no method changes after construction. createTable(), createCursor() and check() get their
 * definition through require(), which is find() with a Failure in place of null, so an unknown
 * name stops them before they do any work. check() reduces field types to broad kinds and key
 * expressions to a normal form, collects the differences in a TableCheck, and leaves it to
 * describe() to put them into words.
 */
#include "foundation/TableDictionary.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <filesystem>

namespace cofferly {
namespace {

using tablestore::FieldType;

// Key expressions compare without regard to case or blanks: "STR(bankno)+
// STR(statno)" and "str( bankno )+str(statno)" are the same key.
std::string normalizedKey(std::string_view k) {
    // Blanks are dropped wherever they stand, quoted text inside the expression included, so the
    // result serves for comparison only and not as an expression to evaluate.
    std::string out;
    for (char c : k)
        if (text::kWhiteSpace.find(c) == std::string_view::npos)
            out += text::upperAscii(c);
    return out;
}

// The kinds a field may have and still serve: every numeric type is a
// number, and texts may be fixed, variable or memo.
enum class Kind { Text, Number, Date, DateTime, Logical, Binary };

// Two types agree in check() when they map to the same kind: an Integer field satisfies a Numeric
// definition, and a Memo satisfies a Character one, but a DateTime does not satisfy a Date. There
// is no default label; a value outside the listed types ends up as Binary.
Kind kindOf(FieldType t) {
    switch (t) {
    case FieldType::Character:
    case FieldType::Varchar:
    case FieldType::Memo:
        return Kind::Text;
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double:
        return Kind::Number;
    case FieldType::Date:
        return Kind::Date;
    case FieldType::DateTime:
        return Kind::DateTime;
    case FieldType::Logical:
        return Kind::Logical;
    case FieldType::Varbinary:
    case FieldType::General:
    case FieldType::Blob:
        return Kind::Binary;
    }
    return Kind::Binary;
}

const char* kindName(Kind k) {
    switch (k) {
    case Kind::Text:
        return "text";
    case Kind::Number:
        return "number";
    case Kind::Date:
        return "date";
    case Kind::DateTime:
        return "date-time";
    case Kind::Logical:
        return "logical";
    case Kind::Binary:
        return "binary";
    }
    return "?";
}

bool contains(const std::vector<std::string>& names, std::string_view n) {
    return std::any_of(names.begin(), names.end(),
                       [&](const std::string& s) { return text::equalsNoCase(s, n); });
}

} // namespace

// Linear search in which the first match wins. The pointer leads into the `fields` vector, so it
// holds only while that vector is neither changed nor destroyed.
const tablestore::FieldDef* TableDefinition::field(std::string_view fieldName) const {
    for (const tablestore::FieldDef& f : fields)
        if (text::equalsNoCase(f.name, fieldName))
            return &f;
    return nullptr;
}

const tablestore::TagDef* TableDefinition::tag(std::string_view tagName) const {
    for (const tablestore::TagDef& t : tags)
        if (text::equalsNoCase(t.name, tagName))
            return &t;
    return nullptr;
}

// The lists are written in a fixed order, each item on a line that begins with the table name, as
// in "banks: missing tag BANKNO". The text is empty exactly when ok() is true.
std::string TableCheck::describe() const {
    std::string out;
    auto add = [&](const char* what, const std::vector<std::string>& items) {
        for (const std::string& i : items)
            out += table + ": " + what + " " + i + "\n";
    };
    add("missing field", missingFields);
    add("field of the wrong kind", wrongKindFields);
    add("missing tag", missingTags);
    add("tag differs", wrongTags);
    return out;
}

// The function-local static is built on the first call, and the language guarantees that this
// happens once even when threads race for it. The order of the four parts matters when two
// definitions share a name, since find() answers the first one.
const TableDictionary& TableDictionary::standard() {
    static const TableDictionary dictionary = [] {
        std::vector<TableDefinition> all;
        // Each part() returns a temporary vector that the inner loop keeps alive until it ends, so
        // its elements can be moved out instead of copied.
        for (auto part : {dataFolderTables, startupFolderTables, callerSuppliedTables, workTables})
            for (TableDefinition& d : part())
                all.push_back(std::move(d));
        return TableDictionary(std::move(all));
    }();
    return dictionary;
}

TableDictionary::TableDictionary(std::vector<TableDefinition> definitions)
    : m_defs(std::move(definitions)) {}

// The pointer leads into m_defs and must not outlive the dictionary.
const TableDefinition* TableDictionary::find(std::string_view name) const {
    for (const TableDefinition& d : m_defs)
        if (text::equalsNoCase(d.name, name))
            return &d;
    return nullptr;
}

const TableDefinition& TableDictionary::require(std::string_view name) const {
    if (const TableDefinition* d = find(name))
        return *d;
    throw Failure(err::kFileNotFound, "No definition of the table '" + std::string(name) + "'.");
}

std::vector<std::string> TableDictionary::names() const {
    std::vector<std::string> out;
    out.reserve(m_defs.size());
    for (const TableDefinition& d : m_defs)
        out.push_back(d.name);
    return out;
}

std::unique_ptr<tablestore::Table>
TableDictionary::createTable(const std::string& folder, std::string_view name,
                             tablestore::AccessSettings* settings) const {
    const TableDefinition& d = require(name);
    // The file name comes from the definition and not from the caller's spelling, so "BankFile"
    // and "BANKFILE" lead to the same file even where the file system tells case apart.
    std::filesystem::path path =
        std::filesystem::path(folder) / (text::lowerAscii(d.name) + ".dbf");
    return tablestore::createTable(path.string(), d.fields, d.tags, settings, d.name);
}

std::unique_ptr<tablestore::Table>
TableDictionary::createCursor(std::string_view name, std::string alias,
                              tablestore::AccessSettings* settings) const {
    const TableDefinition& d = require(name);
    // The conditional yields a new string either way: the definition's name is copied, and only
    // the caller's alias is moved from.
    return tablestore::createCursor(alias.empty() ? d.name : std::move(alias), d.fields, d.tags,
                                    settings);
}

// Looks at the table from the definition's side: fields and tags that the table has beyond the
// definition are not reported. Differences are gathered in the result, while a name without a
// definition throws. Without `name`, a path such as "/data/banks.dbf" is looked up as "banks"; a
// cursor opened under an alias of its own needs `name`, because its alias is what would be looked
// up.
TableCheck TableDictionary::check(const tablestore::Table& table, std::string_view name) const {
    std::string defName(name);
    if (defName.empty())
        defName =
            table.isCursor() ? table.alias() : std::filesystem::path(table.path()).stem().string();
    const TableDefinition& d = require(defName);

    TableCheck result;
    result.table = d.name;
    for (const tablestore::FieldDef& want : d.fields) {
        const int idx = table.fieldIndex(want.name);
        // A negative index must not reach the fields() lookup below, hence the `continue` for
        // optional fields too. An optional field that is present still has its kind checked.
        if (idx < 0) {
            if (!contains(d.optionalFields, want.name))
                result.missingFields.push_back(text::upperAscii(want.name));
            continue;
        }
        const Kind have = kindOf(table.fields()[static_cast<std::size_t>(idx)].type);
        const Kind expected = kindOf(want.type);
        if (have != expected)
            result.wrongKindFields.push_back(text::upperAscii(want.name) + ": " +
                                             kindName(expected) + " expected, " + kindName(have) +
                                             " found");
    }

    const std::vector<tablestore::TagDef> present = table.tags();
    for (const tablestore::TagDef& want : d.tags) {
        auto it = std::find_if(present.begin(), present.end(), [&](const tablestore::TagDef& t) {
            return text::equalsNoCase(t.name, want.name);
        });
        if (it == present.end()) {
            result.missingTags.push_back(text::upperAscii(want.name));
            continue;
        }
        const std::string haveKey = normalizedKey(it->keyExpr);
        const std::string wantKey = normalizedKey(want.keyExpr);
        // For a prefix tag, the definition's key "str(bankno)" accepts a stored "STR( bankno
        // )+STR(statno)", because "STR(BANKNO)" begins the normalized form. For other tags the
        // same pair counts as a difference.
        const bool keyOk = contains(d.keyPrefixTags, want.name) ? haveKey.rfind(wantKey, 0) == 0
                                                                : haveKey == wantKey;
        // The order is compared only once the key agrees, so a tag adds at most one line to
        // wrongTags. The message quotes both keys as written, not in their normalized form.
        if (!keyOk)
            result.wrongTags.push_back(text::upperAscii(want.name) + ": key " + want.keyExpr +
                                       " expected, " + it->keyExpr + " found");
        else if (it->descending != want.descending)
            result.wrongTags.push_back(text::upperAscii(want.name) +
                                       (want.descending ? ": descending" : ": ascending") +
                                       " order expected");
    }
    return result;
}

} // namespace cofferly
