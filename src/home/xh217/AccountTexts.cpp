/*
 * Builds the wording of message boxes as plain strings; nothing here shows a box or touches a
 * table. Most texts are fixed and pass through one private helper that puts line breaks between
 * their lines. The delete question also depends on whether the account has transactions and how
 * many standing orders are linked to it, and two other texts work in a string given by the caller.
 * The functions share no state, so they can be called in any order.
 */
#include "home/xh217/AccountTexts.h"

#include <initializer_list>

namespace cofferly::home {

namespace {

// The break goes between lines and never after the last one. An empty string in the list therefore
// shows as a blank line: {"A", "", "B"} gives A, two breaks, B. An empty list gives an empty
// string.
std::string joinLines(std::initializer_list<std::string> lines) {
    std::string out;
    // A flag is used rather than a test for empty output, because a first line that is itself
    // empty must still be followed by its break.
    bool first = true;
    for (const std::string& l : lines) {
        if (!first)
            out += '\n';
        out += l;
        first = false;
    }
    return out;
}

} // namespace

std::string lastActiveInactiveText() {
    return joinLines({"This is the last ACTIVE bank.", "", "You cannot make it INACTIVE"});
}

std::string lastActiveDeleteText() {
    return joinLines({"This is the last ACTIVE bank.", "It cannot be deleted", "",
                      "Your options:", "1.  Add another Bank. You can then delete this Bank",
                      "2.  Rename this bank"});
}

// Picks one of two openings by hasTransactions, then adds the standing orders sentence to either
// one when the count is not zero. With false and 3 the text is the short question, a blank line,
// then "3 Standing Orders are linked...".
std::string deleteQuestionText(bool hasTransactions, long long standingOrders) {
    const std::string count = std::to_string(standingOrders);
    if (hasTransactions) {
        std::string text = joinLines(
            {"Are you sure you wish to delete this record?", "",
             "The Bank Profile you have selected to delete has active Transactions and Statements.",
             "If you continue the Transactions and Statements for this Account will be deleted "
             "from the system."});
        // One break is enough here, as the sentence carries on the list of what will go. The
        // wording differs from the short form by "also", because transactions have already been
        // named.
        if (standingOrders != 0)
            text += "\n" + count +
                    " Standing Orders are linked to this Bank Profile and will also be deleted";
        return text;
    }
    std::string text = "Do you wish to delete this record?";
    // Two breaks leave a blank line between the short question and this sentence.
    if (standingOrders != 0)
        text +=
            "\n\n" + count + " Standing Orders are linked to this Bank Profile and will be deleted";
    return text;
}

std::string deletedText() {
    return joinLines({"Bank Profile has been deleted", "Relevant statements have been deleted",
                      "Relevant transactions have been deleted"});
}

std::string permissionsWhenAddingText() {
    return joinLines({"Permissions cannot be set when ADDING a new account", "",
                      "Add this account, then EDIT and try again"});
}

std::string permissionsNeedPasswordsText() {
    return joinLines({"This option is only available when Password Protection is ON", "",
                      "If you wish to set special Permissions to this account, then activate "
                      "Password Protection"});
}

// The caller supplies the example account; it is placed after "Example: " as given, so an empty
// string leaves that line without a name.
std::string cannotDisableProtectionText(const std::string& exampleAccount) {
    return joinLines({"Cannot disable the Protected date feature", "",
                      "At least one account has an active Protected Date",
                      "Example: " + exampleAccount, "",
                      "Edit each account which has a Protected Date",
                      "Use the Clear button to empty the Protected Date"});
}

std::string protectionEnabledText() {
    return joinLines({"Protected date feature has been enabled", "", "Tip:",
                      "You can use the Preferences program to Enable/Disable the Protected Date "
                      "feature"});
}

std::string protectionDisabledText() {
    return joinLines({"Protected date feature has been disabled", "",
                      "This screen will now close so changes can be applied", "", "Tip:",
                      "You can use the Preferences program to Enable/Disable the Protected Date "
                      "feature"});
}

// Both parts come from the field's rule. "Pay Day" with "a whole number of up to 2 digits" reads
// "Pay Day must be a whole number of up to 2 digits."
std::string notANumberText(const std::string& label, const std::string& limit) {
    return joinLines({label + " must be " + limit + ".", "", "Nothing has been saved."});
}

std::string tableInUseText() {
    return joinLines({"Another user is adding or deleting an account at the moment.", "",
                      "Nothing has been saved. Please try again in a moment."});
}

std::string changedElsewhereText() {
    return joinLines({"Another user has changed this account since you opened it.", "",
                      "Do you wish to save your changes over theirs?"});
}

std::string deletedElsewhereText() {
    return joinLines({"Another user has deleted this account since you opened it.", "",
                      "Nothing has been saved."});
}

std::string statementsChangedElsewhereText() {
    return joinLines(
        {"Another user has changed the statements of this account since you opened it.",
         "The Last Statement and the Opening Balance can no longer be changed here.", "",
         "Nothing has been saved."});
}

} // namespace cofferly::home
