/*
 * Puts tables and pictures straight on disk for the selection-screen tests, flushing each table
 * and keeping no handle to it, so that whatever opens the files next finds finished records.
 */
#include "SelectionTestSupport.h"

#include "foundation/TableDictionary.h"
#include "tablestore/Table.h"

#include <QImage>

#include <filesystem>
#include <fstream>

namespace cofferly::testing {

using tablestore::FieldValue;

void writeNodefile(const std::string& folder, const std::vector<NodeSpec>& nodes) {
    // The index and memo files go too, so nothing old is paired with the new table; remove just
    // returns false for a file that is not there.
    for (const char* ext : {".dbf", ".cdx", ".fpt"})
        std::filesystem::remove(folder + "nodefile" + ext);
    auto t = TableDictionary::standard().createTable(folder, "nodefile", nullptr);
    for (const NodeSpec& n : nodes)
        t->appendFrom({{"key", FieldValue(n.key)},
                       {"parent", FieldValue(n.parent)},
                       {"etext", FieldValue(n.etext)},
                       {"otext", FieldValue(n.otext)},
                       {"progname", FieldValue(n.progname)},
                       {"favourite", FieldValue(n.favourite)},
                       {"showprognm", FieldValue(n.showprognm)}});
    t->flush();
}

void setStartupPicture(const std::string& folder, int usercd, const std::string& path) {
    auto t = tablestore::openTable(folder + "userpref.dbf");
    // Every record with this number is changed; without a match the table stays as it was.
    for (t->goTop(); !t->eof(); t->skip())
        if (t->number("usercd").toInt() == usercd)
            t->replace("screnimage", FieldValue(path));
    t->flush();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    // Binary mode keeps line ends as given, and the temporary stream closes when the statement
    // ends.
    std::ofstream(path, std::ios::binary) << bytes;
}

void writeJpeg(const std::string& path) {
    QImage image(16, 10, QImage::Format_RGB32);
    image.fill(qRgb(20, 120, 200));
    image.save(QString::fromStdString(path), "JPG");
}

} // namespace cofferly::testing
