#pragma once
// The words of the home screen's column header (lblcolHeader) in the
// language the screen shows. The screen writes the header itself (its
// caption row is marked to vary), so the words have caption rows of their
// own in `captions`: form XH217S01, parent path "XH217S01.LBLCOLHEADER" (the
// box they make up) and one name a word:
//   HDRCUR "Cur", HDRDESC "Account Description", HDRCURBAL "Curr.Bal",
//   HDRACCNO "Account No", HDRLIMIT "O/D or Credit Limit",
//   HDRPROBLEM "First Potential Problem".
// The weekday names of the date headings are the calendar's ("CALDAY1" to
// "CALDAY7" in `messages`). A word without a row, or with an empty
// other-language caption, stays English, as a caption does.

#include "home/model/OverviewLines.h"

namespace cofferly {
class Session;
}

namespace cofferly::home {

inline constexpr const char* kHeaderParent = "XH217S01.LBLCOLHEADER";

// English as designed when `other` is false; otherwise the other language's
// words where the tables have them.
HeaderWords headerWords(Session& session, bool other);

} // namespace cofferly::home
