#pragma once
// The static menu bar as data: pads left to right, each with its popup's
// bars (numbered within the popup, separators included) or an action of its
// own. The bar widget is built from this table and tests walk it.

#include <string>
#include <vector>

namespace cofferly::launcher {

enum class MenuAction {
    None, // separators
    StartModule,
    Reports,
    Exit,
    MenuVersion,
    Undo,
    Cut,
    Copy,
    Paste,
    SelectAll,
    Find,
    Replace,
    Calculator,
    Calendar,
};

struct BarDef {
    int number = 0;
    std::string prompt; // shown exactly as written; empty for a separator
    char accessKey = 0; // the letter underlined; 0 = none
    MenuAction action = MenuAction::None;
    std::string program;  // StartModule: the program code ("BS496")
    std::string message;  // status-bar message (Edit popup)
    std::string shortcut; // key of the bar itself ("Ctrl+Z"); empty = none

    bool separator() const { return prompt.empty(); }
};

struct PadDef {
    std::string name; // "File", ... (objectNames: "pad"+name, "pop"+name)
    std::string prompt;
    char accessKey = 0;
    std::string shortcut;                 // the key that opens the pad ("Alt+S")
    std::string shortcutText;             // the text the bar shows for it ("ALT+S"; empty = none)
    MenuAction action = MenuAction::None; // pads without a popup
    std::vector<BarDef> bars;
};

// The eight pads in order.
const std::vector<PadDef>& staticMenuTable();

// The prompt with the access key marked for the toolkit ("&File",
// "Re&ports"): the first occurrence of the letter as written, else of the
// letter in the other case. Ampersands of the prompt are doubled.
std::string markedPrompt(const std::string& prompt, char accessKey);

// The text of the message box of the Menu Version bar.
inline constexpr const char* kMenuVersionText = "Menu version installed= 4.10 23rd March 16";
inline constexpr const char* kMenuVersionTitle = "Cofferly 4 - Menu Version";

} // namespace cofferly::launcher
