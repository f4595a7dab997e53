#include "runtime/ErrorTrap.h"

#include "platform/Dialogs.h"
#include "runtime/Session.h"

#include <QCoreApplication>

namespace cofferly::runtime {
namespace {

// The session variable `filename` names the table the caller is about to
// open; menuertrap and errtrap report it.
std::string currentFileName(const Session& session) {
    if (!session.vars.has("filename"))
        return {};
    const Value& v = session.vars.get("filename");
    return v.isText() ? v.text() : std::string();
}

// The runtime's own handling when no trap is installed: tell the user what
// failed and end the program, as an unhandled failure must not go on
// writing tables.
TrapOutcome defaultHandler(Session& session, const FailureReport& r) {
    std::string text = r.message;
    if (!r.source.empty())
        text += "\n\n" + r.source;
    text += "\n\nError Number " + std::to_string(r.number);
    if (!r.procedure.empty())
        text += " in " + r.procedure;
    session.dialogs().messageBox(text, platform::style::kStop, "Program Error");
    return TrapOutcome::Quit;
}

void requestQuit(Session& session, const std::function<void()>& quit) {
    if (quit)
        quit();
    else if (session.quitApplication)
        session.quitApplication();
    else if (QCoreApplication::instance())
        QCoreApplication::exit(0);
}

} // namespace

bool guard(Session& session, std::string_view statementText, std::string_view procedure,
           const std::function<void()>& statement) {
    FailureReport report;
    try {
        statement();
        return true;
    } catch (const Failure& f) {
        report.program = session.trap.program;
        report.number = f.number();
        report.message = f.message();
        report.source = f.statement().empty() ? std::string(statementText) : f.statement();
        report.procedure = std::string(procedure);
        report.fileName = currentFileName(session);
    }
    // The handler runs outside the catch block, so a failure inside it (or a
    // BackToTop/Quit it throws) does not nest in the exception being handled.
    // A copy keeps the handler alive when it installs another one.
    TrapHandler handler = session.trap.handler;
    const TrapOutcome outcome =
        handler ? handler(session, report) : defaultHandler(session, report);
    switch (outcome) {
    case TrapOutcome::Resume:
        return false;
    case TrapOutcome::BackToTop:
        throw BackToTopSignal{};
    case TrapOutcome::Quit:
        throw QuitSignal{};
    }
    return false;
}

void eventEntry(Session& session, std::string_view procedure, const std::function<void()>& body,
                const std::function<void()>& quit) {
    try {
        guard(session, procedure, procedure, body);
    } catch (const BackToTopSignal&) {
        // Every procedure in progress is abandoned; the event loop goes on.
    } catch (const QuitSignal&) {
        requestQuit(session, quit);
    } catch (const std::exception& e) {
        // Not a statement failure but a fault of the program itself: no trap
        // can resume it safely, so the runtime's default handling ends the run.
        FailureReport r;
        r.program = session.trap.program;
        r.message = e.what();
        r.procedure = std::string(procedure);
        defaultHandler(session, r);
        requestQuit(session, quit);
    }
}

} // namespace cofferly::runtime
