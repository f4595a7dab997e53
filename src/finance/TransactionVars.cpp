/*
 * Gives the session a fresh set of variables shaped by the fields of `trans` and `expelts`, both
 * of which must be open. Each field's type and width decide its blank.
 */
#include "TransactionVars.h"

#include "tablestore/text/Text.h"

namespace cofferly::finance {

using tablestore::FieldType;

namespace {

Value blankOf(const tablestore::FieldDef& f) {
    switch (f.type) {
    case FieldType::Character:
    case FieldType::Varchar:
        // Fixed-length text is blank at full width, whereas the memo kinds below start as an empty
        // text.
        return Value(std::string(static_cast<std::size_t>(f.width), ' '));
    case FieldType::Memo:
    case FieldType::General:
    case FieldType::Blob:
    case FieldType::Varbinary:
        return Value(std::string());
    case FieldType::Numeric:
    case FieldType::Float:
    case FieldType::Integer:
    case FieldType::Currency:
    case FieldType::Double:
        return Value(Decimal(0, f.decimals));
    case FieldType::Date:
        return Value(Date());
    case FieldType::DateTime:
        return Value(DateTime());
    case FieldType::Logical:
        return Value(false);
    }
    return Value();
}

} // namespace

void setpubvars(Session& session) {
    Variables& vars = session.vars;
    vars.set("chgs", Value(false));
    for (const auto& f : session.tables.table("trans").fields()) {
        // Skipped, so an existing `LODGNO` variable keeps its value from one transaction to the
        // next.
        if (text::upperAscii(f.name) != "LODGNO")
            vars.set(f.name, blankOf(f));
    }
    // Runs second, so for names in both tables, such as `transno`, this blank is the one that
    // stays.
    for (const auto& f : session.tables.table("expelts").fields())
        vars.set(f.name, blankOf(f));
}

} // namespace cofferly::finance
