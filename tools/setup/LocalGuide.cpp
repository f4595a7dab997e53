/*
 * Builds the guide as static HTML from two in-memory lists, the guide links and the message texts.
 * For each link the plain-text summary, and a matching help text if there is one, goes through
 * htmlParagraphs, is wrapped into a full page and saved under the link's local name. The same loop
 * collects the list entries for the contents page, which is therefore written last.
 */
#include "LocalGuide.h"

#include "SetupTexts.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

namespace cofferly::setup {

namespace {

// Works character by character, so the "&" of an entity just added is not escaped again. Single
// quotes pass through, so attribute values built with this must stand in double quotes.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Escapes the title itself but inserts `body` as it is, so callers must hand over finished HTML.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head><meta charset=\"utf-8\"><title>" +
           escape(title) + " - Cofferly 4 User Guide</title></head>\n<body>\n<h1>" + escape(title) +
           "</h1>\n" + body +
           "<p><a href=\"index.html\">Contents of the User Guide</a></p>\n</body>\n</html>\n";
}

void save(const std::filesystem::path& path, const std::string& content) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << content;
    if (!f)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

// "a\nb\n\nc" becomes one paragraph with a and b parted by <br>, then a second one with c. Several
// blank lines in a row add no empty paragraphs, and empty text gives an empty string.
std::string htmlParagraphs(const std::string& text) {
    std::string out, para;
    auto flush = [&] {
        if (!para.empty())
            out += "<p>" + para + "</p>\n";
        para.clear();
    };
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty()) {
            flush();
            continue;
        }
        para += (para.empty() ? "" : "<br>\n") + escape(line);
    }
    // The last paragraph usually has no blank line after it to end it.
    flush();
    return out;
}

std::vector<std::string> localGuideFiles() {
    std::vector<std::string> out;
    for (const GuideLink& g : guideLinks())
        out.push_back(g.localUrl);
    out.push_back("index.html");
    return out;
}

void writeLocalGuide(const std::string& startupFolder) {
    const std::filesystem::path dir = std::filesystem::path(startupFolder) / kLocalGuideSubfolder;
    std::filesystem::create_directories(dir);
    std::map<std::string, const MessageText*> help;
    // Must outlive `help`, which points into this vector. When a callcode occurs twice, the later
    // message wins.
    const std::vector<MessageText> messages = messageTexts();
    for (const MessageText& m : messages)
        help[m.callcode] = &m;

    std::string contents = "<ul>\n";
    for (const GuideLink& g : guideLinks()) {
        std::string body = htmlParagraphs(g.summary);
        // The help text of the same item: "UG" stands where "BS" did.
        auto it = g.callcode.size() > 2 ? help.find("BS" + g.callcode.substr(2)) : help.end();
        if (it != help.end()) {
            body += "<h2>Help text</h2>\n" + htmlParagraphs(it->second->english);
            body += "<h2 lang=\"de\">Hilfetext</h2>\n<div lang=\"de\">\n" +
                    htmlParagraphs(it->second->german) + "</div>\n";
        }
        save(dir / g.localUrl, page(g.descript, body));
        contents +=
            "<li><a href=\"" + escape(g.localUrl) + "\">" + escape(g.descript) + "</a></li>\n";
    }
    contents += "</ul>\n";
    save(dir / "index.html", page("Contents", contents));
}

} // namespace cofferly::setup
