#pragma once
// Help balloons and message texts from the `messages` table (start-up
// folder, tag callcode). A screen shows at most one balloon; its member name
// is Form::objBalloon() ("CYimg" while one is up, empty otherwise).

#include <QObject>

#include <string>
#include <string_view>

class QWidget;

namespace cofferly {
class Session;
}

namespace cofferly::runtime {

class Form;

inline constexpr const char* kBalloonNotFound = "Help message not found";
inline constexpr const char* kMessageNotFound = "?????";

// Shows the balloon with text `helpid` beside `locontrol` of `parmform` when
// `locheckballoons` is true; `crotflip` is the placement code. Does nothing
// while a balloon is up.
void showHelpballoon(Form& parmform, QWidget* locontrol, std::string_view helpid,
                     bool locheckballoons, std::string_view crotflip);
// Removes the screen's balloon.
void burstBalloon(Form& parmform);
// The older per-screen switch: clears chkBalloons and ticks it when the
// `balloons` row of `formname` says showthem.
void getBalloonStatus(Form& oform, std::string_view formname);

// The text of message `gcallcode` in the user's language; "?????" when absent.
std::string GetMesage(Session& session, std::string_view gcallcode);
// A box (style 32) with title `hmsg` and text `dmsg`, each replaced by the
// other-language text of `hcallcode` / `dcallcode` when the user prefers it
// and it is not empty. `timdelay` > 0 closes the box after that many ms.
int showmesage(Session& session, std::string_view hmsg, std::string_view dmsg,
               std::string_view hcallcode, std::string_view dcallcode, int timdelay);

// Wires a control as every balloon-bearing control is wired: entering shows
// the balloon (switch: the screen's "Show Help Balloons" box), leaving or
// pressing a mouse button removes it. The wiring goes with the control.
void wireBalloon(Form& form, QWidget* control, std::string helpid, std::string placement);

} // namespace cofferly::runtime
