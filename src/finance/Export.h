#pragma once
// Tab-delimited export: a text report whose columns are separated by runs of
// blanks becomes a tab-delimited file that a spreadsheet opens.

#include "runtime/Session.h"

#include <optional>
#include <string>

namespace cofferly::finance {

struct TabbedText {
    std::string text;
    int blocks = 0; // runs of three or more blanks replaced
};

// The whole text with the blanks at its very beginning and end removed and
// every run of three or more blanks replaced by one tab; runs of one or two
// blanks stay.
TabbedText tabDelimit(const std::string& text);

// Rewrites the file `fname` tab-delimited in place and reports it. The new
// text goes to a temporary file in the same folder that then replaces the
// original, so a failure leaves the original as it was; in a folder that
// takes no new file the original is rewritten directly. A file that may not
// be written is reported and left alone. Returns the number of blank runs
// replaced, or nothing when the file was not rewritten.
std::optional<int> mktabFile(Session& session, const std::string& fname);

} // namespace cofferly::finance
