#pragma once
// Loading session variables from the settings records: which field of
// syspaths, parametr, userpref and language sets which variable, and how
// (trimmed, only when not empty, only when above zero, ...). The launcher and
// the profile choice call loadFromRecord() with the table positioned on the
// record to load; the order of the loads is theirs.

#include "foundation/DateSettings.h"
#include "foundation/Variables.h"
#include "tablestore/Table.h"

#include <string>
#include <utility>
#include <vector>

namespace cofferly {

enum class LoadSource {
    Syspaths,      // the installation's folders (every field is also copied by name)
    Parametr,      // the system-wide settings
    UserprefFirst, // the first profile record: language and flag switches only
    Userpref,      // the chosen profile: its own copies of the settings
    Language,      // the language record of the other language
};

enum class LoadRule {
    AsStored,          // the field's value as the record holds it
    Trimmed,           // text with the blanks around removed
    TrimmedNotEmpty,   // trimmed, and taken only when not empty
    WhenOtherNotEmpty, // taken only when the field `other` is not empty (trimmed)
    AboveZero,         // a number taken only when greater than 0
    StartupRelative,   // trimmed; a leading "..\" (or "../") stands for stpath
};

struct FieldLoad {
    FieldLoad(std::string var, std::string fld, LoadRule r = LoadRule::AsStored,
              std::string oth = {})
        : variable(std::move(var)), field(std::move(fld)), rule(r), other(std::move(oth)) {}

    std::string variable;
    std::string field;
    LoadRule rule = LoadRule::AsStored;
    std::string other; // for WhenOtherNotEmpty
};

// The rows for one source, in loading order.
const std::vector<FieldLoad>& loadRows(LoadSource source);

// Loads the current record of `table` into `vars`. Fields the table lacks are
// skipped (older tables miss some). When the row for `datefmt` loads and
// `dates` is given, the format is applied at once. Answers the names of the
// variables that were set.
std::vector<std::string> loadFromRecord(Variables& vars, const tablestore::Table& table,
                                        LoadSource source, DateSettings* dates = nullptr);

} // namespace cofferly
