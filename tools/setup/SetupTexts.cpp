/*
 * Reads the tab-separated text files compiled in as Qt resources and hands them out as typed
 * records. Each public reader takes the same path: resourceText loads the bytes, parseTextTable
 * cuts them into rows of a fixed width, and the reader copies the columns by position into its
 * struct. Nothing is cached, so each call reads and parses again. A missing resource, a wrong
 * field count or a bad flag throws TextDataError, and no partial list is returned.
 */
#include "SetupTexts.h"

#include <QFile>

namespace cofferly::setup {

namespace {

// Works left to right and skips the second character of a pair, so an escaped backslash followed
// by "n" gives a backslash and an "n", not a line break. A backslash before another character, or
// at the end of the field, stays as it is.
std::string unescape(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) {
            const char next = field[i + 1];
            if (next == 'n') {
                out += '\n';
                ++i;
                continue;
            }
            if (next == '\\') {
                out += '\\';
                ++i;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::string resourceText(const char* name) {
    QFile f(QStringLiteral(":/setup/texts/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        throw TextDataError(std::string("text data missing from the program: ") + name);
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// `record` counts data records from 1; comment and empty lines are not included, so it can be
// lower than the line number in the file.
bool flag(const std::string& field, std::string_view source, std::size_t record) {
    if (field == "1")
        return true;
    if (field == "0")
        return false;
    throw TextDataError(std::string(source) + ": record " + std::to_string(record) +
                        ": expected 0 or 1, found \"" + field + "\"");
}

} // namespace

std::vector<std::vector<std::string>> parseTextTable(std::string_view text, int columns,
                                                     std::string_view source) {
    std::vector<std::vector<std::string>> rows;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    // With "<=", a text ending in a line break gives one last empty line, which is skipped below;
    // setting pos to size + 1 then ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        std::vector<std::string> fields;
        std::size_t start = 0;
        while (true) {
            const std::size_t tab = line.find('\t', start);
            // The line is split at tabs before its fields are unescaped. Three tabs make four
            // fields, and a tab at the end of the line gives an empty last field.
            fields.push_back(unescape(line.substr(
                start, tab == std::string_view::npos ? std::string_view::npos : tab - start)));
            if (tab == std::string_view::npos)
                break;
            start = tab + 1;
        }
        if (static_cast<int>(fields.size()) != columns)
            throw TextDataError(std::string(source) + ":" + std::to_string(lineNo) + ": " +
                                std::to_string(fields.size()) + " fields, expected " +
                                std::to_string(columns));
        rows.push_back(std::move(fields));
    }
    return rows;
}

std::vector<MessageText> messageTexts() {
    std::vector<MessageText> out;
    for (auto& r : parseTextTable(resourceText("messages.tsv"), 4, "messages.tsv"))
        out.push_back({r[0], r[1], r[2], r[3]});
    return out;
}

std::vector<CaptionText> captionTexts() {
    std::vector<CaptionText> out;
    // out.size() + 1 is worked out before the push, so the first record is reported as 1.
    for (auto& r : parseTextTable(resourceText("captions.tsv"), 6, "captions.tsv"))
        out.push_back({r[0], r[1], r[2], r[3], r[4], flag(r[5], "captions.tsv", out.size() + 1)});
    return out;
}

std::vector<NodeText> nodeTexts() {
    std::vector<NodeText> out;
    for (auto& r : parseTextTable(resourceText("nodefile.tsv"), 7, "nodefile.tsv"))
        out.push_back(
            {r[0], r[1], r[2], r[3], flag(r[4], "nodefile.tsv", out.size() + 1), r[5], r[6]});
    return out;
}

std::vector<GuideLink> guideLinks() {
    std::vector<GuideLink> out;
    for (auto& r : parseTextTable(resourceText("uglinks.tsv"), 5, "uglinks.tsv"))
        out.push_back({r[0], r[1], r[2], r[3], r[4]});
    return out;
}

} // namespace cofferly::setup
