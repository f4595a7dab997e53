#pragma once
// The displayed text of a fetched page: what a browser shows of the page's
// body, without markup, scripts or styles, with character references
// decoded. Read with an HTML parser, never by matching markup.

#include <string>

namespace cofferly::finance {

// `body` is the response's raw bytes and `contentType` its Content-Type
// header. An HTML page gives the text of its body element: runs of white
// space collapse to one blank (inside <pre> they stay), block elements and
// <br> break lines. A plain-text reply is its own text. The result is UTF-8.
std::string pageBodyText(const std::string& body, const std::string& contentType);

} // namespace cofferly::finance
