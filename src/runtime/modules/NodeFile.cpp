/*
 * Creates, opens and maintains two tables of the start-up folder. Both open functions follow one
 * path: look for the table, show a notice and build it from the dictionary when it is missing,
 * then open it through the session, so a new table and an old one end up in the same state. The
 * log import needs `nodefile` open beforehand and leaves it open, while the row removal quietly
 * does nothing unless `formlist` is open.
 */
#include "runtime/modules/NodeFile.h"

#include "foundation/TableDictionary.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

#include <sys/stat.h>

namespace cofferly::runtime {

namespace {

using tablestore::FieldValue;

constexpr int kCreateNoticeMs = 2000;

// DataSession::resolve finds the folder's entry ignoring case.
bool startupTableExists(const Session& session, const std::string& name) {
    struct stat st {};
    return ::stat(session.tables.resolve(name).c_str(), &st) == 0;
}

// Rows form a tree through `parent`: "5_" hangs under "2_", which hangs under "0_". No row has the
// key "0_"; it only marks the top level. An empty `progname` makes a folder.
struct SeedNode {
    const char* key;
    const char* parent;
    const char* text;
    const char* progname;
};

constexpr SeedNode kSeedNodes[] = {
    {"1_", "0_", "Programs", ""},
    {"2_", "0_", "Tools", ""},
    {"3_", "1_", "Import Transactions", "BS421"},
    {"4_", "1_", "Transaction analyser", "BS408"},
    {"5_", "2_", "Import QIF files", "BS419"},
};

void appendNode(tablestore::Table& t, const std::string& key, const std::string& parent,
                const std::string& text, const std::string& progname) {
    t.appendFrom({{"key", FieldValue(key)},
                  {"parent", FieldValue(parent)},
                  {"etext", FieldValue(text)},
                  {"progname", FieldValue(progname)},
                  {"favourite", FieldValue(false)},
                  {"showprognm", FieldValue(false)}});
}

} // namespace

void openNodefile(Session& session) {
    if (session.tables.isOpen("nodefile"))
        return;
    if (!startupTableExists(session, "nodefile")) {
        session.dialogs().notice("Creating table nodefile", kCreateNoticeMs);
        // The full structure of the dictionary: the seed text is the
        // English caption `etext` that the program tree and the menu read.
        auto table = TableDictionary::standard().createTable(session.tables.defaultFolder,
                                                             "nodefile", &session.tables.settings);
        // Rows are appended and flushed before this handle leaves its scope, because the session
        // opens the same table by name right afterwards.
        for (const SeedNode& n : kSeedNodes)
            appendNode(*table, n.key, n.parent, n.text, n.progname);
        table->flush();
    }
    session.tables.open("nodefile");
}

int mkNodefile(Session& session, const std::string& proglogPath) {
    tablestore::Table& nodes = session.tables.table("nodefile");
    tablestore::Table& log = session.tables.open(proglogPath, "proglog");
    log.setOrder("tabxseq");
    log.goTop();
    // One counter numbers folders and programs alike. Three records with the tabs File, File,
    // Setup give folder "1_" with programs "2_" and "3_", then folder "4_" with program "5_", and
    // the result is 5.
    int counter = 0;
    int appended = 0;
    std::string lastTab(12, 'x'); // matches no tab
    std::string parent = "0_";
    for (; !log.eof(); log.skip()) {
        const std::string tab = log.trimmed("menutab");
        if (tab.empty())
            continue;
        // Only the preceding tab is compared, so the `tabxseq` order has to keep a tab's records
        // together; a tab that came back later would get a second folder.
        if (tab != lastTab) {
            lastTab = tab;
            ++counter;
            parent = std::to_string(counter) + "_";
            appendNode(nodes, parent, "0_", tab, "");
            ++appended;
        }
        ++counter;
        appendNode(nodes, std::to_string(counter) + "_", parent, log.trimmed("progdesc"),
                   log.trimmed("progname"));
        ++appended;
    }
    nodes.flush();
    session.tables.close("proglog");
    return appended;
}

void openformlist(Session& session, const std::string& exorsh) {
    // An open `formlist` is closed first so that the mode asked for now takes effect, whatever
    // mode it had before.
    if (session.tables.isOpen("formlist"))
        session.tables.close("formlist");
    if (!startupTableExists(session, "formlist")) {
        session.dialogs().notice("Creating table formlist", kCreateNoticeMs);
        TableDictionary::standard().createTable(session.tables.defaultFolder, "formlist",
                                                &session.tables.settings);
    }
    session.tables.open("formlist", "formlist",
                        exorsh == "SH" ? tablestore::OpenMode::Shared
                                       : tablestore::OpenMode::Exclusive);
}

void closformlist(Session& session, const std::string& fnm) {
    tablestore::Table* t = session.tables.find("formlist");
    if (!t)
        return;
    // The seek works on the current order, so `formname` must be set first. One call deletes at
    // most one row; without a match only the order is reset.
    t->setOrder("formname");
    if (t->seek(tablestore::FieldValue(fnm)))
        t->deleteRecord();
    t->setOrder("");
}

} // namespace cofferly::runtime
