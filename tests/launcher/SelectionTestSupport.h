#pragma once
// Shared pieces of the selection-screen tests: a node table written from a
// compact list of records, and a start-up folder with one profile.

#include <string>
#include <vector>

namespace cofferly::testing {

struct NodeSpec {
    std::string key;
    std::string parent;
    std::string etext;
    std::string otext;
    std::string progname;
    bool favourite = false;
    bool showprognm = false;
};

// Writes `nodes` as nodefile in `folder` (ending in "/"), in the order given,
// replacing the one there.
void writeNodefile(const std::string& folder, const std::vector<NodeSpec>& nodes);

// Sets the `screnimage` of profile `usercd` in the userpref of `folder`.
void setStartupPicture(const std::string& folder, int usercd, const std::string& path);

// Writes `bytes` to `path`.
void writeBytes(const std::string& path, const std::string& bytes);
// A small real JPEG picture at `path`.
void writeJpeg(const std::string& path);

} // namespace cofferly::testing
