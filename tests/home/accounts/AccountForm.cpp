/*
 * Prepares the start-up tables and session variables the bank account form needs, then drives that
 * form through the home screen as a user would. addForm and editForm open it and return a
 * reference; field, type and currency look the open form up afresh on each call, so they need one
 * to be open. Data that must exist before the home screen opens goes in through prepare, which
 * closes the tables again afterwards. The table helpers work on the session's shared tables and
 * may move their current record.
 */
#include "AccountForm.h"

#include "foundation/TableDictionary.h"
#include "tablestore/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

namespace cofferly::testing {

namespace {

const char* const kMonths[12] = {"January",   "February", "March",    "April",
                                 "May",       "June",     "July",     "August",
                                 "September", "October",  "November", "December"};

} // namespace

AccountFormTest::AccountFormTest() {
    auto* settings = &t.session.tables.settings;
    {
        // Opened, not created, so the base fixture must already have put this table in the
        // start-up folder. The braces release the handle before the form needs the table.
        auto messages = tablestore::openTable(t.startupFolder() + "messages.dbf",
                                              tablestore::OpenMode::Shared, settings);
        // The codes run from BS421S0134 for January to BS421S0145 for December.
        for (int m = 0; m < 12; ++m)
            messages->appendFrom({{"callcode", std::string("BS421S01") + std::to_string(34 + m)},
                                  {"mesage", std::string(kMonths[m])},
                                  {"omesage", std::string(kMonths[m])}});
    }
    {
        auto userpref =
            TableDictionary::standard().createTable(t.startupFolder(), "userpref", settings);
        userpref->appendFrom({{"usercd", Decimal::fromInt(1)}, {"username", std::string("Me")}});
    }
    t.session.vars.set("puusercd", Value(1));
    t.session.vars.set("dbusercd", Value(1));
    t.session.vars.set("pwon", Value(false));
    t.session.vars.set("pukeepsafe", Value(false));
    t.session.vars.set("initchar", Value(std::string(30, 'x')));
    t.session.vars.set("sysissue", Value(""));
}

// A test may end with the form still open. Its frame is deleted, not the form itself, and pending
// events are handled while the home screen's fixture still exists.
AccountFormTest::~AccountFormTest() {
    if (home::BS403S02* f = accountForm())
        delete f->frame();
    QApplication::processEvents();
}

// Hidden windows are passed over, so a form that was closed but not yet destroyed counts as no
// form.
home::BS403S02* AccountFormTest::accountForm() const {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<home::BS403S02*>(w); f && !f->isHidden())
            return f;
    return nullptr;
}

home::BS403S02& AccountFormTest::addForm() {
    home::XH217S01& h = form ? *form : open();
    h.focusGained();
    h.addAnAccount();
    home::BS403S02* f = accountForm();
    EXPECT_TRUE(f) << "the account form did not open";
    // A reference cannot be returned without a form, so the run stops here; the expectation above
    // has already recorded why.
    if (!f)
        std::abort();
    return *f;
}

home::BS403S02& AccountFormTest::editForm(int bankno) {
    home::XH217S01& h = form ? *form : open();
    h.focusGained();
    // With inactive accounts hidden, the wanted account might have no line for rowOf to find.
    if (auto* hide = h.findChild<QCheckBox*>(QStringLiteral("chkHideDead")); hide->isChecked())
        hide->setChecked(false);
    h.selectRow(rowOf(bankno));
    h.editAccount();
    home::BS403S02* f = accountForm();
    EXPECT_TRUE(f) << "the account form did not open";
    if (!f)
        std::abort();
    return *f;
}

QLineEdit& AccountFormTest::field(const char* name) const {
    auto* box = accountForm()->findChild<QLineEdit*>(QString::fromLatin1(name));
    EXPECT_TRUE(box) << name;
    return *box;
}

void AccountFormTest::type(const char* name, const std::string& text) const {
    field(name).setText(QString::fromStdString(text));
}

// Matches on the start of the row's text, since a row holds more than the code. If no row matches,
// the choice stays as it was.
void AccountFormTest::currency(const std::string& code) const {
    auto* list = accountForm()->findChild<QComboBox*>(QStringLiteral("MCDSx"));
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).startsWith(QString::fromStdString(code)))
            list->setCurrentIndex(i);
}

void AccountFormTest::prepare(const std::function<void()>& change) {
    for (const char* name : {"banks", "bankstat", "trans", "expelts", "storders", "currency",
                             "wsecfile", "wsecuser", "mybkgrps"})
        t.session.tables.open(t.dataFolder() + name, name);
    change();
    // The home screen then opens the tables itself and starts from what change stored.
    t.session.tables.closeAll();
}

// Walks the whole table and leaves it at its end, so a caller must position the record again
// before reading from the same alias.
int AccountFormTest::countOf(const char* alias, int bankno) {
    tablestore::Table& tb = tab(alias);
    int n = 0;
    for (tb.goTop(); !tb.eof(); tb.skip())
        if (tb.number("bankno") == Decimal::fromInt(bankno))
            ++n;
    return n;
}

void AccountFormTest::user(int usercd, const std::string& name) {
    tab("wsecfile").appendFrom({{"usercd", Decimal::fromInt(usercd)}, {"username", name}});
}

void AccountFormTest::order(int bankno, int tfrbankno, const std::string& so,
                            const std::string& fo) {
    tab("storders")
        .appendFrom({{"bankno", Decimal::fromInt(bankno)},
                     {"TFRbankno", Decimal::fromInt(tfrbankno)},
                     {"SOmoneycd", so},
                     {"FOmoneycd", fo}});
}

} // namespace cofferly::testing
