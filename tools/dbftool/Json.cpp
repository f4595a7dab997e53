/*
 * Reads one flat JSON object from a line and writes JSON strings. parseObject runs a Parser once
 * over the text: object drives the small readers, which advance a shared position and return false
 * on a mismatch, and turns the first failure into a message with a column. Numbers stay as text
 * for the caller to convert. appendString is the writing side, escaping what would break a string
 * or a line.
 */
#include "Json.h"

#include "tablestore/dbf/CodePage.h"
#include "tablestore/text/Text.h"

#include <cctype>
#include <cstdio>

namespace cofferly::dbftool {

namespace {

// Works on a view, so the text must outlive the parser. One Parser reads one object, since the
// position is never reset.
class Parser {
public:
    explicit Parser(std::string_view s) : m_s(s) {}

    // Names and values are kept in input order, and a repeated name stays in twice. After a comma
    // the loop requires another name, so a trailing comma is refused.
    std::optional<JsonObject> object(std::string* error) {
        JsonObject out;
        ws();
        if (!eat('{'))
            return fail(error, "expected '{'");
        ws();
        if (eat('}'))
            return end(out, error);
        for (;;) {
            ws();
            std::string key;
            if (!string(key))
                return fail(error, "expected a field name");
            ws();
            if (!eat(':'))
                return fail(error, "expected ':'");
            ws();
            JsonValue v;
            if (!value(v))
                return fail(error, "bad value for " + key);
            out.emplace_back(std::move(key), std::move(v));
            ws();
            if (eat(','))
                continue;
            if (eat('}'))
                return end(out, error);
            return fail(error, "expected ',' or '}'");
        }
    }

private:
    std::optional<JsonObject> end(JsonObject& out, std::string* error) {
        ws();
        // Only white space may follow the closing brace, so two objects on one line are an error.
        if (m_i != m_s.size())
            return fail(error, "text after the object");
        // out is a reference, so without the move the object would be copied into the result.
        return std::move(out);
    }
    std::optional<JsonObject> fail(std::string* error, std::string why) {
        // The column counts bytes from 1 and shows where reading stopped. For {a} the brace is
        // consumed and the name fails on "a", giving column 2.
        if (error)
            *error = why + " at column " + std::to_string(m_i + 1);
        return std::nullopt;
    }
    void ws() {
        while (m_i < m_s.size() && text::kWhiteSpace.find(m_s[m_i]) != std::string_view::npos)
            ++m_i;
    }
    bool eat(char c) {
        if (m_i < m_s.size() && m_s[m_i] == c) {
            ++m_i;
            return true;
        }
        return false;
    }
    bool literal(std::string_view w) {
        if (m_s.substr(m_i, w.size()) != w)
            return false;
        m_i += w.size();
        return true;
    }
    bool hex4(unsigned& v) {
        // All four characters must be present before any is read, which keeps m_i within the text.
        if (m_i + 4 > m_s.size())
            return false;
        v = 0;
        for (int k = 0; k < 4; ++k) {
            char c = m_s[m_i++];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }
    // Reads a quoted string and resolves its escapes, appending to out. It returns false when the
    // closing quote is missing, and out may then hold part of the text.
    bool string(std::string& out) {
        if (!eat('"'))
            return false;
        while (m_i < m_s.size()) {
            char c = m_s[m_i++];
            if (c == '"')
                return true;
            if (c != '\\') {
                out.push_back(c);
                continue;
            }
            if (m_i >= m_s.size())
                return false;
            char e = m_s[m_i++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out.push_back(e);
                break;
            case 'b':
                out.push_back('\b');
                break;
            case 'f':
                out.push_back('\f');
                break;
            case 'n':
                out.push_back('\n');
                break;
            case 'r':
                out.push_back('\r');
                break;
            case 't':
                out.push_back('\t');
                break;
            case 'u': {
                unsigned cp;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && m_s.substr(m_i, 2) == "\\u") {
                    m_i += 2;
                    unsigned lo;
                    if (!hex4(lo) || lo < 0xDC00 || lo > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                }
                tablestore::appendUtf8(out, static_cast<char32_t>(cp));
                break;
            }
            default:
                return false;
            }
        }
        return false;
    }
    // The first character picks the kind. Arrays and nested objects match no branch and fail, so
    // only flat objects are accepted.
    bool value(JsonValue& v) {
        if (m_i >= m_s.size())
            return false;
        char c = m_s[m_i];
        if (c == '"') {
            v.kind = JsonValue::Kind::String;
            return string(v.text);
        }
        if (literal("true")) {
            v.kind = JsonValue::Kind::Bool;
            v.boolean = true;
            return true;
        }
        if (literal("false")) {
            v.kind = JsonValue::Kind::Bool;
            // boolean is left at its default, which works because object passes a fresh JsonValue
            // for every field.
            return true;
        }
        if (literal("null")) {
            v.kind = JsonValue::Kind::Null;
            return true;
        }
        std::size_t start = m_i;
        // Collects every character a number may contain without checking their order. Whether the
        // text is a number is decided when fromJson parses it as Decimal.
        while (m_i < m_s.size() &&
               (std::isdigit(static_cast<unsigned char>(m_s[m_i])) || m_s[m_i] == '-' ||
                m_s[m_i] == '+' || m_s[m_i] == '.' || m_s[m_i] == 'e' || m_s[m_i] == 'E'))
            ++m_i;
        if (m_i == start)
            return false;
        v.kind = JsonValue::Kind::Number;
        v.text = std::string(m_s.substr(start, m_i - start));
        return true;
    }

    std::string_view m_s;
    // Never passes the end of m_s, which the substr calls rely on: they throw for a start beyond
    // the end.
    std::size_t m_i = 0;
};

} // namespace

std::optional<JsonObject> parseObject(std::string_view line, std::string* error) {
    return Parser(line).object(error);
}

void appendString(std::string& out, std::string_view s) {
    out.push_back('"');
    for (std::size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        // Length of a well-formed UTF-8 sequence starting here, 0 if none.
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        // The lead byte only promises a length; the sequence must also fit and every later byte
        // must have the form 10xxxxxx. C3 A9 passes with length 2 and is copied unchanged.
        if (len > 1) {
            if (i + len > s.size())
                len = 0;
            for (std::size_t k = 1; len && k < len; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                    len = 0;
        }
        if (len == 0) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
            ++i;
            continue;
        }
        if (len > 1) {
            out.append(s.substr(i, len));
            i += len;
            continue;
        }
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out.push_back(static_cast<char>(c));
            }
        }
        ++i;
    }
    out.push_back('"');
}

} // namespace cofferly::dbftool
