/*
 * Copies fields of a settings record into session variables, driven by lists of rows that each
 * name a variable, a field and a rule. loadFromRecord() takes the list for its source from
 * loadRows(), reads each field as a Value, applies the rule and sets the variable. A row whose
 * field is absent or whose rule turns the value down leaves the variable as it was, which lets a
 * later load override only part of an earlier one. The folder rule reads `stpath` from the
 * variables, so that must be set before such a value is loaded.
 */
#include "foundation/VariableLoaders.h"
#include "tablestore/text/Text.h"

#include <algorithm>

namespace cofferly {
namespace {

using R = LoadRule;

// Settings that parametr and userpref share, with the variable each sets.
// userfont, userfontbo and userfontsz have rules of their own per source.
std::vector<FieldLoad> sharedSettings() {
    // The variable comes first and the field second, and the two often differ: {"pushowflag",
    // "showflag"} sets `pushowflag` from the field `showflag`. A row without a rule takes the
    // value as stored.
    return {
        {"datefmt", "datefmt", R::Trimmed},
        {"pa_altlang", "pa_altlang"},
        {"pushowflag", "showflag"},
        {"puclassic", "useclassic"},
        {"puautosodd", "usautosodd"},
        {"puprgnams", "shoprgnams"},
        {"windowshade", "windowshad"},
        {"puclickout", "clickout"},
        {"pukeepsafe", "uskeepsafe"},
        {"puchgfont", "chgfont"},
        {"puuserguid", "userguid"},
        {"wendleguy", "wendleguy"},
        {"helper", "helper"},
        {"devmode", "devmode"},
        {"invoicmode", "invoicmode"},
        {"puusetags", "usetags"},
        {"puuselodg", "uselodges"},
        {"pusubcats", "usesubcats"},
        {"pueasyadd", "easyadd"},
        {"puusebnkdt", "usebnkdt"},
        {"pushowcurr", "showcurr"},
    };
}

// Font, bold setting and size are taken here even when empty or 0, in contrast to the userpref
// rows, which skip such values.
std::vector<FieldLoad> parametrRows() {
    std::vector<FieldLoad> rows = sharedSettings();
    rows.push_back({"puuserfont", "userfont", R::Trimmed});
    rows.push_back({"pufontbold", "userfontbo"});
    rows.push_back({"pufontsize", "userfontsz"});
    rows.push_back({"bkoverride", "bkoverride"});         // parametr only
    rows.push_back({"sysissue", "sysissue", R::Trimmed}); // parametr only
    return rows;
}

std::vector<FieldLoad> userprefRows() {
    std::vector<FieldLoad> rows = {
        {"puusercd", "usercd"},
        {"puusername", "username"},
    };
    for (FieldLoad& r : sharedSettings())
        rows.push_back(std::move(r));
    // A profile without a font of its own keeps the system's font and bold
    // setting; a size of 0 keeps the system's size.
    rows.push_back({"puuserfont", "userfont", R::TrimmedNotEmpty});
    // Whether bold is taken depends on the font field and not on its own value, because a stored
    // false is a valid choice. With a font name in `userfont`, a false `userfontbo` sets
    // `pufontbold` to false; with a blank one, `pufontbold` is left alone.
    rows.push_back({"pufontbold", "userfontbo", R::WhenOtherNotEmpty, "userfont"});
    rows.push_back({"pufontsize", "userfontsz", R::AboveZero});
    rows.push_back({"punagger", "nagger"}); // userpref only
    return rows;
}

std::vector<FieldLoad> syspathsRows() {
    return {
        {"fipath", "fipath", R::Trimmed},
        {"ugrempath", "ugrempath", R::Trimmed},
        {"uglocpath", "uglocpath", R::StartupRelative},
        {"prglogpath", "prglogpath", R::Trimmed},
    };
}

std::vector<FieldLoad> userprefFirstRows() {
    return {
        {"pa_altlang", "pa_altlang"},
        {"pushowflag", "showflag"},
    };
}

std::vector<FieldLoad> languageRows() {
    return {
        {"olangname", "olangname", R::Trimmed},
        {"oflag", "oflagno"},
        {"eflag", "eflagno"},
        {"puverstext", "progvertxt", R::Trimmed},
    };
}

// Values that are not text pass unchanged, among them the logical false that fromField() makes of
// a Null.
Value trimmedValue(const Value& v) {
    return v.isText() ? Value(text::trim(v.text(), text::kWhiteSpace)) : v;
}

// Anything but text counts as blank, so a Null field, which arrives as logical false, is treated
// like an empty one.
bool isBlank(const Value& v) {
    return !v.isText() || text::trim(v.text(), text::kWhiteSpace).empty();
}

// A value read from a folder setting that begins "..\" names a folder below
// the start-up folder; the rest is written with the other platform's
// separators, which become this platform's.
Value startupRelative(const Value& v, const Variables& vars) {
    // Trimming comes first so that blanks before the dots do not hide the prefix. Text without the
    // prefix is returned trimmed, with its separators untouched.
    Value t = trimmedValue(v);
    if (!t.isText())
        return t;
    const std::string& s = t.text();
    if (s.rfind("..\\", 0) != 0 && s.rfind("../", 0) != 0)
        return t;
    // With `stpath` "/suite/", the value "..\data\" loses its first three characters, becomes
    // "data/" and ends as "/suite/data/". Nothing is put between the two parts, so `stpath` has to
    // bring its own trailing separator.
    std::string rest = s.substr(3);
    std::replace(rest.begin(), rest.end(), '\\', '/');
    // get() throws when `stpath` does not exist; one that is not text counts as empty, which
    // leaves a relative path.
    const Value& st = vars.get("stpath");
    return Value((st.isText() ? st.text() : std::string()) + rest);
}

} // namespace

// All five lists are built on the first call and live until the program ends, so callers may keep
// the reference.
const std::vector<FieldLoad>& loadRows(LoadSource source) {
    static const std::vector<FieldLoad> syspaths = syspathsRows();
    static const std::vector<FieldLoad> parametr = parametrRows();
    static const std::vector<FieldLoad> first = userprefFirstRows();
    static const std::vector<FieldLoad> userpref = userprefRows();
    static const std::vector<FieldLoad> language = languageRows();
    switch (source) {
    case LoadSource::Syspaths:
        return syspaths;
    case LoadSource::Parametr:
        return parametr;
    case LoadSource::UserprefFirst:
        return first;
    case LoadSource::Userpref:
        return userpref;
    case LoadSource::Language:
        break;
    }
    return language;
}

// The answer lists names in the order they were set. For Syspaths a name can appear twice, once
// from the copy by field name and again from its row.
std::vector<std::string> loadFromRecord(Variables& vars, const tablestore::Table& table,
                                        LoadSource source, DateSettings* dates) {
    std::vector<std::string> loaded;
    if (source == LoadSource::Syspaths) {
        // Every field of the record goes into the variable of its name; the
        // rows below then replace the folders with their cleaned values.
        for (const tablestore::FieldDef& f : table.fields()) {
            // Variable names ignore case, so a field FIPATH and the row's `fipath` mean the same
            // variable, and the second pass overwrites the first.
            vars.set(f.name, Value::fromField(table.value(table.fieldIndex(f.name))));
            loaded.push_back(f.name);
        }
    }
    for (const FieldLoad& row : loadRows(source)) {
        const int idx = table.fieldIndex(row.field);
        if (idx < 0)
            continue;
        Value v = Value::fromField(table.value(idx));
        switch (row.rule) {
        case R::AsStored:
            break;
        case R::Trimmed:
            v = trimmedValue(v);
            break;
        case R::TrimmedNotEmpty:
            // `continue` inside this switch goes on to the next row, skipping both the assignment
            // and the entry in `loaded`.
            if (isBlank(v))
                continue;
            v = trimmedValue(v);
            break;
        case R::WhenOtherNotEmpty: {
            const int other = table.fieldIndex(row.other);
            // A table without the other field is treated as if that field were empty.
            if (other < 0 || isBlank(Value::fromField(table.value(other))))
                continue;
            break;
        }
        case R::AboveZero:
            // The kind is tested first because number() throws on other kinds, such as the false
            // that stands for a Null.
            if (!v.isNumber() || v.number().sign() <= 0)
                continue;
            break;
        case R::StartupRelative:
            v = startupRelative(v, vars);
            break;
        }
        vars.set(row.variable, std::move(v));
        loaded.push_back(row.variable);
        // `v` has been moved from by now, so the format is read back from the variables.
        if (dates && row.variable == "datefmt")
            dates->applySetting(vars.get("datefmt"));
    }
    return loaded;
}

} // namespace cofferly
