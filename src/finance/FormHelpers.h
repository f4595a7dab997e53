#pragma once
// Helpers that act on a module's screen: its delayed Enter action, the
// example-text panel, and the blank variables of a transaction being entered.

#include "runtime/Session.h"

#include <string>

class QObject;

namespace cofferly::finance {

inline constexpr int kEnterDelayMs = 100;

// Sets the form's `timercode` property to "ENTERbutton" and starts its timer
// `timer1` (a QTimer child of that name) with a 100 ms interval; the form's
// timer then performs the form's own Enter action. A form without the timer
// is Failure 1925.
void ENTR421S03(QObject* parmform);

// Shows or hides the example panel of the form in front (`objthisform`):
// its shape `shapemsg`, label `lblmsg` and text box `mesage`. Showing puts
// the message `parmcallcd` into the text box and places the panel at top
// `t`, left `l`; a code that is not found hides the panel, as hiding does.
// Returns whether the panel is showing.
bool showExamps(Session& session, bool torf, int t, int l, const std::string& parmcallcd);

// Creates the session's blank variables of a transaction: `chgs` (false),
// one per field of `trans` except `LODGNO`, and one per field of `expelts`,
// memo fields included, each holding the blank value of its field's type
// (a field of both tables ends with the `expelts` field's blank).
void setpubvars(Session& session);

} // namespace cofferly::finance
