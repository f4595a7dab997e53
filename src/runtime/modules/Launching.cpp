#include "runtime/modules/Launching.h"

#include "runtime/PassGate.h"
#include "runtime/Session.h"
#include "runtime/modules/FormRegistry.h"
#include "runtime/modules/MenuHost.h"
#include "runtime/modules/ModuleHost.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Table.h"

namespace cofferly::runtime {

namespace {

void endApplication(Session& session) {
    session.menus().quit();
}

} // namespace

bool doProgramfromMenu(Session& session, const std::string& parmprogname) {
    // Closing the screens and every table under a running pass would pull
    // them from under it: the launch comes once the pass is over.
    if (putOffDuringPass(session, [&session, parmprogname] {
            eventEntry(session, "doProgramfromMenu",
                       [&] { doProgramfromMenu(session, parmprogname); });
        }))
        return false;
    // Steps 1-3: discard question, closing, registry reset.
    FormRegistry& registry = session.forms();
    if (!registry.closeForLaunch())
        return false;

    session.tables.closeAll();
    session.vars.set("pugohome", Value(false));
    installErrcatcher(session, parmprogname);

    ModuleHost& host = session.modules();
    // The handler the module's first screen installs stays current: nothing
    // is restored after the run.
    return guard(session, "DO (progspath + parmprogname)", "doProgramfromMenu",
                 [&] { host.run(parmprogname); });
}

bool recordMenuSize(tablestore::Table& pos, const Decimal& usercd, const QRect& g) {
    // Find or append under the table lock: two launchers of one profile
    // closing together must not both append a row.
    if (!pos.lockTableWait(kMenuSizeLockWaitMs))
        return false;
    struct Unlock {
        tablestore::Table& t;
        ~Unlock() { t.unlockAll(); }
    } unlock{pos};
    pos.setOrder("UCDxFNM");
    const bool found =
        pos.seek(tablestore::FieldValue(tablestore::str(usercd) + std::string("MENUSIZE")));
    const auto num = [](int v) { return tablestore::FieldValue(Decimal::fromInt(v)); };
    if (found) {
        pos.replace("t", num(g.top()));
        pos.replace("l", num(g.left()));
        pos.replace("w", num(g.width()));
        pos.replace("h", num(g.height()));
    } else {
        pos.appendFrom({{"usercd", tablestore::FieldValue(usercd)},
                        {"formname", tablestore::FieldValue(std::string("MENUSIZE"))},
                        {"t", num(g.top())},
                        {"l", num(g.left())},
                        {"w", num(g.width())},
                        {"h", num(g.height())}});
    }
    pos.flush();
    return true;
}

bool MYshutdown(Session& session) {
    if (!session.vars.logicalOr("pudoshutcode"))
        return false;
    // Ending the program under a running pass: once it is over.
    if (putOffDuringPass(session, [&session] {
            eventEntry(session, "MYshutdown", [&] { MYshutdown(session); });
        }))
        return false;

    // The start-up may have ended before the settings tables were found (the
    // failure screen): with no formposn to record into, the program ends
    // without a word. The open runs under a silent trap for that reason alone;
    // failures while recording still reach the screen's own trap.
    const TrapSlot screenTrap = session.trap;
    installEtrap(session);
    const bool opened = guard(session, "USE formposn SHARED", "MYshutdown",
                              [&] { session.tables.open("formposn"); });
    session.trap = screenTrap;
    if (!opened) {
        endApplication(session);
        return true;
    }
    tablestore::Table& pos = session.tables.table("formposn");
    const Decimal usercd = session.vars.numberOr("puusercd", Decimal::fromInt(1));
    // Without the lock in time the geometry is not saved this once.
    (void)recordMenuSize(pos, usercd, session.menus().mainGeometry());
    session.tables.close("formposn");
    endApplication(session);
    return true;
}

} // namespace cofferly::runtime
