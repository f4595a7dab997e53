// The BS421 module's main program: opens the transactions screen BS421S01
// modeless and returns; the module's work ends when that screen closes.
#include "bs421/BS421S01.h"
#include "runtime/ErrorTrap.h"
#include "runtime/Session.h"
#include "runtime/modules/ModuleAbi.h"

#include <QCoreApplication>

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    (void)moduleFile;
    bool up = false;
    cofferly::runtime::eventEntry(
        session, "BS421",
        [&] {
            up = cofferly::runtime::openScreen(new cofferly::bs421::BS421S01(session)) != nullptr;
        },
        [&session] {
            if (session.quitApplication)
                session.quitApplication();
            else
                QCoreApplication::quit();
        });
    return up ? 0 : 1;
}
