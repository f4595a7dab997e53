#pragma once
// The classic selection screen's program-name switch: every command button's
// caption as designed and its short caption (the program's name without
// " - " and its code), recorded once, and applied to the buttons as full or
// short captions.

#include <string>
#include <string_view>
#include <vector>

class QPushButton;
class QWidget;

namespace cofferly {
class Session;
}

namespace cofferly::launcher {

// The caption up to and including the blank in front of its first " - ",
// trimmed ("Manage Transactions - BS421" -> "Manage Transactions"); the whole
// caption, trimmed, when it has no " - ".
std::string shortCaption(std::string_view caption);

// One row of the button list `bunames`.
struct ButtonName {
    std::string name;     // the button's objectName
    std::string caption;  // its caption when recorded
    std::string shortcap; // shortCaption(caption)
};

// `vizprognames`: "I" records every command button of `screen` (direct
// children) in `list` and, when `puprgnams` is false, stops there; "I", "Y"
// and "N" then build the work list `wfbunames` from the list and give every
// button whose name has at most 20 characters and is in the work list its
// full caption (`puprgnams` true) or its short caption (false).
void vizprognames(Session& session, QWidget& screen, std::vector<ButtonName>& list,
                  std::string_view mode);

} // namespace cofferly::launcher
