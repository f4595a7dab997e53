#pragma once
// The texts of the bank account form BS403S02 that are more than one line,
// lines joined with line breaks, and the texts of the checks this system adds
// (numbers and dates typed into the form, records that another session holds
// or has changed).

#include <string>

namespace cofferly::home {

inline constexpr const char* kAccountFormCaption = "Working with Bank Accounts - BS403S02";
inline constexpr const char* kAddingMsg = "Adding a NEW Bank Profile";
inline constexpr const char* kChangingMsg = "Changing an EXISTING Bank Profile";
inline constexpr const char* kNoChangeRight =
    "You do not have permissions to make changes to this record";
inline constexpr const char* kNoDeleteRight = "You do not have permissions to delete this record";
inline constexpr const char* kLastStatementNotFound =
    "Warning...Last statement not found in BANKSTAT file";

std::string lastActiveInactiveText(); // "This is the last ACTIVE bank." ... INACTIVE
std::string lastActiveDeleteText();   // ... "It cannot be deleted" and the options
std::string deleteQuestionText(bool hasTransactions, long long standingOrders);
std::string deletedText();
std::string permissionsWhenAddingText();
std::string permissionsNeedPasswordsText();
std::string cannotDisableProtectionText(const std::string& exampleAccount);
std::string protectionEnabledText();
std::string protectionDisabledText();

// --- checks of this system
// A field that takes a number holds something else; `label` is the field's
// label ("Opening Balance"), `limit` what it takes ("a whole number of up to 6 digits").
std::string notANumberText(const std::string& label, const std::string& limit);
std::string tableInUseText();
std::string changedElsewhereText();
std::string deletedElsewhereText();
// The statements of the account were reconciled or added to by another
// session after the form opened: its statement fields are no longer saved.
std::string statementsChangedElsewhereText();

} // namespace cofferly::home
