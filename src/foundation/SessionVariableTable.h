#pragma once
// The declarative list of every session variable: name, the kind it is meant
// to carry, and its value at start. Variables::forSession() creates them from
// this list and nothing else, so the list reads as the interface that the
// launcher, the modules and the shared procedures agree on.

#include "foundation/Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace cofferly {

// The kind a variable is meant to carry once loaded. Many start as logical
// false whatever they carry later; AsField takes the kind of the table field
// it is copied from.
enum class VarKind { Logical, Number, Text, Object, Array, AsField };

// A start value as a literal: logical, number, text, or an array of such
// cells in row order.
struct StartValue {
    Value::Kind kind = Value::Kind::Logical;
    bool logical = false;
    Decimal number;
    std::string text;
    int rows = 0;
    int cols = 1;
    std::vector<StartValue> cells;

    // A fresh value (arrays are new objects each time, never shared).
    Value make() const;
};

struct SessionVariableDef {
    std::string name;
    VarKind kind;
    StartValue start;
};

const std::vector<SessionVariableDef>& sessionVariableTable();

} // namespace cofferly
