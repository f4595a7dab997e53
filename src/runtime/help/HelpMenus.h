#pragma once
// How a screen offers help: the user-guide label's click and shortcut menu,
// and a control's "Text Help" / "User Guide" shortcut menu. The menus are
// shown through the program-selection screen's service (showShortcutMenu).

#include <QPoint>

#include <string>
#include <string_view>

class QWidget;

namespace cofferly::runtime {

class ClickLabel;
class Form;

// Bars of the user-guide label's menu and of a control's menu.
inline constexpr int kBarOnline = 1;
inline constexpr int kBarLocal = 3;
inline constexpr int kBarOptions = 5;
inline constexpr int kBarTextHelp = 1;
inline constexpr int kBarUserGuide = 3;

// "User Guide-Online", a separator, "User Guide-Local", a separator, "User
// Guide Options" (access key U for all three). Options covers the screen with
// its shade, notes "UGOPTS" in offdoing and opens BS100S04. Returns the bar.
int guideLabelMenu(Form& form, std::string_view ugcode, const QPoint& globalPos);
// "Text Help", a separator, "User Guide". Text Help sets `callcode`, covers
// the screen, notes "HELP" and opens BS000S01; User Guide opens the matching
// user-guide page in the guide of `puuserguid`. Returns the bar.
int textHelpMenu(Form& form, std::string_view helpcode, const QPoint& globalPos);

// Wires a "User Guide (for this screen)" label: click opens `ugcode` in the
// user's guide, right-click shows guideLabelMenu.
void wireGuideLabel(Form& form, ClickLabel* label, std::string ugcode);
// Wires a control's right-click to textHelpMenu for `helpcode`.
void wireTextHelp(Form& form, QWidget* control, std::string helpcode);

} // namespace cofferly::runtime
