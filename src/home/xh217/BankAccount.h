#pragma once
// BankAccount: what the bank account form BS403S02 reads and writes, without
// widgets. The form copies its fields into an AccountEntry and calls
// AccountWriter; every refusal is a box through the session's Dialogs and
// leaves the tables as they were. The tables are the home screen's open set
// (banks, bankstat, trans, expelts, storders, currency, wsecfile, wsecuser,
// mybkgrps) and its month table wfMonths.
//
// Writes to the shared tables follow WRITE-ORDER.md: every record a change
// touches is locked before the first write, the record that makes the change
// visible (the banks record) is written last, and each step can be repeated.

#include "runtime/Session.h"
#include "runtime/access/RecordLocks.h"
#include "tablestore/Table.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace cofferly::home {

// The account types: text shown and code stored in `acctype`.
struct AccountType {
    const char* shown;
    const char* code;
};
inline constexpr AccountType kAccountTypes[5] = {{"Current Account", "CURR"},
                                                 {"Credit Card Account", "CREDIT"},
                                                 {"Cash Account", "CASH"},
                                                 {"Savings Account", "SAVINGS"},
                                                 {"Other", "OTHER"}};
inline constexpr int kOtherTypeRow = 5;
// The row (1-based) whose code is the trimmed `acctype`; "Other" otherwise.
int accountTypeRow(std::string_view acctype);

// One row of the currency list `MCDS`.
struct CurrencyRow {
    std::string text;
    std::string code; // `moneycode`; the placeholder `initchar` for "None defined"
};
// One row per `currency` record in its current order ("GBP Pound sterling");
// "None defined" alone when the table is empty.
std::vector<CurrencyRow> currencyRows(Session& session);
// The first row (1-based) whose code is exactly `code`; 0 when none.
int currencyRowOf(const std::vector<CurrencyRow>& rows, std::string_view code);
// The currency of the first `banks` record (current order) marked main; "" when none.
std::string mainAccountCurrency(Session& session);

// What the form's fields hold.
struct AccountEntry {
    std::string bank_desc, accountno, sortcode, address1, address2, address3, postcode, phone;
    Decimal laststatno, openingbal, ovrdrftlmt, payday, statdays, days2clear;
    bool active = true;
    bool usestatref = false;
    Date keepsafedt;
    int accTypeRow = kOtherTypeRow; // 1..5, 0 = none chosen
    std::string moneycode;          // the chosen row's code, "" = none chosen
};

// What the form found when it opened in changing mode.
struct AccountFormState {
    bool adding = true;
    bool canWrite = true;
    std::uint32_t oBKrecno = 0;
    std::uint32_t oBSrecno = 0;    // the last statement, 0 when not found
    bool statementEditable = true; // statement number, opening balance and "+/-"
    std::optional<bool> complete;  // the last statement's `complete`, empty when not found
    std::vector<tablestore::FieldValue> original; // the banks record as read on opening
};

// Changing mode: copies the current `banks` record into `entry` (sets
// `bankno`), finds the last statement and shows the not-found notice.
void readAccount(Session& session, AccountEntry& entry, AccountFormState& state);

struct Outcome {
    bool done = false;
    std::string focus; // the control a refusal puts the focus on, "" for none
};

class AccountWriter {
public:
    explicit AccountWriter(Session& session) : m_session(session) {}

    // Fault seam: called before each record write with its number in this
    // change (1, 2, ...); a test throws from it to interrupt the change.
    std::function<void(int)> beforeWrite;
    int lockWaitMs = runtime::kLockWaitMs;

    // "Add": may change entry.laststatno (raised to 1). Sets `pubRecno` and `bankno`.
    Outcome add(AccountEntry& entry);
    Outcome save(const AccountEntry& entry, const AccountFormState& state);
    Outcome remove(const AccountFormState& state);

private:
    void willWrite();
    Session& m_session;
    int m_writes = 0;
};

// "I need to use Protection dates" changed by the user to `ticked`.
enum class ProtectionSwitch {
    Refused,  // the box goes back to its former state
    Enabled,  // the date controls show
    Disabled, // the form closes at once
};
ProtectionSwitch switchProtectedDates(Session& session, bool ticked);

} // namespace cofferly::home
