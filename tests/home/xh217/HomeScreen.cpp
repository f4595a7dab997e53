/*
 * Builds the data folder the home screen tests work on, opens and destroys the screen, and gives
 * the tests their views of it. The constructor creates the tables, fills them and closes them, so
 * that the screen opens them itself. After open() the tests compare listed(), the lines on the
 * screen, with modelLines(), the lines a second model computes from the same tables and filters.
 * The screen and the helpers share the session's tables, so a helper that seeks in banks also
 * moves the record the screen sees there.
 */
#include "HomeScreen.h"

#include "ModuleFiles.h"

#include "foundation/TableDictionary.h"
#include "runtime/forms/Form.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QListWidget>

namespace cofferly::testing {

HomeScreenTest::HomeScreenTest() {
    ensureQApplication();
    t.clock.set(kToday);
    t.session.vars.set("punagger", Value(false)); // no first-resize note
    data = std::make_unique<OverviewData>(t);
    auto* settings = &t.session.tables.settings;
    // The table is needed as an empty file; reset() drops the returned handle at once.
    for (const char* name : {"expelts", "wsecfile", "storders"})
        TableDictionary::standard().createTable(t.dataFolder(), name, settings).reset();
    for (const char* name : {"parametr", "messages", "formposn", "captions", "flags"})
        TableDictionary::standard().createTable(t.startupFolder(), name, settings).reset();

    data->currency("GBP", "Pound sterling");
    data->currency("EUR", "Euro");
    BankSpec s;
    s.bankno = 1;
    s.desc = "Current";
    s.acctype = "CURR";
    s.accountno = "11111111";
    data->bank(s);
    // Works on the current record, so it has to follow the adding of account 1 directly.
    banks().replace("mainbank", true);
    data->statement(1, 1, "100.00", false);
    // Two days ahead falls within the four days shown on opening; the five days of account 4 come
    // into view after one step forward.
    data->trans(1, 1, kToday.addDays(2), 'D', "30.00");
    s.bankno = 2;
    s.desc = "Credit card";
    s.acctype = "CREDIT";
    s.accountno = "22222222";
    data->bank(s);
    data->statement(2, 1, "-50.00", false);
    s.bankno = 3;
    s.desc = "Old savings";
    s.acctype = "SAVINGS";
    s.active = false;
    data->bank(s);
    data->statement(3, 1, "5.00", false);
    s.bankno = 4;
    s.desc = "Euro cash";
    s.acctype = "CASH";
    s.moneycode = "EUR";
    // The same BankSpec serves each account, so the false set for account 3 has to be taken back.
    s.active = true;
    data->bank(s);
    data->statement(4, 1, "20.00", false);
    data->trans(4, 1, kToday.addDays(5), 'C', "7.50");
    data->group(1, "Household");
    data->member(1, 1);
    t.session.tables.closeAll();

    installModule(t.programsFolder(), "BS421.exe");
}

HomeScreenTest::~HomeScreenTest() {
    // The pointer is null when a test has already let the screen be deleted, and then nothing is
    // left to destroy.
    if (form)
        delete form->frame();
    QApplication::processEvents();
}

home::XH217S01& HomeScreenTest::open(std::uint32_t forecastLaterAbove) {
    form = qobject_cast<home::XH217S01*>(
        runtime::openScreen(new home::XH217S01(t.session, nullptr, forecastLaterAbove)));
    EXPECT_TRUE(form) << "the home screen did not open";
    if (!form)
        std::abort();
    return *form;
}

QListWidget& HomeScreenTest::list() const {
    return *form->findChild<QListWidget*>(QStringLiteral("BKSx"));
}

std::vector<std::string> HomeScreenTest::listed() const {
    std::vector<std::string> out;
    for (int i = 0; i < list().count(); ++i)
        out.push_back(list().item(i)->text().toStdString());
    return out;
}

std::vector<std::string> HomeScreenTest::modelLines(const home::AccountOverview& like) {
    // A second model on the same open tables, driven to the same state; it
    // rebuilds the shared work tables with the same content.
    home::AccountOverview ref(t.session);
    ref.hideInactive = like.hideInactive;
    ref.start();
    ref.dt = like.dt;
    ref.calcForecast();
    ref.currencyRow = like.currencyRow;
    ref.groupRow = like.groupRow;
    ref.horizonRow = like.horizonRow;
    // The mode has no row to copy, so the labels are clicked in turn until the mode matches.
    if (like.AccTypeMode != "ALL")
        for (int n = 1; n <= 9; ++n)
            if (ref.clickAccTypeLabel(n) && ref.AccTypeMode == like.AccTypeMode)
                break;
    ref.chooseView(like.showmode);
    std::vector<std::string> out;
    for (const auto& l : ref.BKS)
        out.push_back(l.text);
    return out;
}

int HomeScreenTest::rowOf(int bankno) const {
    const auto& bks = form->overview().BKS;
    // Rows count from 1 and the vector from 0, hence the row - 1.
    for (int row = 1; row <= static_cast<int>(bks.size()); ++row)
        if (form->overview().isAccountLine(row) && bks[row - 1].bankno == Decimal::fromInt(bankno))
            return row;
    return 0;
}

tablestore::Table& HomeScreenTest::banks() {
    return t.session.tables.table("banks");
}

std::uint32_t HomeScreenTest::recordOf(int bankno) {
    tablestore::Table& b = banks();
    // The seek goes by the current order, so the order is set first. Callers rely on banks staying
    // on the record found.
    b.setOrder("bankno");
    EXPECT_TRUE(b.seek(tablestore::FieldValue(Decimal::fromInt(bankno))));
    return b.recNo();
}

} // namespace cofferly::testing
