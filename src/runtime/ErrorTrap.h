#pragma once
// The failure and trap model. A statement that fails throws Failure; the
// statement guard (guard()) is the one place that catches it and hands a
// FailureReport to the session's current trap, which answers one outcome:
//   Resume    - the guarded statement had no effect; the code after it runs;
//   BackToTop - every procedure in progress is abandoned (BackToTopSignal
//               unwinds to the event-loop entry, which swallows it);
//   Quit      - the application ends (QuitSignal unwinds to the entry, which
//               asks the application to quit).
// Every entry point from the event loop runs its body in eventEntry(), so no
// exception ever crosses into Qt.

#include "tablestore/Failure.h"

#include <functional>
#include <string>
#include <string_view>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

enum class TrapOutcome { Resume, BackToTop, Quit };

// What the runtime passes to a handler, in the order the installers ask for.
struct FailureReport {
    std::string program;   // caller's label: "MENU", "XH217", "MAINFORM", ...
    int number = 0;        // runtime error number
    std::string message;   // runtime message
    int line = 0;          // line of the failing statement (0 when unknown)
    std::string source;    // text of the failing statement
    std::string procedure; // procedure that was running
    // session variable `filename` (menuertrap, errtrap); module file (errcatcher)
    std::string fileName;
};

using TrapHandler = std::function<TrapOutcome(Session&, const FailureReport&)>;

// The session-wide slot: the one current handler and the label it reports.
struct TrapSlot {
    std::string name;    // "menuertrap", "errtrapa", ... ; empty = runtime default
    std::string program; // the label the installer passes ("MENU", "XH217", ...)
    TrapHandler handler; // empty = runtime default (report and quit)
};

struct BackToTopSignal {};
struct QuitSignal {};

// Runs `statement` under the session's current trap. Returns true when it
// succeeded, false when it failed and the trap resumed. Throws
// BackToTopSignal or QuitSignal for the other outcomes.
bool guard(Session& session, std::string_view statementText, std::string_view procedure,
           const std::function<void()>& statement);

// Entry from the event loop (slot, event handler, timer): runs `body`,
// guarding it, and absorbs BackToTopSignal and QuitSignal (the latter asks
// the application to quit through `quit`).
void eventEntry(Session& session, std::string_view procedure, const std::function<void()>& body,
                const std::function<void()>& quit = {});

} // namespace cofferly::runtime
