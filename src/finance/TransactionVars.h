#pragma once
// The blank session variables of a transaction being entered.

#include "runtime/Session.h"

namespace cofferly::finance {

// Creates the session's blank variables of a transaction: `chgs` (false),
// one per field of `trans` except `LODGNO`, and one per field of `expelts`,
// memo fields included, each holding the blank value of its field's type
// (a field of both tables ends with the `expelts` field's blank).
void setpubvars(Session& session);

} // namespace cofferly::finance
