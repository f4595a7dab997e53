// The XH217 module's main program: opens the home screen XH217S01 modeless
// and returns; the module's work ends when that screen closes.
#include "home/xh217/XH217S01.h"
#include "runtime/ErrorTrap.h"
#include "runtime/Session.h"
#include "runtime/modules/ModuleAbi.h"

#include <QCoreApplication>

COFFERLY_MODULE_ENTRY(session, moduleFile) {
    (void)moduleFile;
    bool up = false;
    // A failure while the screen starts goes to the trap its Load installed;
    // nothing unwinds through the entry point.
    cofferly::runtime::eventEntry(
        session, "XH217",
        [&] {
            up = cofferly::runtime::openScreen(new cofferly::home::XH217S01(session)) != nullptr;
        },
        [&session] {
            if (session.quitApplication)
                session.quitApplication();
            else
                QCoreApplication::quit();
        });
    return up ? 0 : 1;
}
