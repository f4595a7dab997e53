// Parser of key and FOR expressions.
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
#include "ExpressionTree.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace cofferly::tablestore {

using namespace exprtree;

namespace {

using NodePtr = std::unique_ptr<KeyExpression::Node>;

// True and False cover the dotted literals, and the three Kw kinds cover both the dotted and the
// bare spelling of a keyword, so the grammar methods test one kind whichever way it was written.
enum class Tok { End, Number, String, Name, Punct, True, False, KwAnd, KwOr, KwNot };

// For a string, text holds the contents without the delimiters. Names keep the case they were
// typed in, so a later comparison has to fold case itself.
struct Token {
    Tok kind = Tok::End;
    std::string text;
};

// Recursive descent over a single token of lookahead: m_tok is the next unconsumed token, and a
// parse method returns with m_tok on the first token that is not part of its construct. Types and
// widths are worked out while the tree is built, so a parent reads them from its finished
// children. An error leaves through fail() as an exception, and the unique_ptr nodes built so far
// are released on the way.
class Parser {
public:
    // Both the text and the field list are held by reference, so they must outlive the parser.
    Parser(std::string_view text, const std::vector<FieldDef>& fields, bool cp1252)
        : m_text(text), m_fields(fields), m_cp1252(cp1252) {
        // Loads the first token, because the parse methods expect m_tok to be filled on entry.
        advance();
    }

    NodePtr parseAll() {
        NodePtr n = parseOr();
        // Without this test a valid beginning would be accepted and the rest ignored. In "a = b =
        // c" the comparison takes one operator, so the second "=" is still waiting here and is
        // reported.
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
        while (m_pos < m_text.size() &&
               text::kWhiteSpace.find(m_text[m_pos]) != std::string_view::npos)
            ++m_pos;
        // The default kind is End, so running out of text needs no further step, and calling
        // advance() again at the end yields End again.
        m_tok = Token{};
        if (m_pos >= m_text.size())
            return;
        char c = m_text[m_pos];
        auto rest = m_text.substr(m_pos);
        // The word passed in must be upper case, since the source text alone is folded before the
        // comparison.
        auto startsWithCi = [&](std::string_view w) {
            return rest.size() >= w.size() && text::upperAscii(rest.substr(0, w.size())) == w;
        };
        if (c == '.') {
            // The dotted words are tried before numbers and punctuation, because a dot can also
            // begin a number such as .5 or separate an alias from its field. If no word matches,
            // the dot falls through to those cases.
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
            // Takes any run of digits and dots, so "1.2.3" becomes one token. Whether it is a
            // valid number is left to Decimal::parse in parsePrimary().
            std::size_t b = m_pos;
            while (
                m_pos < m_text.size() &&
                (std::isdigit(static_cast<unsigned char>(m_text[m_pos])) || m_text[m_pos] == '.'))
                ++m_pos;
            m_tok = {Tok::Number, std::string(m_text.substr(b, m_pos - b))};
            return;
        }
        if (c == '"' || c == '\'' || c == '[') {
            // There is no escape sequence: the string ends at the first matching closer. A quote
            // of one kind can be written inside a string delimited by another kind, as in "it's".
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
            // Whole words are compared, so a name such as ORDER_ID is not split at OR. A field
            // called AND, OR or NOT cannot be named in an expression, because its token is never a
            // Name.
            std::string u = text::upperAscii(w);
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
        // Two-character operators go before the single characters; otherwise "<=" would be read as
        // "<" followed by "=".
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

    // The node comes back without arguments and with depth 1. A caller that adds children has to
    // pass it through checked() so that the depth is brought up to date.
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
    // Counts the active recursion of the parser for the lifetime of a scope. Each recursive path
    // goes through parseOr(), parseNot() or parseUnary() with a guard in place. The outermost
    // parseOr() already counts as one, so 127 nested pairs of parentheses around a field are
    // accepted and the 128th pair fails.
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

    // Nest alone does not bound the tree, because the operator loops build long chains without
    // recursing. In 1+1+1+... each "+" puts the previous tree one level deeper on the left: 127
    // operators give depth 128 and pass, one more fails. Children must already carry their final
    // depth, which holds because they were built first.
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
            // The tree so far becomes the left operand, which makes the operator left-associative.
            // The loops for AND, sums and products work the same way.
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
            // Recursing into parseNot() allows repeated NOTs, and since the operand extends over a
            // whole comparison, NOT a = b means NOT (a = b).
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
        // isPunct() compares the complete token, so the order of this table does not matter.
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
                // The width has to be read before the operands are moved into binary(), which
                // gives a concatenation width 0; it is then set on the new node. Widths of 10 and
                // 5 give 15 for "-" as well, because that operator moves blanks to the end and
                // does not drop them.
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
            // Checked inside the loop, where l may be the product so far, so each operand is
            // tested before it enters a node.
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
            // The operand is another unary, so - -x is accepted, and the minus binds tighter than
            // "*" or "/".
            NodePtr a = parseUnary();
            requireType(*a, Type::Numeric, "-");
            NodePtr n = make(Op::Neg, Type::Numeric);
            n->args.push_back(std::move(a));
            return checked(std::move(n));
        }
        // A leading plus is consumed and creates no node, so the operand's type and width pass
        // through unchanged.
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
            // The width of a literal is its length in bytes, which then counts towards the width
            // of any concatenation it is part of.
            NodePtr n = make(Op::Literal, Type::Character, static_cast<int>(m_tok.text.size()));
            n->literal = m_tok.text;
            advance();
            return n;
        }
        case Tok::True:
        case Tok::False: {
            NodePtr n = make(Op::Literal, Type::Logical, 1);
            // The token kind must be read before advance() replaces m_tok.
            n->literal = m_tok.kind == Tok::True;
            advance();
            return n;
        }
        case Tok::Punct:
            if (isPunct("(")) {
                advance();
                // Parentheses add no node: the inner tree is returned as it is. A bare field in
                // parentheses therefore still counts as a plain field when compile() picks the key
                // kind.
                NodePtr n = parseOr();
                expectPunct(")");
                return n;
            }
            break;
        case Tok::Name: {
            // Copied because advance() overwrites m_tok, and the next token decides whether this
            // name is a function, an alias or a field.
            std::string name = m_tok.text;
            advance();
            if (isPunct("("))
                return parseCall(text::upperAscii(name));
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
        // The exact pass covers the whole list before the shortened name is tried, so a field
        // whose full name matches wins. For CUSTOMER_NUMBER the second pass looks for CUSTOMER_N,
        // and two fields of that name make the result -1 because the choice would be ambiguous.
        std::string u = text::upperAscii(name);
        for (std::size_t i = 0; i < m_fields.size(); ++i)
            if (text::upperAscii(m_fields[i].name) == u)
                return static_cast<int>(i);
        if (u.size() <= 10)
            return -1;
        std::string shortName = u.substr(0, 10);
        int found = -1;
        for (std::size_t i = 0; i < m_fields.size(); ++i) {
            if (text::upperAscii(m_fields[i].name) == shortName) {
                if (found >= 0)
                    return -1;
                found = static_cast<int>(i);
            }
        }
        return found;
    }

    NodePtr fieldNode(const std::string& name) {
        int fi = findField(name);
        // The loop runs at most once: it starts at the field found and the body returns or throws.
        // When nothing was found it starts at the end, the body is skipped and the "unknown field"
        // error below is reached.
        for (std::size_t i = fi < 0 ? m_fields.size() : static_cast<std::size_t>(fi);
             i < m_fields.size(); ++i) {
            const FieldDef& f = m_fields[i];
            Type t;
            // Numeric, Date and DateTime results keep width 0, since compile() derives their key
            // length from the type.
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
            // Kept next to the general type because Integer and Currency fields are both Numeric
            // in the tree, yet compile() gives them their own key kinds.
            n->fieldType = f.type;
            if (f.nullable)
                m_sawNullable = true;
            return n;
        }
        fail("unknown field \"" + name + "\"");
    }

    // Recognises a plain numeric literal and nothing else. Constant arithmetic is not folded, so
    // 2+3 or -5 yields nullopt and the caller falls back to its default width.
    static std::optional<int> constInt(const KeyExpression::Node& n) {
        if (n.op != Op::Literal)
            return std::nullopt;
        if (const auto* d = std::get_if<Decimal>(&n.literal))
            return static_cast<int>(d->toInt());
        return std::nullopt;
    }

    NodePtr parseCall(const std::string& fn) {
        expectPunct("(");
        // The arguments are parsed before the function name is looked up, so an error inside an
        // argument is reported ahead of an unknown function.
        std::vector<NodePtr> args;
        if (!isPunct(")")) {
            args.push_back(parseOr());
            while (isPunct(",")) {
                advance();
                args.push_back(parseOr());
            }
        }
        expectPunct(")");
        // Each branch must call this before it touches args[0] or a later element, because the
        // argument list may be empty.
        auto arity = [&](std::size_t lo, std::size_t hi) {
            if (args.size() < lo || args.size() > hi)
                fail(fn + "() takes " + std::to_string(lo) +
                     (lo == hi ? "" : " to " + std::to_string(hi)) + " arguments");
        };
        NodePtr n;
        // Gives the width a result can be declared with at compile time: the value of a literal
        // argument, or the fallback when the argument is absent or computed per record.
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
            // Trimming can shorten a value from one record to the next, but a key needs one fixed
            // length, so the argument's width is kept and key() pads the value with blanks.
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
            // LEFT(c, 20) on a field of width 10 stays at 10, since a part cannot be wider than
            // its source, whereas PADR(c, 20) and PADL(c, 20) really declare 20. With a length
            // that is not a literal, the source width is used.
            int w = widthOr(1, args[0]->width);
            if (op == Op::Left || op == Op::Right)
                w = std::min(w, args[0]->width);
            n = make(op, Type::Character, w);
        } else if (fn == "SUBSTR") {
            arity(2, 3);
            requireType(*args[0], Type::Character, fn);
            requireType(*args[1], Type::Numeric, fn);
            int start = widthOr(1, 1);
            // Bytes left from a one-based start: with width 10, start 3 leaves 8, so a length of 4
            // gives 4 and a length of 20 gives 8. A start of 12 gives 0 instead of a negative
            // width. A start that is not a literal counts as 1, which yields the largest width
            // possible.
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
            // The wider branch decides the width, so either result fits into the key.
            n = make(Op::Iif, args[1]->type, std::max(args[1]->width, args[2]->width));
        } else {
            fail("unknown function " + fn + "()");
        }
        // Moved last, because the checks and widths above still read args.
        n->args = std::move(args);
        return checked(std::move(n));
    }

    void requireType(const KeyExpression::Node& n, Type t, std::string_view what) {
        if (n.type != t)
            fail("wrong argument type for " + std::string(what));
    }

    // Arithmetic and concatenation take the left operand's type; everything else is Logical with
    // width 1. Operand types are not checked here, and parseSum() adjusts the type or width
    // afterwards where this default does not fit.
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

// Searches the whole tree, so RECNO() is found inside nested calls too. The recursion is bounded
// by the depth limit that checked() enforced.
bool refersToRecNo(const KeyExpression::Node& n) {
    return n.op == Op::Recno || std::any_of(n.args.begin(), n.args.end(),
                                            [](const auto& a) { return refersToRecNo(*a); });
}

} // namespace

// Parses the text once and derives from the root node what the key looks like: its kind and its
// length. Any failure throws, so the caller gets a complete expression or none.
std::unique_ptr<KeyExpression> KeyExpression::compile(std::string_view text,
                                                      const std::vector<FieldDef>& fields,
                                                      int codePageMark) {
    Parser p(text, fields, codePageMark == 0x03);
    std::unique_ptr<KeyExpression> e(new KeyExpression);
    e->m_text = std::string(text);
    e->m_root = p.parseAll();
    const Node& root = *e->m_root;
    // Valid after parseAll() has run, because the flag is collected while the fields are being
    // resolved.
    e->m_nullable = p.sawNullable();
    e->m_usesRecNo = refersToRecNo(root);
    switch (root.type) {
    case Type::Character:
        e->m_kind = KeyKind::Character;
        e->m_keyLength = root.width;
        break;
    case Type::Numeric:
        e->m_kind = KeyKind::Numeric;
        e->m_keyLength = 8;
        // The short form applies to a bare Integer field. An expression such as qty + 1 has an Add
        // node at its root and gets the general 8-byte numeric key.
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
    // An overlong key is refused here and not cut, since cutting would make different values share
    // a key.
    if (e->keyLength() <= 0 || e->keyLength() > kMaxKeyLength)
        throw Failure(err::kIndexMismatch, "Cannot compile the index expression \"" +
                                               std::string(text) + "\": key length " +
                                               std::to_string(e->keyLength()) + " is out of range");
    return e;
}

// Defined in this file, where Node is a complete type, because destroying the tree has to delete
// nodes.
KeyExpression::~KeyExpression() = default;

} // namespace cofferly::tablestore
