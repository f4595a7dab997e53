/*
 * Builds the data folder the transaction tests run on and gives them ways to read it back. The
 * constructor fills the tables through OverviewData and keeps them open in the session, so a test
 * and the code it calls work on the same records. The balances are also read a second way, by
 * running cofferly-overview as a separate process on the folder and picking the figures out of its
 * printed text. The methods that list or count records walk the shared tables and move their
 * current record, so a caller that needs a position has to set it again.
 */
#include "LedgerData.h"

#include "foundation/TableDictionary.h"
#include "tablestore/Table.h"

#include <QProcess>
#include <QStringList>

#include <sstream>

namespace cofferly::testing {

using tablestore::str;

std::string binaryDir() {
    return std::string(COFFERLY_BINARY_DIR) + "/bin/";
}

// Blocks until the program ends. Its exit code is passed through; -1 means it did not start or ran
// longer than 60 seconds, -2 that it crashed. `out` is left untouched on -1, and standard error is
// not handed back.
int runProgram(const std::string& program, const std::vector<std::string>& args, std::string* out) {
    QProcess p;
    QStringList list;
    for (const std::string& a : args)
        list << QString::fromStdString(a);
    p.start(QString::fromStdString(program), list);
    if (!p.waitForFinished(60000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput().toStdString();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

Ledger::Ledger() {
    t.clock.set(kLedgerToday);
    data = std::make_unique<OverviewData>(t);
    auto* settings = &t.session.tables.settings;
    for (const char* name : {"expelts", "catcodes", "catstru", "wsecfile", "storders"}) {
        // What createTable answers is dropped at once; the session then opens the table itself
        // under its plain name.
        TableDictionary::standard().createTable(t.dataFolder(), name, settings).reset();
        t.session.tables.open(t.dataFolder() + name, name);
    }
    data->currency("GBP", "Pound sterling");
    BankSpec s;
    s.bankno = 1;
    s.desc = "Current";
    data->bank(s);
    // replace writes to the current record, so these lines have to follow the bank they belong to.
    data->table("banks").replace("mainbank", true);
    data->table("banks").replace("laststatno", Decimal::fromInt(2));
    // `s` is reused: whatever is not set again here carries over from Current.
    s.bankno = 2;
    s.desc = "Savings";
    s.acctype = "SAVINGS";
    s.accountno = "87654321";
    data->bank(s);
    data->table("banks").replace("laststatno", Decimal::fromInt(1));

    category(kFood, "Food", 0);
    category(kGroceries, "Groceries", kFood);
    category(kRent, "Rent", 0);
    category(kUncoded, "UNCODED", 0);

    data->statement(1, 1, "100.00", true, ymd(2026, 5, 31));
    data->statement(1, 2, "120.00", false);
    data->statement(2, 1, "500.00", false);
    // The order matters: these become transactions 1 to 4 and also records 1 to 4 of both trans
    // and expelts, and tests address them by those numbers. 100.00 + 50.00 - 30.00 closes
    // statement 1 at 120.00; less 20.00 leaves 100.00 today, as number 4 is dated five days later.
    posted(1, 1, ymd(2026, 5, 10), 'C', "50.00", kUncoded);
    posted(1, 1, ymd(2026, 5, 20), 'D', "30.00", kRent);
    posted(1, 2, ymd(2026, 6, 5), 'D', "20.00", kFood);
    posted(1, 999997, ymd(2026, 6, 20), 'D', "10.00", kRent);
    t.session.vars.set("pwon", Value(false));
    t.session.vars.set("dbusercd", Value(1));
}

void Ledger::category(int catno, const std::string& code, int dadno) {
    data->table("catcodes")
        .appendFrom({{"catno", Decimal::fromInt(catno)},
                     {"catcd", code},
                     {"catde", code},
                     {"active", true}});
    // The tree is kept in catstru; a top category has a row there too, with dadno 0.
    data->table("catstru").appendFrom(
        {{"catno", Decimal::fromInt(catno)}, {"dadno", Decimal::fromInt(dadno)}});
}

void Ledger::posted(int bankno, int statno, Date d, char xtype, const std::string& amount,
                    int catno) {
    ++m_transno;
    data->table("trans").appendFrom({{"transno", Decimal::fromInt(m_transno)},
                                     {"bankno", Decimal::fromInt(bankno)},
                                     {"statno", Decimal::fromInt(statno)},
                                     {"cheqno", std::string("R") + std::to_string(m_transno)},
                                     {"cheqdt", d},
                                     {"effdt", d},
                                     {"amount", dec(amount)},
                                     {"xtype", std::string(1, xtype)}});
    data->table("expelts").appendFrom({{"transno", Decimal::fromInt(m_transno)},
                                       {"bankno", Decimal::fromInt(bankno)},
                                       {"catno", Decimal::fromInt(catno)},
                                       {"amount", dec(amount)}});
}

bs421::Draft Ledger::draft(char xtype, const std::string& amount,
                           std::vector<bs421::CategoryPart> parts, Date d, std::int64_t statno) {
    bs421::Draft out;
    out.xtype = xtype;
    out.cheqdt = d;
    out.amount = amount;
    out.cheqno = "TEST";
    out.statno = statno;
    out.parts = std::move(parts);
    return out;
}

std::vector<Decimal> Ledger::overviewBalances(const std::string& desc) {
    std::vector<Decimal> out;
    for (const char* view : {"details", "forecast"}) {
        std::string text;
        const int rc = runProgram(
            binaryDir() + "cofferly-overview",
            {"--data", t.dataFolder(), "--today", kLedgerToday.iso(), "--view", view}, &text);
        EXPECT_EQ(rc, 0) << "cofferly-overview failed";
        std::istringstream lines(text);
        std::string line;
        bool found = false;
        while (std::getline(lines, line)) {
            // The description column is 20 wide; a currency column stands
            // before it only when the folder has more than one currency.
            const auto at = line.find(" " + desc + " ");
            if (at == std::string::npos || line.find("Totals") != std::string::npos)
                continue;
            // `at` is the blank before the description, so + 1 reaches its column and + 20 passes
            // it: with `at` 3 the figures are read from position 24. Cutting by width keeps a
            // description of several words out of the figures.
            std::istringstream rest(line.substr(at + 1 + 20));
            std::string word;
            int wanted = std::string(view) == "details" ? 1 : 4;
            while (wanted-- > 0 && rest >> word)
                out.push_back(dec(word));
            found = true;
        }
        EXPECT_TRUE(found) << "no line for " << desc << " in\n" << text;
    }
    return out;
}

std::vector<std::int64_t> Ledger::transnos() {
    std::vector<std::int64_t> out;
    auto& tr = data->table("trans");
    tr.setOrder("");
    for (tr.goTop(); !tr.eof(); tr.skip())
        out.push_back(tr.number("transno").toInt());
    return out;
}

std::vector<std::pair<int, Decimal>> Ledger::lines(std::int64_t transno) {
    std::vector<std::pair<int, Decimal>> out;
    auto& e = data->table("expelts");
    e.setOrder("TRxELT");
    // The number is checked on each step, so the walk ends at the next transaction's lines, and a
    // seek that lands on a later number gives an empty result.
    for (e.seek(str(transno)); !e.eof() && e.number("transno").toInt() == transno; e.skip())
        out.push_back({static_cast<int>(e.number("catno").toInt()), e.number("amount")});
    return out;
}

int Ledger::liveCount(const std::string& table) {
    auto& tb = data->table(table);
    tb.setOrder("");
    int n = 0;
    for (tb.goTop(); !tb.eof(); tb.skip())
        ++n;
    return n;
}

} // namespace cofferly::testing
