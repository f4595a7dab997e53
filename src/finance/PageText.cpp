/*
 * Turns a fetched reply into the text a reader would see. The bytes are first brought to UTF-8
 * using the header's charset; plain text stops there, and anything else is parsed by Gumbo into a
 * tree. A recursive walk from the body element feeds text and breaks to a collector, which holds
 * back blanks until it knows that visible text follows on the same line.
 */
#include "PageText.h"
#include "tablestore/text/Text.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

#include <gumbo.h>

#include <memory>
#include <string_view>

namespace cofferly::finance {

namespace {

// The charset parameter of a Content-Type header, lower case; "" when none.
std::string charsetOf(const std::string& contentType) {
    // The header text/html; Charset="ISO-8859-1" is lowered, cut after the 8 characters of
    // charset= and stripped of its quotes, giving iso-8859-1.
    const std::string ct = text::lowerAscii(contentType);
    const auto at = ct.find("charset=");
    if (at == std::string::npos)
        return {};
    std::string cs = ct.substr(at + 8);
    const auto end = cs.find_first_of("; ");
    if (end != std::string::npos)
        cs.resize(end);
    // The size test keeps size() - 2 from wrapping round on a lone quote.
    if (cs.size() >= 2 && (cs.front() == '"' || cs.front() == '\''))
        cs = cs.substr(1, cs.size() - 2);
    return cs;
}

// The body's bytes as UTF-8; a declared charset other than UTF-8 is decoded.
std::string toUtf8(const std::string& body, const std::string& contentType) {
    const std::string cs = charsetOf(contentType);
    if (cs.empty() || cs == "utf-8" || cs == "utf8")
        return QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size())).toStdString();
    // A charset name that Qt has no decoder for is read as UTF-8 instead of failing the page.
    QStringDecoder decoder(cs.c_str());
    if (!decoder.isValid())
        return QString::fromUtf8(body.data(), static_cast<qsizetype>(body.size())).toStdString();
    const QString text = decoder(QByteArray(body.data(), static_cast<qsizetype>(body.size())));
    return text.toStdString();
}

// Tags for which walk drops the whole subtree, text and nested elements alike.
bool isSkipped(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_SCRIPT:
    case GUMBO_TAG_STYLE:
    case GUMBO_TAG_NOSCRIPT:
    case GUMBO_TAG_TEMPLATE:
    case GUMBO_TAG_HEAD:
    case GUMBO_TAG_TITLE:
        return true;
    default:
        return false;
    }
}

// Tags that start and end on a line of their own. BR and the table cells are not listed, because
// walk handles them separately.
bool isBlock(GumboTag tag) {
    switch (tag) {
    case GUMBO_TAG_ADDRESS:
    case GUMBO_TAG_ARTICLE:
    case GUMBO_TAG_ASIDE:
    case GUMBO_TAG_BLOCKQUOTE:
    case GUMBO_TAG_CAPTION:
    case GUMBO_TAG_DD:
    case GUMBO_TAG_DIV:
    case GUMBO_TAG_DL:
    case GUMBO_TAG_DT:
    case GUMBO_TAG_FIELDSET:
    case GUMBO_TAG_FIGCAPTION:
    case GUMBO_TAG_FIGURE:
    case GUMBO_TAG_FOOTER:
    case GUMBO_TAG_FORM:
    case GUMBO_TAG_H1:
    case GUMBO_TAG_H2:
    case GUMBO_TAG_H3:
    case GUMBO_TAG_H4:
    case GUMBO_TAG_H5:
    case GUMBO_TAG_H6:
    case GUMBO_TAG_HEADER:
    case GUMBO_TAG_HR:
    case GUMBO_TAG_LI:
    case GUMBO_TAG_MAIN:
    case GUMBO_TAG_NAV:
    case GUMBO_TAG_OL:
    case GUMBO_TAG_P:
    case GUMBO_TAG_PRE:
    case GUMBO_TAG_SECTION:
    case GUMBO_TAG_TABLE:
    case GUMBO_TAG_TR:
    case GUMBO_TAG_UL:
        return true;
    default:
        return false;
    }
}

bool isHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Inline style without blanks, lower case: "display:none" in any spelling.
bool styleHides(const char* style) {
    // Removing white space and case first lets one search match Display : None as well as
    // display:none.
    std::string compact;
    for (const char* p = style; *p; ++p)
        if (!isHtmlSpace(*p))
            compact.push_back(*p >= 'A' && *p <= 'Z' ? static_cast<char>(*p - 'A' + 'a') : *p);
    return compact.find("display:none") != std::string::npos ||
           compact.find("visibility:hidden") != std::string::npos;
}

// What a browser does not display: the `hidden` attribute and inline styles
// that hide the element. Style sheets are not applied (a page's own classes
// stay shown), which is as far as a text reader can follow a browser.
bool isHidden(const GumboElement& el) {
    // The attribute's presence is enough; its value is not looked at, so hidden="false" hides too.
    if (gumbo_get_attribute(&el.attributes, "hidden"))
        return true;
    const GumboAttribute* style = gumbo_get_attribute(&el.attributes, "style");
    return style && styleHides(style->value);
}

// Collects the rendered text: collapsed blanks, line breaks at blocks.
class TextCollector {
public:
    // The pending blank outlives a call, so white space split over elements still counts once: "a
    // " followed by " b" gives "a b". It is written only before a visible character, and not at
    // the start of the output or of a line.
    void text(const char* s, bool preformatted) {
        for (const char* p = s; *p; ++p) {
            if (preformatted) {
                m_out.push_back(*p);
                m_pendingSpace = false;
            } else if (isHtmlSpace(*p)) {
                m_pendingSpace = true;
            } else {
                if (m_pendingSpace && !m_out.empty() && m_out.back() != '\n')
                    m_out.push_back(' ');
                m_pendingSpace = false;
                m_out.push_back(*p);
            }
        }
    }
    // Adds a newline on each call, so two BR in a row leave an empty line, unlike blockEdge.
    void lineBreak() {
        m_pendingSpace = false;
        m_out.push_back('\n');
    }
    // Adds a newline only when the current line has content, so nested or adjoining blocks give
    // one break and not several.
    void blockEdge() {
        m_pendingSpace = false;
        if (!m_out.empty() && m_out.back() != '\n')
            m_out.push_back('\n');
    }
    // Requests a blank instead of writing it, so three cells holding 1, nothing and 2 give "1 2"
    // with a single blank.
    void cell() {
        // Table cells of one row stand side by side.
        if (!m_out.empty() && m_out.back() != '\n')
            m_pendingSpace = true;
    }
    const std::string& result() const { return m_out; }

private:
    std::string m_out;
    bool m_pendingSpace = false;
};

void walk(const GumboNode* node, TextCollector& out, bool preformatted) {
    switch (node->type) {
    case GUMBO_NODE_TEXT:
    case GUMBO_NODE_CDATA:
    case GUMBO_NODE_WHITESPACE:
        out.text(node->v.text.text, preformatted);
        return;
    case GUMBO_NODE_ELEMENT:
    case GUMBO_NODE_TEMPLATE:
        break;
    default:
        return;
    }
    // The node's v is a union, so its element member may be read only after the switch has let
    // through the element kinds.
    const GumboElement& el = node->v.element;
    if (isSkipped(el.tag) || isHidden(el))
        return;
    if (el.tag == GUMBO_TAG_BR) {
        out.lineBreak();
        return;
    }
    const bool block = isBlock(el.tag);
    if (block)
        out.blockEdge();
    if (el.tag == GUMBO_TAG_TD || el.tag == GUMBO_TAG_TH)
        out.cell();
    // Handed down to the children, so an element nested inside PRE keeps its blanks and line ends
    // as well.
    const bool pre = preformatted || el.tag == GUMBO_TAG_PRE || el.tag == GUMBO_TAG_TEXTAREA;
    for (unsigned i = 0; i < el.children.length; ++i)
        walk(static_cast<const GumboNode*>(el.children.data[i]), out, pre);
    if (block)
        out.blockEdge();
}

const GumboNode* findBody(const GumboNode* node) {
    if (node->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    if (node->v.element.tag == GUMBO_TAG_BODY)
        return node;
    const GumboVector& kids = node->v.element.children;
    for (unsigned i = 0; i < kids.length; ++i)
        if (const GumboNode* b = findBody(static_cast<const GumboNode*>(kids.data[i])))
            return b;
    return nullptr;
}

} // namespace

std::string pageBodyText(const std::string& body, const std::string& contentType) {
    const std::string utf8 = toUtf8(body, contentType);
    const std::string type = text::lowerAscii(contentType);
    if (type.rfind("text/plain", 0) == 0)
        return utf8;

    // The parser output owns the nodes, so doc must outlive bodyNode and the walk.
    auto destroy = [](GumboOutput* o) { gumbo_destroy_output(&kGumboDefaultOptions, o); };
    std::unique_ptr<GumboOutput, decltype(destroy)> doc(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.data(), utf8.size()), destroy);
    if (!doc)
        return {};
    const GumboNode* bodyNode = findBody(doc->root);
    if (!bodyNode)
        return {};
    TextCollector out;
    walk(bodyNode, out, false);
    std::string text = out.result();
    // The closing edge of a last block leaves a newline at the end, which is taken off here; a
    // blank still pending was never written.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

} // namespace cofferly::finance
