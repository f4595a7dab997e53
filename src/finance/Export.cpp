#include "Export.h"

#include "platform/Dialogs.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace cofferly::finance {

namespace {

constexpr int kMinBlankRun = 3;

void reportMissing(Session& session) {
    session.dialogs().messageBox("Unable to make Tabbed file\ntxt File does not exist",
                                 platform::style::kQuestion, "Warning");
}

void reportUnopenable(Session& session) {
    session.dialogs().messageBox("Cannot open or create output file", platform::style::kQuestion,
                                 "Warning");
}

} // namespace

TabbedText tabDelimit(const std::string& text) {
    const auto b = text.find_first_not_of(' ');
    if (b == std::string::npos)
        return {};
    const auto e = text.find_last_not_of(' ');
    TabbedText out;
    out.text.reserve(e - b + 1);
    for (std::size_t i = b; i <= e;) {
        if (text[i] != ' ') {
            out.text.push_back(text[i++]);
            continue;
        }
        std::size_t j = i;
        while (j <= e && text[j] == ' ')
            ++j;
        if (j - i >= static_cast<std::size_t>(kMinBlankRun)) {
            out.text.push_back('\t');
            ++out.blocks;
        } else {
            out.text.append(j - i, ' ');
        }
        i = j;
    }
    return out;
}

std::optional<int> mktabFile(Session& session, const std::string& fname) {
    const QString path = QString::fromStdString(fname);
    QFile in(path);
    if (!QFileInfo(path).isFile()) {
        reportMissing(session);
        return std::nullopt;
    }
    if (!in.open(QIODevice::ReadOnly)) {
        reportUnopenable(session);
        return std::nullopt;
    }
    const QByteArray original = in.readAll();
    in.close();
    const TabbedText tabbed = tabDelimit(original.toStdString());

    if (!QFileInfo::exists(path)) {
        reportMissing(session);
        return std::nullopt;
    }
    // The new text goes to a file beside the report that then takes its
    // place, so that a failed write leaves the report whole. In a folder
    // where no file can be made the report itself is cut and rewritten. Only
    // a report that may be written is touched: a read-only one stays as it is.
    QSaveFile out(path);
    out.setDirectWriteFallback(true);
    if (!QFileInfo(path).isWritable() || !out.open(QIODevice::WriteOnly)) {
        reportUnopenable(session);
        return std::nullopt;
    }
    const auto size = static_cast<qint64>(tabbed.text.size());
    if (out.write(tabbed.text.data(), size) != size || !out.commit()) {
        reportUnopenable(session);
        return std::nullopt;
    }

    session.dialogs().messageBox("Tab delimited txt file has been created\nFile is called:\n" +
                                     fname + "\n\nMore info:\n" + std::to_string(tabbed.blocks) +
                                     " blocks of white space were removed",
                                 platform::style::kQuestion, "Information");
    return tabbed.blocks;
}

} // namespace cofferly::finance
