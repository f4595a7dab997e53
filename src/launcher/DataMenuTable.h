#pragma once
// The data-driven menu bar as data: its pads left to right, each with the
// node-table identifier that makes it appear and its popup's bars (numbered
// within the popup, separators included). "Code" bars appear only for
// programs the node table lists and take their prompt from it; separators
// and fixed bars are always there, so the numbers never shift.

#include "launcher/MenuTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace cofferly::launcher {

enum class DataBarKind { Code, Separator, Fixed };

struct DataBarDef {
    int number = 0;
    DataBarKind kind = DataBarKind::Separator;
    std::string code;                     // Code: the program code ("BS496")
    std::string prompt;                   // Fixed: the prompt as written
    char accessKey = 0;                   // Fixed: the letter underlined; 0 = none
    MenuAction action = MenuAction::None; // Code: StartModule
};

struct DataPadDef {
    std::string name;             // "File", ... (objectName "pad" + name)
    std::string identifier;       // nodefile.padname; empty for Edit (always shown)
    std::string popup;            // "PopFile", ...; "Edit" for the Edit popup
    std::vector<DataBarDef> bars; // empty for Edit (the static bar's Edit popup)
};

// The nine pads in order.
const std::vector<DataPadDef>& dataMenuTable();
// The pad whose popup is `popup` ("PopSecur"); null when there is none.
const DataPadDef* dataMenuPopup(std::string_view popup);
// Bar `number` of `popup`; null when the popup has no such bar.
const DataBarDef* dataMenuBar(std::string_view popup, int number);

// The Menu Version box of this bar (it differs from the static bar's).
inline constexpr const char* kOtherMenuVersionText = "Menu version installed= 4.16 12th Jan 11";
inline constexpr const char* kOtherMenuVersionTitle = "Cofferly Pro Menu Version";

} // namespace cofferly::launcher
