#pragma once
// The error handlers of the shared runtime and their installers.
//
// Each handler takes the failure report of the statement guard (or, where
// the handler is called with fewer values, just those), shows its boxes
// through the session's Dialogs, writes its record and answers the outcome:
//   menuertrap  one box; raises errtrapd and errtrapped           -> Resume
//   errtrapa    125: one box, nothing logged                       -> Resume
//               else: closes tables, errfile record, box by code   -> Quit
//   errtrap     box, errfile record, box by code, errtrapped       -> BackToTop
//   errtrapb    no box; errtrapped, ermesag = explanation          -> Resume
//   errtrapUNC, etrap: nothing                                     -> Resume
//   errcatcher  box naming the module file                         -> Resume
//   Errorhand   errlog record (not for 1705), a notice, tables
//               closed, handler removed                            -> Quit
// "Release every form" is the session's releaseForms hook.
//
// Two texts are settings, read from session variables and created with
// their defaults when absent: `supportcontact` (errcatcher's box, default
// kDefaultSupportContact) and `foldercfgprog` (the folder-configuration
// program that errtrap's missing-file box names, default "BS426"; errtrapa's
// missing-file box names BS426 in its fixed text).

#include "runtime/ErrorTrap.h"

#include <string>

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

inline constexpr const char* kDefaultSupportContact = "Wendleworks support";
inline constexpr const char* kDefaultFolderConfigProgram = "BS426";

// The values Errorhand is called with.
struct ErrorhandReport {
    std::string erprog;  // program label
    std::string snippet; // the failing statement
    std::string ercode;  // the procedure that was running (cut to 200 characters)
    std::string ermess;  // the runtime's message
    std::string statmsg; // the file name the caller set in `filename`
    int errorno = 0;
    int erline = 0;
    int usercode = 0; // the profile's user code (`puusercd`)
};

TrapOutcome menuertrap(Session& session, const FailureReport& report);
TrapOutcome errtrapa(Session& session, const FailureReport& report);
TrapOutcome errtrap(Session& session, const FailureReport& report);
TrapOutcome errtrapb(Session& session, const FailureReport& report);
TrapOutcome errtrapUNC(Session& session, int errnum);
TrapOutcome etrap(Session& session);
TrapOutcome errcatcher(Session& session, int errnum, const std::string& prname);
TrapOutcome Errorhand(Session& session, const ErrorhandReport& report);

// Installers: make the handler the session's current one. `program` is the
// label the handler reports ("MENU", "XH217", "MAINFORM", ...).
void installMenuertrap(Session& session, std::string program = "MENU");
void installErrtrapa(Session& session, std::string progna);
void installErrtrap(Session& session, std::string program);
void installErrtrapb(Session& session, std::string program);
void installErrtrapUNC(Session& session);
void installEtrap(Session& session);
// `prname` is the module file about to be run ("BS421.exe").
void installErrcatcher(Session& session, std::string prname);
void installErrorhand(Session& session, std::string erprog);
// Back to the runtime's default handler.
void removeTrap(Session& session);

} // namespace cofferly::runtime
