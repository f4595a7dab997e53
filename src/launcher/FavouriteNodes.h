#pragma once
// The node table `nodefile` as the program-selection screens read and write
// it: the favourites tree of the tree-view screen, the node list of the
// favourites screen, its two kinds of write (a program's favourite flag,
// every record's show-program-code flag) and the closing pass that keeps
// every heading's favourite flag in line with its programs.
//
// Records are read in physical order; a heading (empty `progname`) comes
// before its programs. Every write changes one field of one record under
// that record's lock (the table store re-reads the record under the lock),
// so two launchers on one start-up folder never undo each other's changes
// to other records or fields; the closing pass holds the table lock while it
// reads the programs and writes the headings.

#include <cstdint>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

// One node of the favourites tree, in table order.
struct TreeNode {
    std::string key;    // trimmed `key`
    std::string parent; // trimmed `parent`; "0_" for a top-level node
    std::string text;   // node text (" - CODE" appended when asked for)
    bool topLevel() const { return parent == "0_"; }
};

// The favourite records as tree nodes: text `otext` when `otherLanguage`,
// else `etext`, trimmed; a child's text gets " - " + the trimmed
// `progname` when its `showprognm` is set.
std::vector<TreeNode> favouriteTree(Session& session, bool otherLanguage);

// The trimmed `progname` of the node with `key` (tag `key`), empty when the
// node has no program or is not found.
std::string nodeProgram(Session& session, const std::string& key);

// One row of the favourites screen's node list (NODS).
struct NodeRow {
    std::string line;     // what the list shows
    std::string progname; // trimmed; empty for a heading
    bool favourite = false;
    bool showprognm = false;
    std::uint32_t recno = 0;
    std::string text; // trimmed node text
    bool heading() const { return progname.empty(); }
};

// The line shown for a row: a heading between two runs of 16 dashes; a
// favourite program after "***Favourite*** "; another program after 16
// blanks; " - " and the code after a program whose show flag is set.
std::string nodeLine(const NodeRow& row);

// Every record as a row, in physical order; `otherText` takes `otext`.
std::vector<NodeRow> readNodeList(Session& session, bool otherText);

// Flips the favourite flag of program row `index` (0-based) and stores it
// in the row's record; false (nothing changed) for a heading or a row
// beyond the list.
bool toggleFavourite(Session& session, std::vector<NodeRow>& rows, std::size_t index);

// Sets `showprognm` of every record and every row to `on`.
void setShowProgNames(Session& session, std::vector<NodeRow>& rows, bool on);

// The closing pass: from the last record to the first, a heading becomes a
// favourite exactly when one of the programs after it (up to the next
// heading) is. Programs before the first heading count for none.
void alignHeadingFavourites(Session& session);

} // namespace cofferly::launcher
