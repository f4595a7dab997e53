/*
 * Supplies the handlers that answer a failure, and the installers that place one of them in the
 * session's single trap slot. A handler receives the failure's details, tells the user or sets
 * variables, and returns an outcome: carry on, go back to the top, or quit. The handlers that give
 * up also close the tables, write an error record and release the forms, in an order that differs
 * between them. Installing a handler replaces the one before it, which is not remembered.
 */
#include "runtime/traps/ErrorTraps.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/traps/ErrorRecords.h"
#include "runtime/traps/TrapTexts.h"

namespace cofferly::runtime {
namespace {

constexpr const char* kWarning = "Warning";
// Matches the 100 characters that the error file allows for message and statement; the boxes use
// the same cut.
constexpr std::size_t kCut = 100;

void warn(Session& s, const std::string& text) {
    s.dialogs().messageBox(text, platform::style::kExclamation, kWarning);
}

// A text setting: its value when it holds non-blank text, else the default
// (which it then holds from here on).
std::string setting(Session& s, const char* name, const char* fallback) {
    // Only spaces count as blank here, and a value that passes is returned untrimmed. A setting of
    // three spaces is replaced by the default.
    std::string v = s.vars.textOr(name);
    if (v.find_first_not_of(' ') != std::string::npos)
        return v;
    s.vars.set(name, Value(std::string(fallback)));
    return fallback;
}

std::string folderConfigProgram(Session& s) {
    return setting(s, "foldercfgprog", kDefaultFolderConfigProgram);
}

// The release hook is optional, so it is tested before the call; without one the handlers simply
// go on.
void releaseForms(Session& s) {
    if (s.releaseForms)
        s.releaseForms();
}

// The time is taken when the record is written, not from the report. The result of the append is
// ignored on purpose of the flow: a failed write has already been printed to the error output, and
// the trap must still finish.
void writeErrorFile(Session& s, const FailureReport& r) {
    ErrorFileRecord rec;
    rec.program = r.program;
    rec.errnum = r.number;
    rec.ermesage = firstChars(r.message, kCut);
    rec.linenumb = r.line;
    rec.progcode = firstChars(r.source, kCut);
    rec.progproc = r.procedure;
    rec.when = s.clock().now();
    appendErrorFile(s, rec);
}

// The one box of menuertrap and the first of errtrap.
std::string reportText(const std::string& heading, const FailureReport& r) {
    return heading + "\n\n" + firstChars(r.source, kCut) + "\n\n" + firstChars(r.message, kCut) +
           "\n\n" + trapDetail(r.number);
}

// Depends on the number alone and changes nothing, so it can be called after the tables are
// closed. Numbers without a case get the general system error text.
std::string errtrapaText(int code) {
    switch (code) {
    case err::kIoFailure:
        return "Device is not ready";
    case err::kWriteError:
        return "Error writing record \n\nPossible reasons:\n\n"
               "1. Make sure the files in the Cofferly folder are NOT Read Only\n\n"
               "2. To update files on a CD drive you must use a Rewritable drive";
    case err::kFilesInUse:
        return "Operation cancelled - Files are in use\n\nPossible reasons:\n"
               "Another Cofferly session is running and is using the files";
    case err::kNotAnObject:
        return "Member <name> does not evaluate to an object";
    case err::kReadOnly:
        return "Critical Error:\n\nYou cannot change the files on this media e.g. CD";
    // This box names BS426 as part of its fixed text; only errtrap's
    // missing-file box takes the folder-configuration program from the
    // setting.
    case err::kFileNotFound:
    case err::kFileMissing202:
        return "A required Cofferly File is missing\n\n"
               "Cofferly will now close for protection\n"
               "Start Cofferly again and see Error File for details\n\n"
               "Possible reasons:\n"
               "Did you use BS426 to switch to another data source?\n"
               "If yes, have you attached the Data source (e.g. Flash Disk)\n\n"
               "OTHERWISE. To fix the problem:\n"
               "Start the program Open another Database - BS426 - its on the Setup tab on the "
               "menu\n"
               "Use that program to select a Cofferly data folder";
    default:
        return "     SYSTEM ERROR\n\nCofferly will now close for data protection\n\n"
               "Start Cofferly again\n"
               "On the menu File tab, click Error File - BS499\n"
               "Details of the Error will be shown";
    }
}

// Needs the session because the missing-file text names a program from the settings, and reading
// it may store the default there. Fewer numbers have a case than in `errtrapaText`: files in use,
// for example, falls through to the general text.
std::string errtrapSecondText(Session& s, int code) {
    switch (code) {
    case err::kIoFailure:
        return "Device is not ready\n\nCheck if CD has been inserted in the correct drive";
    case err::kWriteError:
        return "Error writing record \n\n"
               "To update files on a CD drive you must use a Rewritable drive";
    case err::kReadOnly:
        return "Critical Error:\n\nYou cannot change the files on this media e.g. CD";
    case err::kFileNotFound:
        return "File does not exist on this Drive or in this Directory\n\n"
               "If attempting to read from CD check if correct CD has been inserted\n"
               "Otherwise, check your directory configuration using Program " +
               folderConfigProgram(s);
    default:
        return "SYSTEM ERROR. See Error File for details";
    }
}

// All three parts of the slot are replaced together, so the name and program always describe the
// handler that is in place.
void install(Session& s, std::string name, std::string program, TrapHandler h) {
    s.trap.name = std::move(name);
    s.trap.program = std::move(program);
    s.trap.handler = std::move(h);
}

} // namespace

// Leaves tables and forms alone and writes no record, since the program resumes. The two variables
// are the only trace that later code can test.
TrapOutcome menuertrap(Session& s, const FailureReport& r) {
    warn(s, reportText("Error executing MENU code. Error using " + r.fileName + " file", r));
    s.vars.set("errtrapd", Value(true));
    s.vars.set("errtrapped", Value(true));
    return TrapOutcome::Resume;
}

TrapOutcome errtrapa(Session& s, const FailureReport& r) {
    // This test must come before the clean-up: a printer that is not ready lets the program
    // resume, and for that its tables have to remain open.
    if (r.number == err::kPrinterNotReady) {
        warn(s, "Printer is not ready");
        return TrapOutcome::Resume;
    }
    // Closing everything first means no session table is open when the error file is opened under
    // its alias. The record is written before the box appears, so it does not depend on the user
    // answering.
    s.tables.closeAll();
    writeErrorFile(s, r);
    warn(s, errtrapaText(r.number));
    releaseForms(s);
    return TrapOutcome::Quit;
}

// Shows two boxes around the clean-up: the first gives statement, message and detail while the
// tables are still open, the second gives advice once the record is written. Unlike `errtrapa` it
// has no printer exception and returns to the top instead of quitting.
TrapOutcome errtrap(Session& s, const FailureReport& r) {
    warn(s, reportText("Error occurred. Error using " + r.fileName + " file", r));
    s.tables.closeAll();
    writeErrorFile(s, r);
    warn(s, errtrapSecondText(s, r.number));
    releaseForms(s);
    s.vars.set("errtrapped", Value(true));
    return TrapOutcome::BackToTop;
}

// Works without a box: the failure is handed on through `errtrapped` and `ermesag`. No handler
// here sets `errtrapped` back to false, so code that tests it after a statement must clear it
// beforehand.
TrapOutcome errtrapb(Session& s, const FailureReport& r) {
    s.vars.set("errtrapped", Value(true));
    std::string expl = explanationLine(r.number);
    // Numbers without an explanation line fall back to the text for the bare number.
    s.vars.set("ermesag", Value(expl.empty() ? errorNumberText(r.number) : expl));
    return TrapOutcome::Resume;
}

// Swallows the failure without a box, a record or a variable, so the code that resumes gets no
// sign of it from here.
TrapOutcome errtrapUNC(Session&, int) {
    return TrapOutcome::Resume;
}

TrapOutcome etrap(Session&) {
    return TrapOutcome::Resume;
}

// Only reports and resumes; tables, forms and the trap slot stay as they are. Error 1 gets the
// download advice, while other numbers are shown with the support contact, whose default is stored
// if the setting was blank.
TrapOutcome errcatcher(Session& s, int errnum, const std::string& prname) {
    if (errnum == err::kFileNotFound) {
        warn(s, "Program " + prname +
                    " not found\n\n"
                    "Click on the Cofferly on the Web option on the Help menu\n"
                    "Use the link to visit the Cofferly web site. On the web site,\n"
                    "navigate to Program Updates and download program: " +
                    prname);
    } else {
        warn(s, "Unexpected Error starting " + prname +
                    "\n\nPlease report problem and following error number to " +
                    setting(s, "supportcontact", kDefaultSupportContact) +
                    "\nError No: " + std::to_string(errnum));
    }
    return TrapOutcome::Resume;
}

TrapOutcome Errorhand(Session& s, const ErrorhandReport& r) {
    // Files in use is an expected state, so no row is logged for it. The steps after this branch
    // still run, and the program quits in both cases.
    if (r.errorno == err::kFilesInUse) {
        s.dialogs().notice("System In Use");
    } else {
        ErrorLogRecord rec;
        rec.erprog = r.erprog;
        rec.snippet = r.snippet;
        rec.ercode = firstChars(r.ercode, 200);
        rec.ermess = r.ermess;
        rec.statmsg = r.statmsg;
        rec.errorno = r.errorno;
        rec.erline = r.erline;
        rec.usercode = r.usercode;
        rec.when = s.clock().now();
        // The log row is written while the session's other tables are still open, the reverse of
        // `errtrapa`. The helper closes only its own alias, and the rest are closed further down.
        appendErrorLog(s, s.vars.textOr("comonpath"), rec);
        s.dialogs().notice("SYSTEM ERROR");
    }
    // Every window released, every form wait ended and the handler removed:
    // nothing is left to return to, so the running program stops.
    releaseForms(s);
    s.tables.closeAll();
    removeTrap(s);
    return TrapOutcome::Quit;
}

void installMenuertrap(Session& s, std::string program) {
    install(s, "menuertrap", std::move(program), menuertrap);
}

void installErrtrapa(Session& s, std::string progna) {
    install(s, "errtrapa", std::move(progna), errtrapa);
}

void installErrtrap(Session& s, std::string program) {
    install(s, "errtrap", std::move(program), errtrap);
}

void installErrtrapb(Session& s, std::string program) {
    install(s, "errtrapb", std::move(program), errtrapb);
}

// The slot passes a whole report, but this handler wants just the number, so a small lambda adapts
// the call. The program name stays empty.
void installErrtrapUNC(Session& s) {
    install(s, "errtrapUNC", {},
            [](Session& ss, const FailureReport& r) { return errtrapUNC(ss, r.number); });
}

void installEtrap(Session& s) {
    install(s, "etrap", {}, [](Session& ss, const FailureReport&) { return etrap(ss); });
}

void installErrcatcher(Session& s, std::string prname) {
    // The name is needed twice: as the slot's program label and inside the handler. The copy is
    // made first because the capture below moves the original away.
    std::string label = prname;
    install(s, "errcatcher", std::move(label),
            [prname = std::move(prname)](Session& ss, const FailureReport& r) {
                return errcatcher(ss, r.number, prname);
            });
}

// Translates the general report into the older log's fields, whose names do not line up: `ercode`
// receives the procedure, `snippet` the statement and `statmsg` the file name. Check this mapping
// before changing either structure.
void installErrorhand(Session& s, std::string erprog) {
    install(s, "Errorhand", std::move(erprog), [](Session& ss, const FailureReport& r) {
        ErrorhandReport e;
        e.erprog = r.program;
        e.snippet = r.source;
        e.ercode = r.procedure;
        e.ermess = r.message;
        e.statmsg = r.fileName;
        e.errorno = r.number;
        e.erline = r.line;
        // Read when the failure happens, not at installation, so a user code set in between is the
        // one logged. Without a usable number the code is 1.
        e.usercode = static_cast<int>(ss.vars.numberOr("puusercd", Decimal::fromInt(1)).toInt());
        return Errorhand(ss, e);
    });
}

// Assigning a fresh slot clears name, program and handler in one step, so no label of the old trap
// is left behind.
void removeTrap(Session& s) {
    s.trap = TrapSlot{};
}

} // namespace cofferly::runtime
