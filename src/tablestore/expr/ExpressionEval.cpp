// Evaluation of a parsed key or FOR expression against one record. NULL
// operands make most results NULL; .AND./.OR. short-circuit; comparisons of
// text follow the runtime's rules (= compares over the right side's length,
// == exactly).
#include "ExpressionTree.h"
#include "tablestore/text/Text.h"

#include <array>
#include <cstring>
#include <span>

namespace cofferly::tablestore {

using namespace exprtree;

// Orders two values as -1, 0 or 1. The type held by a picks the branch and b must hold the same
// type, since std::get throws on any other. NULL never gets here from eval, which answers for NULL
// operands before it compares.
int KeyExpression::Node::compareValues(const FieldValue& a, const FieldValue& b, bool prefixEq) {
    if (const auto* sa = std::get_if<std::string>(&a)) {
        const std::string& sb = std::get<std::string>(b);
        if (prefixEq) {
            // '=' with exact compare off: the right side decides the length.
            std::string right = text::trimRight(sb, text::kBlankOrNul);
            // The left side is cut or padded to the trimmed right side: "ABC" against "AB  "
            // compares "AB" with "AB" and gives 0, while "A" against "AB" compares "A " and gives
            // -1. A right side of blanks only trims to nothing, so every text equals it.
            std::string left = sa->substr(0, std::min(sa->size(), right.size()));
            if (left.size() < right.size())
                left.append(right.size() - left.size(), ' ');
            return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
        }
        // Here the shorter side is padded with blanks, so "AB" and "AB  " tie. memcmp compares
        // bytes as unsigned, which puts code-page letters above 127 after ASCII.
        std::string l = *sa, rr = sb;
        std::size_t n = std::max(l.size(), rr.size());
        l.append(n - l.size(), ' ');
        rr.append(n - rr.size(), ' ');
        int c = std::memcmp(l.data(), rr.data(), n);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    auto ord = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (const auto* da = std::get_if<Decimal>(&a))
        return ord(*da, std::get<Decimal>(b));
    if (const auto* dta = std::get_if<cofferly::Date>(&a))
        return ord(*dta, std::get<cofferly::Date>(b));
    if (const auto* tta = std::get_if<cofferly::DateTime>(&a))
        return ord(*tta, std::get<cofferly::DateTime>(b));
    if (const auto* ba = std::get_if<bool>(&a))
        return ord(*ba, std::get<bool>(b));
    return 0;
}

// Works in two stages. The first switch takes leaves and the operators that must see a NULL
// themselves or may leave an operand unevaluated; all others get their operands evaluated together
// and share one NULL test before the second switch.
FieldValue KeyExpression::Node::eval(const RecordView& r) const {
    switch (op) {
    case Op::Field:
        return r.fieldValue(field);
    case Op::Literal:
        return literal;
    case Op::Deleted:
        return r.isDeleted();
    case Op::Recno:
        return Decimal::fromInt(r.recNo());
    case Op::Not: {
        FieldValue v = args[0]->eval(r);
        if (const bool* b = std::get_if<bool>(&v))
            return !*b;
        return Null{};
    }
    case Op::And:
    case Op::Or: {
        FieldValue a = args[0]->eval(r);
        const bool* ba = std::get_if<bool>(&a);
        // The deciding value is TRUE for .OR. and FALSE for .AND., which is just what op == Op::Or
        // yields; the right operand is then never evaluated.
        if (ba && *ba == (op == Op::Or))
            return *ba;
        FieldValue b = args[1]->eval(r);
        const bool* bb = std::get_if<bool>(&b);
        if (!ba || !bb)
            return Null{};
        return op == Op::And ? (*ba && *bb) : (*ba || *bb);
    }
    case Op::Iif: {
        FieldValue c = args[0]->eval(r);
        const bool* b = std::get_if<bool>(&c);
        // A NULL condition takes the third argument, like FALSE. Only the chosen branch is
        // evaluated.
        return args[(b && *b) ? 1 : 2]->eval(r);
    }
    case Op::Empty: {
        FieldValue v = args[0]->eval(r);
        if (std::holds_alternative<Null>(v))
            return false; // NULL is not empty
        // The explicit length 5 keeps the NUL in the set; built from the bare literal, the view
        // would end before it. A text of length zero is empty too.
        if (const auto* s = std::get_if<std::string>(&v))
            return s->find_first_not_of(std::string_view(" \t\r\n\0", 5)) == std::string::npos;
        if (const auto* d = std::get_if<Decimal>(&v))
            return d->isZero();
        if (const auto* dt = std::get_if<cofferly::Date>(&v))
            return dt->isEmpty();
        if (const auto* tt = std::get_if<cofferly::DateTime>(&v))
            return tt->isEmpty();
        return !std::get<bool>(v);
    }
    default:
        break;
    }

    // The operands; up to three (every function but a few) on the stack,
    // since a key is evaluated for every tag on every write.
    std::array<FieldValue, 3> few;
    // Declared outside the branch because the span points into it, or into few, until the function
    // returns.
    std::vector<FieldValue> many;
    std::span<FieldValue> v;
    if (args.size() <= few.size()) {
        for (std::size_t i = 0; i < args.size(); ++i)
            few[i] = args[i]->eval(r);
        v = std::span<FieldValue>(few.data(), args.size());
    } else {
        many.reserve(args.size());
        for (const auto& a : args)
            many.push_back(a->eval(r));
        v = many;
    }
    // Past this point no operand is NULL, so the cases below use std::get directly; an operand of
    // the wrong type throws std::bad_variant_access.
    if (anyNull(v))
        return Null{};

    switch (op) {
    case Op::Concat:
        return std::get<std::string>(v[0]) + std::get<std::string>(v[1]);
    // Moves the left side's trailing blanks to the end: "AB  " and "CD" give "ABCD  ". The result
    // stays as long as both operands together, so fixed-width operands still give a fixed-width
    // key.
    case Op::ConcatTrim: {
        const std::string& a = std::get<std::string>(v[0]);
        std::string t = text::trimRight(a, text::kBlankOrNul);
        std::string res = t + std::get<std::string>(v[1]);
        res.append(a.size() - t.size(), ' ');
        return res;
    }
    // The date may stand on either side of the number.
    case Op::Add:
        if (const auto* d = std::get_if<cofferly::Date>(&v[0]))
            return d->addDays(static_cast<int>(std::get<Decimal>(v[1]).toInt()));
        if (const auto* d = std::get_if<cofferly::Date>(&v[1]))
            return d->addDays(static_cast<int>(std::get<Decimal>(v[0]).toInt()));
        return std::get<Decimal>(v[0]) + std::get<Decimal>(v[1]);
    case Op::Sub:
        // Two dates give the days from the right one to the left one, positive when the left is
        // later; a date and a number give a date.
        if (const auto* d = std::get_if<cofferly::Date>(&v[0])) {
            if (const auto* e = std::get_if<cofferly::Date>(&v[1]))
                return Decimal::fromInt(e->daysUntil(*d));
            return d->addDays(-static_cast<int>(std::get<Decimal>(v[1]).toInt()));
        }
        return std::get<Decimal>(v[0]) - std::get<Decimal>(v[1]);
    case Op::Mul:
        return std::get<Decimal>(v[0]) * std::get<Decimal>(v[1]);
    case Op::Div: {
        const Decimal& a = std::get<Decimal>(v[0]);
        const Decimal& b = std::get<Decimal>(v[1]);
        return a.dividedBy(b, 4); // four places, as the runtime shows a quotient
    }
    case Op::Neg:
        return -std::get<Decimal>(v[0]);
    case Op::Eq:
        // The sides are not interchangeable: "ABC" = "AB" holds, "AB" = "ABC" does not.
        return compareValues(v[0], v[1], true) == 0;
    case Op::ExactEq:
        // compareValues pads the shorter text, so the lengths are tested as well; without that
        // "AB" == "AB " would hold.
        return compareValues(v[0], v[1], false) == 0 &&
               (!std::holds_alternative<std::string>(v[0]) ||
                std::get<std::string>(v[0]).size() == std::get<std::string>(v[1]).size());
    case Op::Ne:
        return compareValues(v[0], v[1], true) != 0;
    case Op::Lt:
        // The ordering operators compare at full padded length, unlike =, so "ABC" is both = "AB"
        // and > "AB".
        return compareValues(v[0], v[1], false) < 0;
    case Op::Gt:
        return compareValues(v[0], v[1], false) > 0;
    case Op::Le:
        return compareValues(v[0], v[1], false) <= 0;
    case Op::Ge:
        return compareValues(v[0], v[1], false) >= 0;
    case Op::Contains:
        // Looks for the left operand inside the right one; an empty left operand is always found.
        return std::get<std::string>(v[1]).find(std::get<std::string>(v[0])) != std::string::npos;
    case Op::Str: {
        // Width defaults to 10 and decimals to 0 when the arguments are left out.
        int len = v.size() > 1 ? intArg(v[1]) : 10;
        int dec = v.size() > 2 ? intArg(v[2]) : 0;
        if (len <= 0)
            return std::string();
        return std::get<Decimal>(v[0]).toFixed(len, std::max(dec, 0));
    }
    case Op::Upper:
    case Op::Lower: {
        std::string s = std::get<std::string>(v[0]);
        for (char& c : s) {
            // The unsigned cast keeps bytes above 127 from turning negative. Mapping byte for byte
            // leaves the length unchanged.
            auto u = static_cast<unsigned char>(c);
            c = static_cast<char>(op == Op::Upper ? text::upperByte(u, cp1252)
                                                  : text::lowerByte(u, cp1252));
        }
        return s;
    }
    case Op::Dtos:
        if (const auto* tt = std::get_if<cofferly::DateTime>(&v[0]))
            return tt->date().dtos();
        return std::get<cofferly::Date>(v[0]).dtos();
    case Op::Left: {
        const std::string& s = std::get<std::string>(v[0]);
        int n = std::max(0, intArg(v[1]));
        return s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(n)));
    }
    case Op::Right: {
        const std::string& s = std::get<std::string>(v[0]);
        // Limiting n to the text's size keeps the subtraction below from wrapping around.
        auto n =
            std::min<std::size_t>(s.size(), static_cast<std::size_t>(std::max(0, intArg(v[1]))));
        return s.substr(s.size() - n);
    }
    case Op::Substr: {
        const std::string& s = std::get<std::string>(v[0]);
        // Positions count from 1, and a start below 1 is taken as 1: "ABCDE", 2, 3 gives "BCD". A
        // start past the end returns early, as substr would throw for a position beyond the size.
        int start = std::max(1, intArg(v[1]));
        if (static_cast<std::size_t>(start) > s.size())
            return std::string();
        std::size_t len =
            v.size() > 2 ? static_cast<std::size_t>(std::max(0, intArg(v[2]))) : std::string::npos;
        return s.substr(static_cast<std::size_t>(start - 1), len);
    }
    case Op::Padr:
    case Op::Padl: {
        std::string s = std::get<std::string>(v[0]);
        // A negative width counts as 0 and gives an empty text. Padding "7" to 3 gives "7  " with
        // Padr and "  7" with Padl.
        auto n = static_cast<std::size_t>(std::max(0, intArg(v[1])));
        if (s.size() >= n)
            return s.substr(0, n); // both cut a longer text to its first n bytes
        return op == Op::Padr ? s + std::string(n - s.size(), ' ')
                              : std::string(n - s.size(), ' ') + s;
    }
    case Op::Alltrim:
        return text::trimLeft(text::trimRight(std::get<std::string>(v[0]), text::kBlankOrNul));
    case Op::Ltrim:
        return text::trimLeft(std::get<std::string>(v[0]));
    case Op::Rtrim:
        return text::trimRight(std::get<std::string>(v[0]), text::kBlankOrNul);
    default:
        break;
    }
    return Null{};
}

FieldValue KeyExpression::evaluate(const RecordView& record) const {
    return m_root->eval(record);
}

// A NULL or non-logical result counts as false, so a record passes only on a definite TRUE.
bool KeyExpression::test(const RecordView& record) const {
    FieldValue v = m_root->eval(record);
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
}

} // namespace cofferly::tablestore
