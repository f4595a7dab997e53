#pragma once
// OverviewData: a small data folder for the home screen's tests, made with
// the table dictionary in a TestSession's data folder and opened in its
// session as the home screen opens it (deleted records hidden, near search
// on, partial text comparison).

#include "support/TestSession.h"
#include "tablestore/Date.h"
#include "tablestore/Decimal.h"
#include "tablestore/Table.h"

#include <cstdint>
#include <string>

namespace cofferly::testing {

// "-500.01" -> Decimal; a bad literal aborts the test.
Decimal dec(const std::string& text);
inline Date ymd(int y, int m, int d) {
    return Date::fromYmd(y, m, d);
}

struct BankSpec {
    int bankno = 1;
    std::string desc = "Current";
    std::string acctype = "CURR";
    std::string moneycode = "GBP";
    std::string ovrdrftlmt = "0";
    bool active = true;
    std::string accountno = "12345678";
    int usercd = 0;
    Date keepsafedt;
};

class OverviewData {
public:
    explicit OverviewData(TestSession& t);

    // Adds an account; answers its record number in `banks`.
    std::uint32_t bank(const BankSpec& spec);
    void statement(int bankno, int statno, const std::string& opening, bool complete,
                   Date statdt = Date());
    void trans(int bankno, int statno, Date effdt, char xtype, const std::string& amount);
    void currency(const std::string& code, const std::string& name);
    void right(int bankno, int usercd, bool read, bool write, bool transfer, bool override);
    void group(int bankgrpno, const std::string& desc, int usercd = 0);
    void member(int bankgrpno, int bankno);

    tablestore::Table& table(const std::string& name);
    // Makes `bankno`'s record the current record of banks.
    void selectBank(int bankno);

private:
    TestSession& m_t;
    std::int64_t m_transno = 0;
};

} // namespace cofferly::testing
