#pragma once
// Starting program modules and ending the program: the procedures of the
// shared library that the menu bars, the selection screens and the launcher
// call by name.

#include "tablestore/Decimal.h"
#include "tablestore/Table.h"

#include <QRect>

#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

// Starts the module file `parmprogname` ("BS421.exe") from the programs
// folder: asks about pending changes, closes every screen but the launcher's,
// resets `pfrms`, closes every table, clears `pugohome`, installs
// `errcatcher` for the file and runs it. Returns true when the module ran,
// false when the user kept pending changes or `errcatcher` reported a
// failure. The trap the module's first screen installed stays current.
// Asked for while a long pass runs, it returns false and the launch follows
// once the pass is over (runtime/PassGate.h).
bool doProgramfromMenu(Session& session, const std::string& parmprogname);

// The shutdown hook: while `pudoshutcode` is true, records the main window's
// top, left, width and height in formposn ("MENUSIZE" of `puusercd`) and ends
// the application. Returns whether it did; while a long pass runs it does
// nothing yet and follows once the pass is over.
bool MYshutdown(Session& session);

// How long recording the main window waits for another launcher's hold on
// formposn.
inline constexpr int kMenuSizeLockWaitMs = 3000;

// Finds or appends the "MENUSIZE" row of `usercd` in the open formposn table
// and writes the geometry into it, under the table lock so that launchers of
// one profile closing together keep one row. False when the lock did not
// come within kMenuSizeLockWaitMs (nothing is written then).
bool recordMenuSize(tablestore::Table& formposn, const Decimal& usercd, const QRect& geometry);

} // namespace cofferly::runtime
