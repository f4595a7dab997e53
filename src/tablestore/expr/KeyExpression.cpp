// Parser and tree evaluator of key and FOR expressions, and the key encoders.
//
// Grammar (lowest precedence first; keywords without regard to case):
//   or      := and { (.OR. | OR) and }
//   and     := not { (.AND. | AND) not }
//   not     := (.NOT. | NOT | !) not | compare
//   compare := sum [ (= | == | # | <> | != | < | > | <= | >= | $) sum ]
//   sum     := product { (+ | -) product }
//   product := unary { (* | /) unary }
//   unary   := - unary | primary
//   primary := number | string | .T. | .F. | ( or )
//            | name ( [ or { , or } ] ) | [alias (. | ->)] field
//
// Every node's result type is fixed at compile time, so the key kind and the
// width of a character result are known before any record is read.
#include "KeyExpression.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstring>

namespace cofferly::tablestore {

namespace {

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

std::string upperName(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Letter case of a single code-page byte. ASCII always; Windows 1252 also
// maps its accented letters.
unsigned char toUpperByte(unsigned char c, bool cp1252) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 32);
    if (cp1252) {
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
            return static_cast<unsigned char>(c - 32);
        switch (c) {
        case 0x9A:
            return 0x8A;
        case 0x9C:
            return 0x8C;
        case 0x9E:
            return 0x8E;
        case 0xFF:
            return 0x9F;
        default:
            break;
        }
    }
    return c;
}

unsigned char toLowerByte(unsigned char c, bool cp1252) {
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned char>(c + 32);
    if (cp1252) {
        if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
            return static_cast<unsigned char>(c + 32);
        switch (c) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            break;
        }
    }
    return c;
}

std::string rtrimmed(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0'))
        --n;
    return std::string(s.substr(0, n));
}

std::string ltrimmed(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    return std::string(s.substr(i));
}

} // namespace

class KeyExpression::Node {
public:
    Op op = Op::Literal;
    Type type = Type::Character;
    int width = 0;  // character results: the declared width
    int depth = 1;  // height of the subtree (bounded: evaluation recurses)
    int field = -1; // Op::Field
    FieldType fieldType = FieldType::Character;
    FieldValue literal; // Op::Literal
    bool cp1252 = true;
    std::vector<std::unique_ptr<Node>> args;

    FieldValue eval(const RecordView& r) const;

private:
    static bool anyNull(const std::vector<FieldValue>& v) {
        return std::any_of(v.begin(), v.end(),
                           [](const FieldValue& x) { return std::holds_alternative<Null>(x); });
    }
    int intArg(const FieldValue& v) const {
        const auto* d = std::get_if<Decimal>(&v);
        return d ? static_cast<int>(d->toInt()) : 0;
    }
    static int compareValues(const FieldValue& a, const FieldValue& b, bool prefixEq);
};

int KeyExpression::Node::compareValues(const FieldValue& a, const FieldValue& b, bool prefixEq) {
    if (const auto* sa = std::get_if<std::string>(&a)) {
        const std::string& sb = std::get<std::string>(b);
        if (prefixEq) {
            // '=' with exact compare off: the right side decides the length.
            std::string right = rtrimmed(sb);
            std::string left = sa->substr(0, std::min(sa->size(), right.size()));
            if (left.size() < right.size())
                left.append(right.size() - left.size(), ' ');
            return left.compare(right) < 0 ? -1 : (left == right ? 0 : 1);
        }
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
        return args[(b && *b) ? 1 : 2]->eval(r);
    }
    case Op::Empty: {
        FieldValue v = args[0]->eval(r);
        if (std::holds_alternative<Null>(v))
            return false; // NULL is not empty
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

    std::vector<FieldValue> v;
    v.reserve(args.size());
    for (const auto& a : args)
        v.push_back(a->eval(r));
    if (anyNull(v))
        return Null{};

    switch (op) {
    case Op::Concat:
        return std::get<std::string>(v[0]) + std::get<std::string>(v[1]);
    case Op::ConcatTrim: {
        const std::string& a = std::get<std::string>(v[0]);
        std::string t = rtrimmed(a);
        std::string res = t + std::get<std::string>(v[1]);
        res.append(a.size() - t.size(), ' ');
        return res;
    }
    case Op::Add:
        if (const auto* d = std::get_if<cofferly::Date>(&v[0]))
            return d->addDays(static_cast<int>(std::get<Decimal>(v[1]).toInt()));
        if (const auto* d = std::get_if<cofferly::Date>(&v[1]))
            return d->addDays(static_cast<int>(std::get<Decimal>(v[0]).toInt()));
        return std::get<Decimal>(v[0]) + std::get<Decimal>(v[1]);
    case Op::Sub:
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
        return compareValues(v[0], v[1], true) == 0;
    case Op::ExactEq:
        return compareValues(v[0], v[1], false) == 0 &&
               (!std::holds_alternative<std::string>(v[0]) ||
                std::get<std::string>(v[0]).size() == std::get<std::string>(v[1]).size());
    case Op::Ne:
        return compareValues(v[0], v[1], true) != 0;
    case Op::Lt:
        return compareValues(v[0], v[1], false) < 0;
    case Op::Gt:
        return compareValues(v[0], v[1], false) > 0;
    case Op::Le:
        return compareValues(v[0], v[1], false) <= 0;
    case Op::Ge:
        return compareValues(v[0], v[1], false) >= 0;
    case Op::Contains:
        return std::get<std::string>(v[1]).find(std::get<std::string>(v[0])) != std::string::npos;
    case Op::Str: {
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
            auto u = static_cast<unsigned char>(c);
            c = static_cast<char>(op == Op::Upper ? toUpperByte(u, cp1252)
                                                  : toLowerByte(u, cp1252));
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
        auto n =
            std::min<std::size_t>(s.size(), static_cast<std::size_t>(std::max(0, intArg(v[1]))));
        return s.substr(s.size() - n);
    }
    case Op::Substr: {
        const std::string& s = std::get<std::string>(v[0]);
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
        auto n = static_cast<std::size_t>(std::max(0, intArg(v[1])));
        if (s.size() >= n)
            return s.substr(0, n); // both cut a longer text to its first n bytes
        return op == Op::Padr ? s + std::string(n - s.size(), ' ')
                              : std::string(n - s.size(), ' ') + s;
    }
    case Op::Alltrim:
        return ltrimmed(rtrimmed(std::get<std::string>(v[0])));
    case Op::Ltrim:
        return ltrimmed(std::get<std::string>(v[0]));
    case Op::Rtrim:
        return rtrimmed(std::get<std::string>(v[0]));
    default:
        break;
    }
    return Null{};
}

namespace {

using NodePtr = std::unique_ptr<KeyExpression::Node>;

enum class Tok { End, Number, String, Name, Punct, True, False, KwAnd, KwOr, KwNot };

struct Token {
    Tok kind = Tok::End;
    std::string text;
};

class Parser {
public:
    Parser(std::string_view text, const std::vector<FieldDef>& fields, bool cp1252)
        : m_text(text), m_fields(fields), m_cp1252(cp1252) {
        advance();
    }

    NodePtr parseAll() {
        NodePtr n = parseOr();
        if (m_tok.kind != Tok::End)
            fail("unexpected \"" + m_tok.text + "\"");
        return n;
    }

private:
    [[noreturn]] void fail(const std::string& why) const {
        throw Failure(err::kIndexMismatch, "Cannot compile the index expression \"" +
                                               std::string(m_text) + "\": " + why);
    }

    // --- tokenizer
    void advance() {
        while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos])))
            ++m_pos;
        m_tok = Token{};
        if (m_pos >= m_text.size())
            return;
        char c = m_text[m_pos];
        auto rest = m_text.substr(m_pos);
        auto startsWithCi = [&](std::string_view w) {
            return rest.size() >= w.size() && upperName(rest.substr(0, w.size())) == w;
        };
        if (c == '.') {
            for (auto [w, k] : {std::pair{std::string_view(".T."), Tok::True},
                                {".F.", Tok::False},
                                {".Y.", Tok::True},
                                {".N.", Tok::False},
                                {".AND.", Tok::KwAnd},
                                {".OR.", Tok::KwOr},
                                {".NOT.", Tok::KwNot}}) {
                if (startsWithCi(w)) {
                    m_tok = {k, std::string(w)};
                    m_pos += w.size();
                    return;
                }
            }
        }
        if (std::isdigit(static_cast<unsigned char>(c)) ||
            (c == '.' && m_pos + 1 < m_text.size() &&
             std::isdigit(static_cast<unsigned char>(m_text[m_pos + 1])))) {
            std::size_t b = m_pos;
            while (
                m_pos < m_text.size() &&
                (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.'))
                ++m_pos;
            m_tok = {Tok::Number, std::string(m_text.substr(b, m_pos - b))};
            return;
        }
        if (c == '"' || c == '\'' || c == '[') {
            char close = c == '[' ? ']' : c;
            std::size_t e = m_text.find(close, m_pos + 1);
            if (e == std::string_view::npos)
                fail("unterminated string");
            m_tok = {Tok::String, std::string(m_text.substr(m_pos + 1, e - m_pos - 1))};
            m_pos = e + 1;
            return;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t b = m_pos;
            while (
                m_pos < m_text.size() &&
                (std::isalnum(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '_'))
                ++m_pos;
            std::string w(m_text.substr(b, m_pos - b));
            std::string u = upperName(w);
            if (u == "AND")
                m_tok = {Tok::KwAnd, w};
            else if (u == "OR")
                m_tok = {Tok::KwOr, w};
            else if (u == "NOT")
                m_tok = {Tok::KwNot, w};
            else
                m_tok = {Tok::Name, w};
            return;
        }
        for (std::string_view p : {"==", "<>", "!=", "<=", ">=", "->"}) {
            if (rest.substr(0, 2) == p) {
                m_tok = {Tok::Punct, std::string(p)};
                m_pos += 2;
                return;
            }
        }
        if (std::string_view("+-*/()=#<>!,$.%").find(c) != std::string_view::npos) {
            m_tok = {Tok::Punct, std::string(1, c)};
            ++m_pos;
            return;
        }
        fail(std::string("unexpected character '") + c + "'");
    }

    bool isPunct(std::string_view p) const { return m_tok.kind == Tok::Punct && m_tok.text == p; }
    void expectPunct(std::string_view p) {
        if (!isPunct(p))
            fail("expected \"" + std::string(p) + "\"");
        advance();
    }

    NodePtr make(Op op, Type type, int width = 0) {
        auto n = std::make_unique<KeyExpression::Node>();
        n->op = op;
        n->type = type;
        n->width = width;
        n->cp1252 = m_cp1252;
        return n;
    }

    // Nesting is bounded so that neither parsing nor evaluation (both
    // recursive) can exhaust the stack on a hostile expression.
    static constexpr int kMaxDepth = 128;
    class Nest {
    public:
        explicit Nest(Parser& p) : m_p(p) {
            if (++m_p.m_nesting > kMaxDepth)
                m_p.fail("expression is nested too deeply");
        }
        ~Nest() { --m_p.m_nesting; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;

    private:
        Parser& m_p;
    };

    NodePtr checked(NodePtr n) {
        for (const auto& a : n->args)
            n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > kMaxDepth)
            fail("expression is nested too deeply");
        return n;
    }

    // --- grammar
    NodePtr parseOr() {
        Nest nest(*this);
        NodePtr l = parseAnd();
        while (m_tok.kind == Tok::KwOr) {
            advance();
            l = binary(Op::Or, std::move(l), parseAnd());
        }
        return l;
    }
    NodePtr parseAnd() {
        NodePtr l = parseNot();
        while (m_tok.kind == Tok::KwAnd) {
            advance();
            l = binary(Op::And, std::move(l), parseNot());
        }
        return l;
    }
    NodePtr parseNot() {
        if (m_tok.kind == Tok::KwNot || isPunct("!")) {
            Nest nest(*this);
            advance();
            NodePtr a = parseNot();
            requireType(*a, Type::Logical, "NOT");
            NodePtr n = make(Op::Not, Type::Logical);
            n->args.push_back(std::move(a));
            return checked(std::move(n));
        }
        return parseCompare();
    }
    NodePtr parseCompare() {
        NodePtr l = parseSum();
        static const std::pair<std::string_view, Op> kOps[] = {
            {"==", Op::ExactEq}, {"=", Op::Eq},      {"#", Op::Ne},  {"<>", Op::Ne},
            {"!=", Op::Ne},      {"<=", Op::Le},     {">=", Op::Ge}, {"<", Op::Lt},
            {">", Op::Gt},       {"$", Op::Contains}};
        for (auto [p, op] : kOps) {
            if (isPunct(p)) {
                advance();
                NodePtr r = parseSum();
                if (op == Op::Contains) {
                    requireType(*l, Type::Character, "$");
                    requireType(*r, Type::Character, "$");
                } else if (l->type != r->type) {
                    fail("operands of \"" + std::string(p) + "\" have different types");
                }
                return binary(op, std::move(l), std::move(r));
            }
        }
        return l;
    }
    NodePtr parseSum() {
        NodePtr l = parseProduct();
        while (isPunct("+") || isPunct("-")) {
            bool plus = isPunct("+");
            advance();
            NodePtr r = parseProduct();
            Type lt = l->type, rt = r->type;
            if (lt == Type::Character && rt == Type::Character) {
                int w = l->width + r->width;
                l = binary(plus ? Op::Concat : Op::ConcatTrim, std::move(l), std::move(r));
                l->width = w;
            } else if (lt == Type::Numeric && rt == Type::Numeric) {
                l = binary(plus ? Op::Add : Op::Sub, std::move(l), std::move(r));
            } else if (lt == Type::Date && rt == Type::Numeric) {
                l = binary(plus ? Op::Add : Op::Sub, std::move(l), std::move(r));
                l->type = Type::Date;
            } else if (plus && lt == Type::Numeric && rt == Type::Date) {
                l = binary(Op::Add, std::move(l), std::move(r));
                l->type = Type::Date;
            } else if (!plus && lt == Type::Date && rt == Type::Date) {
                l = binary(Op::Sub, std::move(l), std::move(r));
                l->type = Type::Numeric;
            } else {
                fail(std::string("operands of \"") + (plus ? "+" : "-") + "\" do not match");
            }
        }
        return l;
    }
    NodePtr parseProduct() {
        NodePtr l = parseUnary();
        while (isPunct("*") || isPunct("/")) {
            Op op = isPunct("*") ? Op::Mul : Op::Div;
            advance();
            NodePtr r = parseUnary();
            requireType(*l, Type::Numeric, op == Op::Mul ? "*" : "/");
            requireType(*r, Type::Numeric, op == Op::Mul ? "*" : "/");
            l = binary(op, std::move(l), std::move(r));
        }
        return l;
    }
    NodePtr parseUnary() {
        if (isPunct("-")) {
            Nest nest(*this);
            advance();
            NodePtr a = parseUnary();
            requireType(*a, Type::Numeric, "-");
            NodePtr n = make(Op::Neg, Type::Numeric);
            n->args.push_back(std::move(a));
            return checked(std::move(n));
        }
        if (isPunct("+")) {
            Nest nest(*this);
            advance();
            return parseUnary();
        }
        return parsePrimary();
    }
    NodePtr parsePrimary() {
        switch (m_tok.kind) {
        case Tok::Number: {
            auto d = Decimal::parse(m_tok.text);
            if (!d)
                fail("bad number \"" + m_tok.text + "\"");
            NodePtr n = make(Op::Literal, Type::Numeric);
            n->literal = *d;
            advance();
            return n;
        }
        case Tok::String: {
            NodePtr n = make(Op::Literal, Type::Character, static_cast<int>(m_tok.text.size()));
            n->literal = m_tok.text;
            advance();
            return n;
        }
        case Tok::True:
        case Tok::False: {
            NodePtr n = make(Op::Literal, Type::Logical, 1);
            n->literal = m_tok.kind == Tok::True;
            advance();
            return n;
        }
        case Tok::Punct:
            if (isPunct("(")) {
                advance();
                NodePtr n = parseOr();
                expectPunct(")");
                return n;
            }
            break;
        case Tok::Name: {
            std::string name = m_tok.text;
            advance();
            if (isPunct("("))
                return parseCall(upperName(name));
            if (isPunct("->") || isPunct(".")) {
                advance(); // alias prefix: the expression always refers to its own table
                if (m_tok.kind != Tok::Name)
                    fail("expected a field name after \"" + name + "\"");
                name = m_tok.text;
                advance();
            }
            return fieldNode(name);
        }
        default:
            break;
        }
        fail(m_tok.kind == Tok::End ? std::string("unexpected end")
                                    : "unexpected \"" + m_tok.text + "\"");
    }

    // A table of a database container keeps names longer than ten characters
    // in the container; its own descriptors hold the first ten. An expression
    // may use the long name: it matches the one field named by its first ten.
    int findField(const std::string& name) const {
        std::string u = upperName(name);
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (upperName(m_fields[i].name) == u)
                return static_cast<int>(i);
        if (u.size() <= 10)
            return -1;
        std::string shortName = u.substr(0, 10);
        int found = -1;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (upperName(m_fields[i].name) == shortName) {
                if (found >= 0)
                    return -1;
                found = static_cast<int>(i);
            }
        }
        return found;
    }

    NodePtr fieldNode(const std::string& name) {
        int fi = findField(name);
        for (std::size_t i = fi < 0 ? m_fields.size() : static_cast<std::size_t>(fi);
             i < m_fields.size(); ++i) {
            const FieldDef& f = m_fields[i];
            Type t;
            int w = 0;
            switch (f.type) {
            case FieldType::Character:
            case FieldType::Varchar:
            case FieldType::Varbinary:
                t = Type::Character;
                w = f.width;
                break;
            case FieldType::Numeric:
            case FieldType::Float:
            case FieldType::Integer:
            case FieldType::Currency:
            case FieldType::Double:
                t = Type::Numeric;
                break;
            case FieldType::Date:
                t = Type::Date;
                break;
            case FieldType::DateTime:
                t = Type::DateTime;
                break;
            case FieldType::Logical:
                t = Type::Logical;
                w = 1;
                break;
            default:
                fail("field " + f.name + " cannot be part of a key");
            }
            NodePtr n = make(Op::Field, t, w);
            n->field = static_cast<int>(i);
            n->fieldType = f.type;
            if (f.nullable)
                m_sawNullable = true;
            return n;
        }
        fail("unknown field \"" + name + "\"");
    }

    static std::optional<int> constInt(const KeyExpression::Node& n) {
        if (n.op != Op::Literal)
            return std::nullopt;
        if (const auto* d = std::get_if<Decimal>(&n.literal))
            return static_cast<int>(d->toInt());
        return std::nullopt;
    }

    NodePtr parseCall(const std::string& fn) {
        expectPunct("(");
        std::vector<NodePtr> args;
        if (!isPunct(")")) {
            args.push_back(parseOr());
            while (isPunct(",")) {
                advance();
                args.push_back(parseOr());
            }
        }
        expectPunct(")");
        auto arity = [&](std::size_t lo, std::size_t hi) {
            if (args.size() < lo || args.size() > hi)
                fail(fn + "() takes " + std::to_string(lo) +
                     (lo == hi ? "" : " to " + std::to_string(hi)) + " arguments");
        };
        NodePtr n;
        auto widthOr = [&](std::size_t i, int fallback) {
            auto c = args.size() > i ? constInt(*args[i]) : std::nullopt;
            return c ? std::max(0, *c) : fallback;
        };
        if (fn == "STR") {
            arity(1, 3);
            requireType(*args[0], Type::Numeric, fn);
            for (std::size_t i = 1; i < args.size(); ++i)
                requireType(*args[i], Type::Numeric, fn);
            n = make(Op::Str, Type::Character, widthOr(1, 10));
        } else if (fn == "UPPER" || fn == "LOWER" || fn == "ALLTRIM" || fn == "LTRIM" ||
                   fn == "RTRIM" || fn == "TRIM") {
            arity(1, 1);
            requireType(*args[0], Type::Character, fn);
            Op op = fn == "UPPER"     ? Op::Upper
                    : fn == "LOWER"   ? Op::Lower
                    : fn == "ALLTRIM" ? Op::Alltrim
                    : fn == "LTRIM"   ? Op::Ltrim
                                      : Op::Rtrim;
            n = make(op, Type::Character, args[0]->width);
        } else if (fn == "DTOS") {
            arity(1, 1);
            if (args[0]->type != Type::Date && args[0]->type != Type::DateTime)
                fail("DTOS() needs a date");
            n = make(Op::Dtos, Type::Character, 8);
        } else if (fn == "LEFT" || fn == "RIGHT" || fn == "PADR" || fn == "PADL") {
            arity(2, 2);
            requireType(*args[0], Type::Character, fn);
            requireType(*args[1], Type::Numeric, fn);
            Op op = fn == "LEFT"    ? Op::Left
                    : fn == "RIGHT" ? Op::Right
                    : fn == "PADR"  ? Op::Padr
                                    : Op::Padl;
            int w = widthOr(1, args[0]->width);
            if (op == Op::Left || op == Op::Right)
                w = std::min(w, args[0]->width);
            n = make(op, Type::Character, w);
        } else if (fn == "SUBSTR") {
            arity(2, 3);
            requireType(*args[0], Type::Character, fn);
            requireType(*args[1], Type::Numeric, fn);
            int start = widthOr(1, 1);
            int rest = std::max(0, args[0]->width - std::max(start, 1) + 1);
            int w = args.size() > 2 ? std::min(widthOr(2, rest), rest) : rest;
            if (args.size() > 2)
                requireType(*args[2], Type::Numeric, fn);
            n = make(Op::Substr, Type::Character, w);
        } else if (fn == "DELETED") {
            arity(0, 0);
            n = make(Op::Deleted, Type::Logical, 1);
        } else if (fn == "RECNO") {
            arity(0, 0);
            n = make(Op::Recno, Type::Numeric);
        } else if (fn == "EMPTY") {
            arity(1, 1);
            n = make(Op::Empty, Type::Logical, 1);
        } else if (fn == "IIF") {
            arity(3, 3);
            requireType(*args[0], Type::Logical, fn);
            if (args[1]->type != args[2]->type)
                fail("IIF() branches have different types");
            n = make(Op::Iif, args[1]->type, std::max(args[1]->width, args[2]->width));
        } else {
            fail("unknown function " + fn + "()");
        }
        n->args = std::move(args);
        return checked(std::move(n));
    }

    void requireType(const KeyExpression::Node& n, Type t, std::string_view what) {
        if (n.type != t)
            fail("wrong argument type for " + std::string(what));
    }

    NodePtr binary(Op op, NodePtr l, NodePtr r) {
        Type t = (op == Op::Concat || op == Op::ConcatTrim || op == Op::Add || op == Op::Sub ||
                  op == Op::Mul || op == Op::Div)
                     ? l->type
                     : Type::Logical;
        NodePtr n = make(op, t, t == Type::Logical ? 1 : 0);
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return checked(std::move(n));
    }

public:
    bool sawNullable() const { return m_sawNullable; }

private:
    std::string_view m_text;
    const std::vector<FieldDef>& m_fields;
    bool m_cp1252;
    std::size_t m_pos = 0;
    Token m_tok;
    bool m_sawNullable = false;
    int m_nesting = 0;
};

std::uint64_t doubleBits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

void putBe64(std::string& out, std::uint64_t v) {
    for (int i = 7; i >= 0; --i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Exact decimal -> nearest double: both parts are exact doubles while the
// mantissa stays below 2^53, so the one division rounds correctly.
double decimalToDouble(const Decimal& d) {
    static constexpr double kPow10[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int s = std::clamp(d.scale(), 0, 15);
    return static_cast<double>(d.units()) / kPow10[s];
}

} // namespace

const char* keyKindName(KeyKind kind) {
    switch (kind) {
    case KeyKind::Character:
        return "character";
    case KeyKind::Numeric:
        return "numeric";
    case KeyKind::Date:
        return "date";
    case KeyKind::DateTime:
        return "datetime";
    case KeyKind::Logical:
        return "logical";
    case KeyKind::Integer:
        return "integer";
    case KeyKind::Currency:
        return "currency";
    }
    return "?";
}

std::string encodeDoubleKey(double v) {
    if (v == 0.0)
        v = 0.0; // -0 sorts with +0
    std::uint64_t b = doubleBits(v);
    b = (b & (std::uint64_t(1) << 63)) ? ~b : (b | (std::uint64_t(1) << 63));
    std::string out;
    putBe64(out, b);
    return out;
}

std::string encodeDecimalKey(const Decimal& v) {
    return encodeDoubleKey(decimalToDouble(v));
}

std::string encodeIntegerKey(std::int32_t v) {
    std::uint32_t u = static_cast<std::uint32_t>(v) ^ 0x80000000u;
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<char>((u >> (8 * (3 - i))) & 0xFF);
    return out;
}

std::string encodeCurrencyKey(const Decimal& v) {
    std::uint64_t u = static_cast<std::uint64_t>(v.rescaled(4).units()) ^ (std::uint64_t(1) << 63);
    std::string out;
    putBe64(out, u);
    return out;
}

std::string encodeDateKey(const cofferly::Date& d) {
    return encodeDoubleKey(static_cast<double>(d.julian()));
}

std::string encodeDateTimeKey(const cofferly::DateTime& t) {
    if (t.isEmpty())
        return encodeDoubleKey(0.0);
    return encodeDoubleKey(static_cast<double>(t.date().julian()) +
                           static_cast<double>(t.msOfDay()) / 86400000.0);
}

std::unique_ptr<KeyExpression> KeyExpression::compile(std::string_view text,
                                                      const std::vector<FieldDef>& fields,
                                                      int codePageMark) {
    Parser p(text, fields, codePageMark == 0x03);
    std::unique_ptr<KeyExpression> e(new KeyExpression);
    e->m_text = std::string(text);
    e->m_root = p.parseAll();
    const Node& root = *e->m_root;
    e->m_nullable = p.sawNullable();
    switch (root.type) {
    case Type::Character:
        e->m_kind = KeyKind::Character;
        e->m_keyLength = root.width;
        break;
    case Type::Numeric:
        e->m_kind = KeyKind::Numeric;
        e->m_keyLength = 8;
        if (root.op == Op::Field && root.fieldType == FieldType::Integer) {
            e->m_kind = KeyKind::Integer;
            e->m_keyLength = 4;
        } else if (root.op == Op::Field && root.fieldType == FieldType::Currency) {
            e->m_kind = KeyKind::Currency;
        }
        break;
    case Type::Date:
        e->m_kind = KeyKind::Date;
        e->m_keyLength = 8;
        break;
    case Type::DateTime:
        e->m_kind = KeyKind::DateTime;
        e->m_keyLength = 8;
        break;
    case Type::Logical:
        e->m_kind = KeyKind::Logical;
        e->m_keyLength = 1;
        break;
    }
    if (e->keyLength() <= 0 || e->keyLength() > kMaxKeyLength)
        throw Failure(err::kIndexMismatch, "Cannot compile the index expression \"" +
                                               std::string(text) + "\": key length " +
                                               std::to_string(e->keyLength()) + " is out of range");
    return e;
}

KeyExpression::~KeyExpression() = default;

FieldValue KeyExpression::evaluate(const RecordView& record) const {
    return m_root->eval(record);
}

bool KeyExpression::test(const RecordView& record) const {
    FieldValue v = m_root->eval(record);
    const bool* b = std::get_if<bool>(&v);
    return b && *b;
}

namespace {

std::string encodeValue(KeyKind kind, int valueLength, const FieldValue& v, bool pad) {
    auto mismatch = [&]() -> Failure {
        return Failure(err::kTypeMismatch,
                       std::string("Key value does not match a ") + keyKindName(kind) + " key");
    };
    switch (kind) {
    case KeyKind::Character: {
        const auto* s = std::get_if<std::string>(&v);
        if (!s)
            throw mismatch();
        std::string k = s->substr(0, static_cast<std::size_t>(valueLength));
        if (pad)
            k.append(static_cast<std::size_t>(valueLength) - k.size(), ' ');
        return k;
    }
    case KeyKind::Numeric: {
        if (const auto* d = std::get_if<Decimal>(&v))
            return encodeDecimalKey(*d);
        throw mismatch();
    }
    case KeyKind::Integer: {
        if (const auto* d = std::get_if<Decimal>(&v)) {
            std::int64_t i = d->toInt();
            return encodeIntegerKey(
                static_cast<std::int32_t>(std::clamp<std::int64_t>(i, INT32_MIN, INT32_MAX)));
        }
        throw mismatch();
    }
    case KeyKind::Currency: {
        if (const auto* d = std::get_if<Decimal>(&v))
            return encodeCurrencyKey(*d);
        throw mismatch();
    }
    case KeyKind::Date: {
        if (const auto* d = std::get_if<cofferly::Date>(&v))
            return encodeDateKey(*d);
        if (const auto* t = std::get_if<cofferly::DateTime>(&v))
            return encodeDateKey(t->date());
        throw mismatch();
    }
    case KeyKind::DateTime: {
        if (const auto* t = std::get_if<cofferly::DateTime>(&v))
            return encodeDateTimeKey(*t);
        if (const auto* d = std::get_if<cofferly::Date>(&v))
            return encodeDateTimeKey(cofferly::DateTime::fromParts(*d, 0));
        throw mismatch();
    }
    case KeyKind::Logical: {
        if (const auto* b = std::get_if<bool>(&v))
            return *b ? "T" : "F";
        throw mismatch();
    }
    }
    throw mismatch();
}

} // namespace

std::string KeyExpression::key(const RecordView& record) const {
    FieldValue v = m_root->eval(record);
    if (std::holds_alternative<Null>(v)) {
        if (m_nullable)
            return std::string(static_cast<std::size_t>(keyLength()), '\0');
        // A NULL in a tag without the NULL option: the blank value of the kind.
        switch (m_kind) {
        case KeyKind::Character:
            v = std::string();
            break;
        case KeyKind::Date:
            v = cofferly::Date();
            break;
        case KeyKind::DateTime:
            v = cofferly::DateTime();
            break;
        case KeyKind::Logical:
            v = false;
            break;
        default:
            v = Decimal();
            break;
        }
    }
    std::string k = encodeValue(m_kind, m_keyLength, v, true);
    if (m_nullable)
        k.insert(k.begin(), '\x80');
    return k;
}

std::string encodeSeekKey(KeyKind kind, int keyLength, const FieldValue& value, bool nullable) {
    int valueLength = keyLength - (nullable ? 1 : 0);
    if (std::holds_alternative<Null>(value)) {
        if (nullable)
            return std::string(static_cast<std::size_t>(keyLength), '\0');
        throw Failure(err::kTypeMismatch, "A NULL key cannot be sought in this tag");
    }
    std::string k = encodeValue(kind, valueLength, value, false);
    if (nullable)
        k.insert(k.begin(), '\x80');
    return k;
}

} // namespace cofferly::tablestore
