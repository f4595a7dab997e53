#pragma once
// The bank account form BS403S02 opened from the home screen on the home
// screen's small data folder (HomeScreen.h), with month names in `messages`,
// a `userpref` row for the profile, and helpers that type into its fields.

#include "HomeScreen.h"

#include "home/xh217/BS403S02.h"

#include <QPointer>

#include <functional>
#include <string>

class QLineEdit;

namespace cofferly::testing {

class AccountFormTest : public HomeScreenTest {
public:
    AccountFormTest();
    ~AccountFormTest() override;

    // Opens the home screen and clicks "Add an Account".
    home::BS403S02& addForm();
    // Opens the home screen (when it is not up), shows inactive accounts,
    // selects `bankno`'s line and clicks "Edit Account".
    home::BS403S02& editForm(int bankno);
    // The account form now open, null when none.
    home::BS403S02* accountForm() const;

    QLineEdit& field(const char* name) const;
    void type(const char* name, const std::string& text) const;
    // Chooses the currency row whose text begins with `code`.
    void currency(const std::string& code) const;

    // Opens the data folder's tables, runs `change` and closes them again:
    // for data that must be in place before the home screen opens.
    void prepare(const std::function<void()>& change);

    tablestore::Table& tab(const char* alias) { return t.session.tables.table(alias); }
    // Live records of `alias` whose `bankno` is `bankno`.
    int countOf(const char* alias, int bankno);
    void user(int usercd, const std::string& name);
    void order(int bankno, int tfrbankno, const std::string& so, const std::string& fo);
};

} // namespace cofferly::testing
