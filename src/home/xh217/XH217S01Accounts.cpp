// The home screen's ways into the bank account form BS403S02: "Add an
// Account", "Edit Account" (and the list menu's "Edit this item"). What the
// screen does when the form has closed is in gotFocus().
#include "home/model/AccountOverview.h"
#include "home/xh217/BS403S02.h"
#include "home/xh217/HomeRules.h"
#include "home/xh217/XH217S01.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

namespace cofferly::home {

void XH217S01::openAccountForm(bool adding, bool canWrite) {
    windowShade(true);
    setOffdoing(adding ? "ADDACC" : "EDITACC");
    runtime::openScreen(new BS403S02(session(), adding, canWrite));
}

void XH217S01::addAnAccount() {
    entry("AddaBank.Click", [this] {
        session().tables.select("banks");
        session().vars.set("pubRecno", Value(0));
        openAccountForm(true, true);
    });
}

void XH217S01::editAccount() {
    entry("cmdEdit.Click", [this] {
        Session& s = session();
        const int row = selectedRow();
        if (row < 1 || row > static_cast<int>(m_view.BKS.size())) {
            s.dialogs().messageBox("Invalid selection", platform::style::kQuestion, "Warning");
            return;
        }
        if (!m_view.isAccountLine(row)) {
            s.dialogs().messageBox("Click on a line showing an account", platform::style::kQuestion,
                                   "Warning");
            return;
        }
        m_hbksx = row;
        chosenAccount(row);
        tablestore::Table& banks = s.tables.table("banks");
        m_hldrec = banks.recNo();
        s.vars.set("bankno", Value(banks.number("bankno")));
        const WriteRight right = accountWriteRight(s);
        if (right == WriteRight::NoAccess) {
            s.dialogs().messageBox("You do not have access to this Account",
                                   platform::style::kQuestion, "Warning");
            return;
        }
        // The form edits the current record of banks.
        banks.go(m_hldrec);
        openAccountForm(false, right == WriteRight::Write);
    });
}

} // namespace cofferly::home
