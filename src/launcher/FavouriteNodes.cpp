/*
 * Reads and changes the favourite and program-name switches kept in `nodefile`, and makes the
 * lines that show them. Each task opens the table through NodeTable for its own duration.
 * readNodeList() gives every row its record number, and toggleFavourite() uses it to get back to
 * the same record. A toggle touches one program only; the flags of the headings are worked out
 * separately by alignHeadingFavourites().
 */
#include "launcher/FavouriteNodes.h"

#include "runtime/Session.h"
#include "runtime/forms/TableUse.h"
#include "runtime/modules/NodeFile.h"
#include "tablestore/Failure.h"
#include "tablestore/Table.h"

#include <chrono>
#include <thread>

namespace cofferly::launcher {

namespace {

using tablestore::FieldValue;
using tablestore::Table;

// nodefile for one task: opened (created when missing) unless it is open,
// closed again only when this use opened it.
class NodeTable {
public:
    // The open state is noted before openNodefile() changes it; the destructor depends on this to
    // leave another user's table open.
    explicit NodeTable(Session& s) : m_session(s), m_openedHere(!s.tables.isOpen("nodefile")) {
        runtime::openNodefile(s);
        m_table = &s.tables.table("nodefile");
        // A table that was open before keeps this order afterwards, since the destructor restores
        // neither order nor record position.
        m_table->setOrder("");
    }
    ~NodeTable() {
        if (m_openedHere)
            m_session.tables.close("nodefile");
    }
    NodeTable(const NodeTable&) = delete;
    NodeTable& operator=(const NodeTable&) = delete;
    Table* operator->() const { return m_table; }
    Table& operator*() const { return *m_table; }

private:
    Session& m_session;
    bool m_openedHere;
    Table* m_table = nullptr;
};

// The table lock, waited for as long as the table store waits for a record
// lock; released when it goes.
class TableLock {
public:
    explicit TableLock(Table& t) : m_table(t) {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + milliseconds(kWaitMs);
        // The first try comes before any look at the clock, then one follows about every 5 ms
        // until 10 seconds have gone by. If the wait fails, the throw leaves the constructor, so
        // the destructor does not run and nothing is unlocked.
        while (!m_table.lockTable()) {
            if (steady_clock::now() >= deadline)
                throw Failure(err::kFileInUse, "File is in use by another user.", "FLOCK()",
                              "alignHeadingFavourites");
            std::this_thread::sleep_for(milliseconds(kStepMs));
        }
    }
    ~TableLock() { m_table.unlockAll(); }
    TableLock(const TableLock&) = delete;
    TableLock& operator=(const TableLock&) = delete;

private:
    static constexpr int kWaitMs = 10000;
    static constexpr int kStepMs = 5;
    Table& m_table;
};

std::string nodeText(const Table& t, bool otherLanguage) {
    return t.trimmed(otherLanguage ? "otext" : "etext");
}

} // namespace

std::vector<TreeNode> favouriteTree(Session& session, bool otherLanguage) {
    std::vector<TreeNode> nodes;
    NodeTable t(session);
    for (t->goTop(); !t->eof(); t->skip()) {
        // Each node counts by its own flag alone: a heading whose flag is off is left out even if
        // programs under it are favourites.
        if (!t->logical("favourite"))
            continue;
        TreeNode n;
        n.key = t->trimmed("key");
        n.parent = t->trimmed("parent");
        n.text = nodeText(*t, otherLanguage);
        // Top-level nodes never show a program name, whatever their switch says.
        if (!n.topLevel() && t->logical("showprognm"))
            n.text += " - " + t->trimmed("progname");
        nodes.push_back(std::move(n));
    }
    return nodes;
}

std::string nodeProgram(Session& session, const std::string& key) {
    NodeTable t(session);
    t->setOrder("key");
    const bool found = t->seek(FieldValue(runtime::padTo(key, 4)));
    // Copied out before the table may be closed. An unknown key gives an empty string, the same as
    // a node without a program.
    std::string prog = found ? t->trimmed("progname") : std::string();
    t->setOrder("");
    return prog;
}

std::string nodeLine(const NodeRow& row) {
    const std::string dashes(16, '-');
    if (row.heading())
        return dashes + " " + row.text + " " + dashes;
    // "***Favourite*** " is 16 characters long, the same as the run of spaces, so the text begins
    // at the same character position either way.
    std::string line = (row.favourite ? "***Favourite*** " : std::string(16, ' ')) + row.text;
    if (row.showprognm)
        line += " - " + row.progname;
    return line;
}

std::vector<NodeRow> readNodeList(Session& session, bool otherText) {
    std::vector<NodeRow> rows;
    NodeTable t(session);
    for (t->goTop(); !t->eof(); t->skip()) {
        NodeRow r;
        r.progname = t->trimmed("progname");
        r.favourite = t->logical("favourite");
        r.showprognm = t->logical("showprognm");
        r.recno = t->recNo();
        r.text = nodeText(*t, otherText);
        // Made last, because nodeLine() reads the fields filled in above.
        r.line = nodeLine(r);
        rows.push_back(std::move(r));
    }
    return rows;
}

bool toggleFavourite(Session& session, std::vector<NodeRow>& rows, std::size_t index) {
    // Rejected before the table is opened: a heading's flag follows from its programs and is not
    // switched by hand.
    if (index >= rows.size() || rows[index].heading())
        return false;
    NodeRow& row = rows[index];
    row.favourite = !row.favourite;
    NodeTable t(session);
    // Goes by the number noted when the list was read, so the rows must come from readNodeList()
    // on this same table.
    t->go(row.recno);
    t->replace("favourite", FieldValue(row.favourite));
    t->flush();
    for (NodeRow& r : rows)
        r.line = nodeLine(r);
    return true;
}

void setShowProgNames(Session& session, std::vector<NodeRow>& rows, bool on) {
    NodeTable t(session);
    for (t->goTop(); !t->eof(); t->skip())
        if (t->logical("showprognm") != on)
            t->replace("showprognm", FieldValue(on));
    t->flush();
    for (NodeRow& r : rows) {
        r.showprognm = on;
        r.line = nodeLine(r);
    }
}

// Walks from the last record to the first, so that a heading is reached after the programs that
// follow it. With heading A, programs P (off) and Q (on), heading B and program R (off), R leaves
// `seen` false and B is set off; Q then sets it and A is set on.
void alignHeadingFavourites(Session& session) {
    NodeTable t(session);
    // Declared after the table, so it is released before the table can be closed.
    TableLock lock(*t);
    bool seen = false;
    t->goBottom();
    for (; !t->bof() && !t->eof(); t->skip(-1)) {
        if (!t->trimmed("progname").empty()) {
            if (t->logical("favourite"))
                seen = true;
            continue;
        }
        if (t->logical("favourite") != seen)
            t->replace("favourite", FieldValue(seen));
        // Starts the next group afresh; otherwise one favourite would mark all the headings above
        // it.
        seen = false;
    }
    // Written out while the lock is still held, as the lock goes only at the end of the function.
    t->flush();
}

} // namespace cofferly::launcher
