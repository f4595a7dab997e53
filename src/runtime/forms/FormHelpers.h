#pragma once
// Helpers that act on a module's screen: its delayed Enter action and the
// example-text panel.

#include "runtime/Session.h"

#include <string>

class QObject;

namespace cofferly::runtime {

inline constexpr int kEnterDelayMs = 100;

// Sets the form's `timercode` property to "ENTERbutton" and starts its timer
// `timer1` (a QTimer child of that name) with a 100 ms interval; the form's
// timer then performs the form's own Enter action. A form without the timer
// is Failure 1925.
void ENTR421S03(QObject* parmform);

// Shows or hides the example panel of the form in front (`objthisform`):
// its shape `shapemsg`, label `lblmsg` and text box `mesage`. Showing puts
// the message `parmcallcd` into the text box and places the panel at top
// `t`, left `l` (pixels of the form); a code that is not found hides the
// panel, as hiding does. The message table is read through a handle of its
// own, so a `messages` open in the session keeps its order and record.
// Returns whether the panel is showing.
bool showExamps(Session& session, bool torf, int t, int l, const std::string& parmcallcd);

} // namespace cofferly::runtime
