#include "foundation/SessionVariableTable.h"

namespace cofferly {
namespace {

StartValue logical(bool b) {
    StartValue s;
    s.logical = b;
    return s;
}
StartValue number(std::int64_t n) {
    StartValue s;
    s.kind = Value::Kind::Number;
    s.number = Decimal::fromInt(n);
    return s;
}
StartValue text(std::string t) {
    StartValue s;
    s.kind = Value::Kind::Text;
    s.text = std::move(t);
    return s;
}
StartValue array(int rows, int cols, std::vector<StartValue> cells) {
    StartValue s;
    s.kind = Value::Kind::Array;
    s.rows = rows;
    s.cols = cols;
    s.cells = std::move(cells);
    return s;
}

// The no-record marker of lists and the no-text marker (see initno, initchar).
constexpr std::int64_t kInitNo = 99999999999999;
const StartValue kFalse = logical(false);
const StartValue kTrue = logical(true);

using K = VarKind;

std::vector<SessionVariableDef> buildTable() {
    return {
        // --- folders. The start-up folder starts as the current folder; the
        // folder separator of this platform ends every folder value.
        {"stpath", K::Text, text("./")},
        {"fipath", K::Text, text("./")}, // the value of stpath
        // progspath: the folder current when the launcher starts, filled in
        // by Variables::forSession() because it is not a literal.
        {"progspath", K::Text, text("")},
        {"ugrempath", K::Text, text("")},
        {"uglocpath", K::Text, text("")},
        {"prglogpath", K::Text, kFalse},
        {"dktpath", K::AsField, kFalse},
        {"autodrive", K::AsField, kFalse},

        // --- start-up status and error reporting
        {"errtrapd", K::Logical, kFalse},
        {"muprogname", K::Text, text("MENU")},
        {"progname", K::Text, text("MENU")},
        {"oksyspaths", K::Logical, kFalse},
        {"okfipath", K::Logical, kFalse},
        {"oklogin", K::Logical, kFalse},
        {"getoutprog", K::Logical, kFalse},
        {"goscreen1", K::Logical, kFalse},

        // --- user profile and database user
        {"puusercd", K::Number, number(1)},
        {"puusername", K::Text, text("")},
        {"dbusercd", K::Number, number(1)},
        {"dbusername", K::Text, text("Any User: Password Protection DISABLED")},
        {"pwon", K::Logical, kFalse},

        // --- language
        {"pa_altlang", K::Logical, kFalse},
        {"pushowflag", K::Logical, kFalse},
        {"oflag", K::Number, number(0)},
        {"eflag", K::Number, number(0)},
        {"olangname", K::Text, text("")},
        {"puverstext", K::Text, text(" - ProgramVersion:- ")},

        // --- preferences and feature switches. datefmt starts false; the
        // date format itself starts as British in the session's DateSettings.
        {"datefmt", K::Text, kFalse},
        {"puclassic", K::Logical, kFalse},
        {"puautosodd", K::Logical, kFalse},
        {"puprgnams", K::Logical, kFalse},
        {"windowshade", K::Logical, kFalse},
        {"puclickout", K::Logical, kFalse},
        {"pukeepsafe", K::Logical, kFalse},
        {"puchgfont", K::Logical, kFalse},
        {"puuserfont", K::Text, text("")},
        {"pufontbold", K::Logical, kFalse},
        {"pufontsize", K::Number, number(0)},
        {"puuserguid", K::Text, text("R")},
        {"punagger", K::Logical, kTrue},
        {"wendleguy", K::Logical, kFalse},
        {"helper", K::AsField, kFalse},
        {"devmode", K::AsField, kFalse},
        {"bkoverride", K::AsField, kFalse},
        {"sysissue", K::Text, text("xxxxx")},
        {"invoicmode", K::AsField, kFalse},
        {"puusetags", K::AsField, kFalse},
        {"puuselodg", K::AsField, kFalse},
        {"pusubcats", K::AsField, kFalse},
        {"pueasyadd", K::AsField, kFalse},
        {"puusebnkdt", K::AsField, kFalse},
        {"pushowcurr", K::AsField, kFalse},

        // --- help balloons, predictions and window geometry
        {"pshowballoons", K::Logical, kTrue},
        {"usepredict", K::Logical, kTrue},
        {"scrheight", K::Number, number(0)},
        {"scrwidth", K::Number, number(0)},
        {"pufirstcycle", K::Logical, kTrue},
        {"pudoshutcode", K::Logical, kTrue},
        {"punagcount", K::Number, number(0)},

        // --- hand-over between screens and modules
        {"callcode", K::Text, text("")},
        {"pugohome", K::Logical, kFalse},
        {"pugobankno", K::Number, number(0)},
        {"puhomhidact", K::Logical, kTrue},
        {"objmainform", K::Object, kFalse},
        {"objthisform", K::Object, kFalse},
        // The open-form registry: one row, the selection screen with no
        // pending changes; the third column (the screen) comes with the
        // first registration.
        {"pfrms", K::Array, array(1, 2, {text("MAINFORM"), kFalse})},
        {"objfname", K::Object, kFalse},
        {"objpfrmsx", K::Number, kFalse},
        {"xfercatno", K::Number, number(0)},
        {"xfrbrokno", K::Number, number(0)},
        {"defxcatno", K::Number, number(0)},
        {"defxcatcd", K::Text, text("")},
        {"pulogpurged", K::Logical, kFalse},

        // --- placeholders
        {"initchar", K::Text, text(std::string(30, 'x'))},
        {"initno", K::Number, number(kInitNo)},
        {"rbks", K::Array, array(1, 3, {text("None"), number(kInitNo), number(kInitNo)})},

        // --- kept for the program modules, set only at start
        {"pplusminus", K::Logical, kFalse},
        {"pu419s01a", K::Number, number(1)},
        {"pu419s02a", K::Number, number(0)},
        {"pustatref", K::Text, text("")},
        {"puusestatref", K::Logical, kFalse},
        {"tutorde", K::Text, text("")},
        {"tutorno", K::Number, number(0)},
        {"stepno", K::Number, number(0)},
        {"tutison", K::Logical, kFalse},
        {"altsetting", K::Number, number(1)},
        {"hcatsx", K::Number, number(0)},
        {"hsubcatsx", K::Number, number(0)},
        {"hbksx", K::Number, number(0)},
        {"hspenton", K::Text, text("")},
        {"punewrecno", K::Number, number(0)},
        {"pureptadd", K::Logical, kFalse},
        {"puwidecols", K::Logical, kTrue},
    };
}

} // namespace

Value StartValue::make() const {
    switch (kind) {
    case Value::Kind::Number:
        return Value(number);
    case Value::Kind::Text:
        return Value(text);
    case Value::Kind::Array: {
        auto a = std::make_shared<Array>(rows, cols);
        for (std::size_t i = 0; i < cells.size() && i < a->cells.size(); ++i)
            a->cells[i] = cells[i].make();
        return Value(ArrayRef(std::move(a)));
    }
    default:
        return Value(logical);
    }
}

const std::vector<SessionVariableDef>& sessionVariableTable() {
    static const std::vector<SessionVariableDef> table = buildTable();
    return table;
}

} // namespace cofferly
