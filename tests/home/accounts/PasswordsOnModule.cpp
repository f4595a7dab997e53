// A stand-in for "Open another database" (BS426), for end-to-end runs of
// the launcher only (it lands in its own folder, never beside tolvane): it
// signs the supervisor in to the open database with password protection on,
// as a database sign-in does after a good password, and starts the home
// screen XH217 again.
#include "runtime/Session.h"
#include "runtime/modules/ModuleAbi.h"
#include "runtime/modules/ModuleHost.h"

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    (void)moduleFile;
    session.vars.set("pwon", cofferly::Value(true));
    session.vars.set("dbusercd", cofferly::Value(1));
    session.vars.set("dbusername", cofferly::Value("Supervisor: Password Protection ON"));
    session.modules().run("XH217.exe");
    return 0;
}
