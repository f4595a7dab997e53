#pragma once
// The parsed form of a key or FOR expression, shared by the parser
// (ExpressionParser.cpp) and the evaluator (ExpressionEval.cpp).
#include "KeyExpression.h"

#include <algorithm>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::tablestore {

namespace exprtree {

enum class Type { Character, Numeric, Date, DateTime, Logical };

enum class Op {
    Field,
    Literal,
    Concat,
    ConcatTrim, // string '-': trailing blanks of the left side move to the end
    Add,
    Sub,
    Mul,
    Div,
    Neg,
    Not,
    And,
    Or,
    Eq,
    ExactEq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    Contains,
    Str,
    Upper,
    Lower,
    Dtos,
    Left,
    Right,
    Substr,
    Padr,
    Padl,
    Alltrim,
    Ltrim,
    Rtrim,
    Deleted,
    Recno,
    Empty,
    Iif,
};

} // namespace exprtree

class KeyExpression::Node {
public:
    exprtree::Op op = exprtree::Op::Literal;
    exprtree::Type type = exprtree::Type::Character;
    int width = 0;  // character results: the declared width
    int depth = 1;  // height of the subtree (bounded: evaluation recurses)
    int field = -1; // Op::Field
    FieldType fieldType = FieldType::Character;
    FieldValue literal; // Op::Literal
    bool cp1252 = true;
    std::vector<std::unique_ptr<Node>> args;

    FieldValue eval(const RecordView& r) const;

private:
    static bool anyNull(std::span<const FieldValue> v) {
        return std::any_of(v.begin(), v.end(),
                           [](const FieldValue& x) { return std::holds_alternative<Null>(x); });
    }
    int intArg(const FieldValue& v) const {
        const auto* d = std::get_if<Decimal>(&v);
        return d ? static_cast<int>(d->toInt()) : 0;
    }
    static int compareValues(const FieldValue& a, const FieldValue& b, bool prefixEq);
};

} // namespace cofferly::tablestore
