#pragma once
// The data-driven menu bar: the application menu with its pad and bar texts
// from the node table `nodefile`, in the profile's language (`pa_altlang`),
// so that it can be shown in the other language. A selection screen puts it
// up with DoOtherMenu() when it switches to the other language and brings
// the static bar back with MenuHost::restoreDefaultBar() when it switches
// back to English.
//
// objectNames: pads "pad<Name>" ("padSecurity"), popups by their popup name
// ("PopSecur", "Edit"), bars "<popup>_<n>" (separators included). Every bar
// of the popups but Edit's runs choice() with its popup name and number,
// except the Calculator and Calendar/Diary bars, which run their accessory.

#include "launcher/MenuCommands.h"

#include <QMenuBar>

#include <string>
#include <string_view>

class QMenu;

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

class DataMenuBar : public QMenuBar {
    Q_OBJECT
public:
    struct Accessories {
        StartProgram startProgram; // Calculator, Calendar/Diary
        AskText askText;           // Find..., Replace...
    };

    // Reads `nodefile` and builds the bar (failures go to the caller's guard).
    explicit DataMenuBar(Session& session, QWidget* parent = nullptr);

    void setAccessories(Accessories a);

    QAction* pad(std::string_view name) const;
    QMenu* popup(std::string_view popupName) const;
    QAction* bar(std::string_view popupName, int number) const;

private:
    void build();

    Session& m_session;
    Accessories m_accessories;
};

// Puts up the data-driven bar in place of the bar that is up, and returns it.
// The bar that was up becomes the default bar (the one a restore brings
// back) unless it is a data-driven bar itself: then the default stays, so
// that switching back to English always finds the static bar. From the first
// call on, Escape acts as Enter for the rest of the run.
DataMenuBar* DoOtherMenu(Session& session);

// The action of popup `popup`'s bar `bar`: starts its module through
// doProgramfromMenu, ends the program for PopFile's Exit (without the
// shutdown procedure) or shows PopHelp's Menu Version box; anything else
// does nothing.
void choice(Session& session, std::string_view popup, int bar);

} // namespace cofferly::launcher
