#pragma once
// The module's box texts. Each has a message code of the screen BS421S01;
// the start-up folder's `messages` table holds it in English and German, and
// the English built in here is what a data folder without the record shows.
// "%1", "%2", ... in a text are filled in after it is chosen.

#include <string>
#include <string_view>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::bs421 {

struct Text {
    const char* code;
    const char* english;
};

// Warnings (style 32, title "Warning").
inline constexpr Text kNoWriteRight{"BS421S0101",
                                    "You do not have permission to change the transactions of "
                                    "this account"};
inline constexpr Text kProtected{"BS421S0102",
                                 "Transactions dated on or before %1 are protected in this "
                                 "account.\n\nThey cannot be added, changed or deleted."};
inline constexpr Text kRecordHeld{"BS421S0103",
                                  "This transaction is being changed by another user.\n\nTry "
                                  "again in a moment."};
inline constexpr Text kTableBusy{"BS421S0104",
                                 "The transactions table is in use by another user.\n\nNothing "
                                 "was saved. Try again in a moment."};
inline constexpr Text kBadAmount{"BS421S0105",
                                 "Enter an amount greater than zero, with at most two decimal "
                                 "places and at most %1"};
inline constexpr Text kNoDate{"BS421S0106", "Enter the date of the transaction"};
inline constexpr Text kSplitSum{"BS421S0107",
                                "The category amounts add up to %1, not to the amount of the "
                                "transaction, %2.\n\nNothing was saved."};
inline constexpr Text kNoCategory{"BS421S0108", "Choose a category for every category line"};
inline constexpr Text kStatementClosed{"BS421S0109",
                                       "Statement %1 is reconciled: its transactions cannot be "
                                       "added, changed or deleted"};
inline constexpr Text kChooseStatement{"BS421S0110",
                                       "Choose the open statement or \"Not on a statement\""};
inline constexpr Text kGone{"BS421S0111", "This transaction has been deleted by another user"};
inline constexpr Text kNoSplits{"BS421S0112",
                                "The category lines of this data folder hold no amounts: a "
                                "transaction can have only one category line here"};
inline constexpr Text kNotBalanced{"BS421S0113",
                                   "The statement does not balance.\n\nOpening balance plus "
                                   "credits minus debits: %1\nClosing balance entered: "
                                   "%2\nDifference: %3\n\nNothing was changed."};
inline constexpr Text kBadClosing{"BS421S0114",
                                  "Enter the closing balance of the statement, exact to the cent"};
inline constexpr Text kNoStatDate{"BS421S0115", "Enter the date of the statement"};
inline constexpr Text kNotLast{"BS421S0116",
                               "Only the account's last statement can be reconciled, and only "
                               "while it is open"};
inline constexpr Text kStatementHeld{"BS421S0117",
                                     "This statement is being changed by another user.\n\nTry "
                                     "again in a moment."};
inline constexpr Text kNoAccount{"BS421S0118", "There is no account that you may see"};
inline constexpr Text kNothingChosen{"BS421S0119", "Click on a transaction and try again"};
inline constexpr Text kStatDateOrder{"BS421S0120",
                                     "The statement date must be after %1, the date of the "
                                     "statement before it"};
// Information (style 64, title "Information") and confirmations (292).
inline constexpr Text kReconciled{"BS421S0121",
                                  "Statement %1 is reconciled.\n\nStatement %2 is now open, "
                                  "with an opening balance of %3."};
inline constexpr Text kConfirmDelete{"BS421S0122",
                                     "Delete this transaction and its category lines?\n\n%1"};
inline constexpr Text kConfirmUndo{"BS421S0123",
                                   "Un-reconcile every statement of this account?\n\nAll their "
                                   "transactions move into the first statement."};
// Box titles.
inline constexpr Text kWarningTitle{"BS421S0124", "Warning"};
inline constexpr Text kInformationTitle{"BS421S0125", "Information"};
inline constexpr Text kConfirmTitle{"BS421S0126", "Confirmation required"};

// The text of `t` in the language the session prefers (the other language
// when `pa_altlang` is on and the message has that text), "%n" filled from
// `args`.
std::string say(Session& session, const Text& t, const std::vector<std::string>& args = {});
// `say` in a box with `style` and the title `title` (itself a Text).
int tell(Session& session, const Text& t, const std::vector<std::string>& args = {}, int style = 32,
         const Text& title = kWarningTitle);

} // namespace cofferly::bs421
