#pragma once
// Work that closes screens, closes the session's tables, starts a module or
// ends the program must not run under a long pass: the pass belongs to a
// screen and reads the session's open tables. While a pass runs, the event
// loop it keeps alive still delivers timers, window-system requests (a
// close, an activation) and calls made from them; such work is put off
// until the pass is over and its caller has returned to the event loop
// (Progress::afterPasses), and then runs as asked, unless the program has
// been told to end meanwhile: the event loop would have stopped before it.

#include "platform/Progress.h"
#include "runtime/Session.h"
#include "runtime/modules/MenuHost.h"

#include <functional>
#include <utility>

namespace cofferly::runtime {

// True when a pass is under way: `again` is then put off until none runs,
// and the caller does nothing now. False when none is: the caller goes on.
// `again` outlives the caller's frame: it captures by value (a QPointer for
// a screen).
inline bool putOffDuringPass(Session& session, std::function<void()> again) {
    platform::Progress& progress = session.progress();
    if (!progress.busy())
        return false;
    progress.afterPasses([&session, again = std::move(again)] {
        // Behind a shutdown put off in the same pass: once the end has been
        // asked for, nothing more runs (the ending runs once, no module
        // starts after it).
        if (!session.menus().quitRequested())
            again();
    });
    return true;
}

} // namespace cofferly::runtime
