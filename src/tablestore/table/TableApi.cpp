// The free functions and non-virtual helpers of the Table interface.

#include "tablestore/Table.h"

#include "tablestore/io/Errors.h"
#include "tablestore/table/DbfTable.h"
#include "tablestore/text/Text.h"

namespace cofferly::tablestore {

// Turns fieldIndex()'s negative answer into a failure, so the caller can use the result as an
// index without testing it.
int Table::requireField(std::string_view name) const {
    int i = fieldIndex(name);
    if (i < 0)
        fail(err::kVariableNotFound, path(), "field " + std::string(name),
             "field '" + std::string(name) + "' is not found");
    return i;
}

// NULL reads as empty text here, so a caller who must tell NULL from blank has to ask for the
// value itself. A value that is neither text nor NULL fails; numbers and dates are not converted.
std::string Table::text(std::string_view name) const {
    FieldValue v = value(name);
    if (const auto* s = std::get_if<std::string>(&v))
        return *s;
    if (std::holds_alternative<Null>(v))
        return {};
    fail(err::kTypeMismatch, path(), "text of " + std::string(name), "not a character field");
}

std::string Table::trimmed(std::string_view name) const {
    return text::trim(text(name));
}

// NULL becomes a default Decimal, and text that looks like a number is still a type mismatch.
Decimal Table::number(std::string_view name) const {
    FieldValue v = value(name);
    if (const auto* d = std::get_if<Decimal>(&v))
        return *d;
    if (std::holds_alternative<Null>(v))
        return Decimal();
    fail(err::kTypeMismatch, path(), "number of " + std::string(name), "not a numeric field");
}

// Takes a date-time as well and drops its time of day; NULL gives a default-built date.
cofferly::Date Table::date(std::string_view name) const {
    FieldValue v = value(name);
    if (const auto* d = std::get_if<cofferly::Date>(&v))
        return *d;
    if (const auto* t = std::get_if<cofferly::DateTime>(&v))
        return t->date();
    if (std::holds_alternative<Null>(v))
        return {};
    fail(err::kTypeMismatch, path(), "date of " + std::string(name), "not a date field");
}

// The mirror of date(): a plain date is widened with a zero time part, so both field types can be
// read through either method.
cofferly::DateTime Table::dateTime(std::string_view name) const {
    FieldValue v = value(name);
    if (const auto* t = std::get_if<cofferly::DateTime>(&v))
        return *t;
    if (const auto* d = std::get_if<cofferly::Date>(&v))
        return cofferly::DateTime::fromParts(*d, 0);
    if (std::holds_alternative<Null>(v))
        return {};
    fail(err::kTypeMismatch, path(), "datetime of " + std::string(name), "not a datetime field");
}

// NULL counts as false, so false alone does not show that the field holds a value.
bool Table::logical(std::string_view name) const {
    FieldValue v = value(name);
    if (const auto* b = std::get_if<bool>(&v))
        return *b;
    if (std::holds_alternative<Null>(v))
        return false;
    fail(err::kTypeMismatch, path(), "logical of " + std::string(name), "not a logical field");
}

std::unique_ptr<Table> openTable(const std::string& path, OpenMode mode, AccessSettings* settings,
                                 std::string alias) {
    return DbfTable::open(path, mode, settings, std::move(alias));
}

// The files must exist before open() can read them. The new table then comes back through the same
// open() that openTable() uses, in shared mode.
std::unique_ptr<Table> createTable(const std::string& path, const std::vector<FieldDef>& fields,
                                   const std::vector<TagDef>& tags, AccessSettings* settings,
                                   std::string alias) {
    DbfTable::createFiles(path, fields, tags);
    return DbfTable::open(path, OpenMode::Shared, settings, std::move(alias));
}

std::string str(const Decimal& n, int width, int decimals) {
    return n.toFixed(width, decimals);
}

// Goes through Decimal with no decimals, so both overloads leave the fitting to the width to
// toFixed().
std::string str(std::int64_t n, int width) {
    return Decimal::fromInt(n).toFixed(width, 0);
}

} // namespace cofferly::tablestore
