/*
 * Builds the static menu bar as plain data and marks access keys in prompts. Small helpers each
 * fill one kind of bar, build() lists the pads with them, and staticMenuTable() keeps the one
 * vector that results. Nothing here runs an action: a bar only carries a MenuAction and, for
 * StartModule, the program code. markedPrompt() does not look at the table and works on any prompt
 * and key.
 */
#include "launcher/MenuTable.h"
#include "tablestore/text/Text.h"

namespace cofferly::launcher {

namespace {

using A = MenuAction;

// The initialisers follow the field order of BarDef, so the code lands in program while message
// and shortcut stay empty. The string fields share one type: reordering them in the struct would
// still compile and mix up the texts, here and in the helpers below.
BarDef module(int n, const char* prompt, char key, const char* code) {
    return BarDef{n, prompt, key, A::StartModule, code, {}, {}};
}
// The empty prompt is what makes separator() true. A separator uses up a number like any other
// bar: after line(3) the next bar is 4.
BarDef line(int n) {
    return BarDef{n, {}, 0, A::None, {}, {}, {}};
}
BarDef command(int n, const char* prompt, char key, MenuAction action) {
    return BarDef{n, prompt, key, action, {}, {}, {}};
}
// Fills message and shortcut, which the other helpers leave empty; program stays empty because the
// action alone says what to do.
BarDef edit(int n, const char* prompt, char key, MenuAction action, const char* message,
            const char* shortcut) {
    return BarDef{n, prompt, key, action, {}, message, shortcut};
}

// Bar numbers are written by hand and run from 1 without gaps within each popup, so inserting a
// bar means renumbering those after it.
std::vector<PadDef> build() {
    std::vector<PadDef> pads;
    pads.push_back({"File",
                    "File",
                    'F',
                    "Alt+S",
                    "ALT+S",
                    A::None,
                    {module(1, "Create a New  database- BS496", 'C', "BS496"),
                     module(2, "Open another database - BS426", 'O', "BS426"), line(3),
                     module(4, "Quick Backup - BS481", 'Q', "BS481"),
                     module(5, "Backup - BS491", 'B', "BS491"), line(6),
                     module(7, "Re-Index Files - BS495", 'I', "BS495"),
                     module(8, "PACK - BS492", 'P', "BS492"), line(9),
                     module(10, "Restore - BS493", 'R', "BS493"), line(11),
                     module(12, "Import and Upgrade - BS494", 'U', "BS494"), line(13),
                     module(14, "Special - BS912", 0, "BS912"), line(15),
                     module(16, "Error File - BS499", 'E', "BS499"), line(17),
                     command(18, "Exit", 'x', A::Exit)}});
    // Access keys are matched by case first, so the key is written as it stands in the prompt: 't'
    // marks "Cu&t" and 'l' marks the first small l, "Se&lect All".
    pads.push_back(
        {"Edit",
         "Edit",
         'E',
         "Alt+E",
         "ALT+E",
         A::None,
         {edit(1, "Undo", 'U', A::Undo, "Undoes the last command or action", "Ctrl+Z"),
          edit(2, "Cut", 't', A::Cut, "Removes the selection and places it onto the Clipboard",
               "Ctrl+X"),
          line(3),
          edit(4, "Copy", 'C', A::Copy, "Copies the selection onto the Clipboard", "Ctrl+C"),
          edit(5, "Paste", 'P', A::Paste, "Pastes the contents of the Clipboard", "Ctrl+V"),
          edit(6, "Select All", 'l', A::SelectAll,
               "Selects all text or items in the current window", "Ctrl+A"),
          line(7), edit(8, "Find...", 'F', A::Find, "Searches for specified text", "Ctrl+F"),
          edit(9, "Replace...", 'e', A::Replace, "Replaces specified text with different text",
               "Ctrl+L")}});
    // An access key need not be unique within its popup: 'M' stands on four bars here, so bars are
    // told apart by number.
    pads.push_back({"Setup",
                    "Setup",
                    'S',
                    "Alt+F",
                    "ALT+F",
                    A::None,
                    {module(1, "My Preferences - BS497", 'M', "BS497"),
                     module(2, "More Preferences - BS428", 'M', "BS428"), line(3),
                     module(4, "My Accounts - BS403", 'M', "BS403"),
                     module(5, "Account Groups - BS415", 'G', "BS415"), line(6),
                     module(7, "My Categories - BS420", 'M', "BS420"),
                     module(8, "Category Groups - BS416", 0, "BS416"), line(9),
                     module(10, "Direct Debits/Standing Orders - BS423", 'D', "BS423")}});
    // BS423 is also in the Setup popup, so a program code alone does not identify one bar of the
    // table.
    pads.push_back({"Transactions",
                    "Transactions",
                    'T',
                    "Alt+P",
                    "ALT+P",
                    A::None,
                    {module(1, "Manage Transactions - BS421", 'M', "BS421"), line(2),
                     module(3, "Direct Debits/Standing Orders - BS423", 'D', "BS423"),
                     module(4, "Process Standing Orders - BS429", 0, "BS429"), line(5),
                     module(6, "On-line Banking Transactions - BS412", 'O', "BS412"), line(7),
                     module(8, "Transaction Analyser - BS408", 'T', "BS408"), line(9),
                     module(10, "Net Worth - BS418", 'N', "BS418")}});
    // A pad without a popup: bars is empty and the pad carries its own action, where the others
    // have A::None and a filled list.
    pads.push_back({"Reports", "Reports", 'p', "Alt+P", "", A::Reports, {}});
    pads.push_back({"Tools",
                    "Tools",
                    'T',
                    "Alt+T",
                    "ALT+T",
                    A::None,
                    {command(1, "Calculator", 'C', A::Calculator), line(2),
                     command(3, "Calendar/Diary", 'D', A::Calendar), line(4),
                     module(5, "Health Check - BS425", 0, "BS425")}});
    pads.push_back({"Translate",
                    "Translate",
                    'l',
                    "Alt+L",
                    "",
                    A::None,
                    {module(1, "Program Names -BS442", 0, "BS442"), line(2),
                     module(3, "Help Topics - BS443", 0, "BS443"), line(4),
                     module(5, "Messages - BS441", 0, "BS441"), line(6),
                     module(7, "Help Balloons - BS448", 0, "BS448"), line(8),
                     module(9, "Captions - BS446", 0, "BS446"), line(10),
                     module(11, "Menu Options - BS447", 0, "BS447")}});
    pads.push_back({"Help",
                    "Help",
                    'H',
                    "Alt+H",
                    "ALT+H",
                    A::None,
                    {module(1, "Help Topics - BS402", 'H', "BS402"), line(2),
                     module(3, "Program Updates - BS453", 'P', "BS453"), line(4),
                     module(5, "More Software - BS456", 'S', "BS456"), line(6),
                     module(7, "About Cofferly - BS400", 'A', "BS400"), line(8),
                     command(9, "Menu Version", 'M', A::MenuVersion)}});
    return pads;
}

} // namespace

// The local static is built on the first call, and C++ guarantees a single construction even when
// threads race for it. Callers may keep the reference, since the vector is never rebuilt.
const std::vector<PadDef>& staticMenuTable() {
    static const std::vector<PadDef> table = build();
    return table;
}

// Doubles the ampersands first and inserts the mark afterwards; the other way round the mark
// itself would be doubled and show as a plain character.
std::string markedPrompt(const std::string& prompt, char accessKey) {
    std::string escaped;
    for (char c : prompt) {
        // Qt takes a single ampersand as the mark of the letter after it, so "A & B" has to become
        // "A && B" to be shown as written.
        if (c == '&')
            escaped += '&';
        escaped += c;
    }
    if (accessKey == 0)
        return escaped;
    // The exact case goes first so that a capital can be aimed at: 'D' in "Calendar/Diary" gives
    // "Calendar/&Diary", while a search without case would stop at the d of "Calendar".
    auto at = escaped.find(accessKey);
    if (at == std::string::npos) {
        // If the capital differs from the key, the key was a small letter and the capital is
        // tried; otherwise the small letter is. 'f' leads to 'F', and 'F' to 'f'.
        const char upperKey = text::upperAscii(accessKey);
        const char other = upperKey != accessKey ? upperKey : text::lowerAscii(accessKey);
        at = escaped.find(other);
    }
    // A key found in neither case leaves the prompt unmarked, with its ampersands still doubled.
    if (at == std::string::npos)
        return escaped;
    escaped.insert(at, 1, '&');
    return escaped;
}

} // namespace cofferly::launcher
