#pragma once
// AccountOverview: the state and the logic of the home screen's account
// list, without widgets. The form XH217S01 holds one and shows what it
// computes: the list lines `BKS`, the column header, the choice arrays
// `MCDS`, `BGPS`, `REDDAYS`, the colours of the option labels and which
// controls are visible. The overview tool prints the same lines.
//
// Work tables, in the session's set of open tables:
//   wfAccounts  one row per account the user may read; tag MCDxDESC
//               (moneycode1 + bank_desc) is its order
//   wfMCDS      one row per known currency of those accounts; tag moneycode
//   wfdailyBal  day totals of the last balance calculation (BalanceCalculator)
// Their fields are the dictionary's, with the amounts widened (WorkTables.h).
//
// Tables read: banks (tag bank_desc), currency (moneycode), wsecuser
// (through CanIread), bankgrps (record order), mybkgrps (BGxBNO), bankstat
// and trans (BalanceCalculator). Nothing is written to them.

#include "home/model/BalanceCalculator.h"
#include "home/model/OverviewLines.h"
#include "tablestore/Date.h"
#include "tablestore/Decimal.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace cofferly {
class Session;
}

namespace cofferly::home {

// A row of `BKS`: the text shown, and the account's `bankno` and record
// number in `banks`; placeholder, separator and total lines carry `initno`
// in both.
struct ListLine {
    std::string text;
    Decimal bankno;
    Decimal recnum;
};

// A row of `MCDS`: the text shown and the currency code (`initchar` for "ALL").
struct CurrencyChoice {
    std::string text;
    std::string code;
};

// A row of `BGPS`: `Bankgrpde`, `Bankgrpno`, record number in `bankgrps`
// (`initno` in both for "ALL Account Groups").
struct GroupChoice {
    std::string text;
    Decimal bankgrpno;
    Decimal recno;
};

// A row of `REDDAYS`: the horizon's text and its number of calendar days.
struct HorizonChoice {
    std::string text;
    int days = 0;
};

struct Rgb {
    int red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb kGreen{0, 255, 0};    // the chosen option
inline constexpr Rgb kYellow{255, 255, 0}; // an option that can be chosen
inline constexpr Rgb kOrange{255, 128, 0}; // a yellow option under the mouse pointer

// Which of the form's controls show; the form copies these to its widgets.
struct Visibility {
    bool lblAllActive = false;
    bool chkHideDead = true;
    bool MCDSx = false;
    bool lblMCDSx = false;
    bool BGPSx = true;
    bool lblBGPSx = true;
    bool cmdForePrev = true;
    bool cmdForeNext = true;
    bool REDDAYSx = false;
    bool lblRedDaysx = false;
};

class AccountOverview {
public:
    explicit AccountOverview(Session& session);

    // --- form state (the names the form's properties carry)
    std::string AccTypeMode = "ALL";   // ALL, CURRENT, CC, CASH, SAVE, OTHR
    std::string showmode = "FORECAST"; // DETS, FORECAST, PROBLEMS
    bool allActive = true;
    bool allOneCurrency = true;
    std::array<Date, 4> dt;    // dt1 .. dt4
    bool hideInactive = false; // the check box "Hide Inactive accounts"
    int currencyRow = 1;       // chosen row of MCDS (1-based)
    int groupRow = 1;          // chosen row of BGPS
    int horizonRow = 1;        // chosen row of REDDAYS

    std::vector<ListLine> BKS;
    std::vector<CurrencyChoice> MCDS;
    std::vector<GroupChoice> BGPS;
    std::vector<HorizonChoice> REDDAYS;
    std::string colHeader; // the read-only box lblcolHeader
    // The words of colHeader, in the language the screen shows.
    HeaderWords headerWords;

    // Results of the last calcbalance.
    Decimal dateBalance;
    Decimal firstnegBal;
    Date firstnegdate;

    Visibility visible;

    // --- the operations of the form
    // Rebuilds wfAccounts and wfMCDS, allActive, allOneCurrency, MCDS (row 1
    // chosen) and the inactive-account and currency controls. Balances zero.
    void mkWorkFiles();
    // Rebuilds BGPS; hides the group list when no group is offered.
    void fillBGPS();
    // Rebuilds BKS under the current filters and view, and the column header.
    void fillBKS();
    void setAccTYPColors();
    void setAccOptColors();
    // The balance of the current `banks` account at `todate` into
    // dateBalance, firstnegBal, firstnegdate; the shortfall scan runs in
    // the "PROBLEMS" view only.
    void calcbalance(const Date& todate);
    // The four forecast balances of every row (and today's when dt1 is today).
    void calcForecast();
    // calcForecast for the wfAccounts `rows` (banks records `recnos`) at
    // `dates`; `failed(i)` for each row left as it was (outside the limits).
    void forecastRows(const std::vector<std::uint32_t>& rows,
                      const std::vector<std::uint32_t>& recnos, const std::array<Date, 4>& dates,
                      const Date& today, const std::function<void(std::size_t)>& failed);
    void storeForecast(tablestore::Table& accounts, std::uint32_t row,
                       const std::vector<BalanceResult>& r, bool atToday);
    // The first shortfall of every row up to the chosen horizon.
    void findprobs();

    // --- what the form's events do (the screen's logic, no widgets)
    // Forecast dates today .. today + 3.
    void resetForecastDates();
    // ">" (+1) and "<" (-1): every date moves four days, then the forecast
    // is recalculated and the list rebuilt.
    void moveForecast(int direction);
    // `presses` presses of ">" (negative: of "<") with the list and balances
    // that many moveForecast calls give, worked out at the final dates (a
    // row outside the balance limits there is looked at press by press).
    void moveForecastBy(int presses);
    // A click on a view label: sets showmode, recolours, runs the problem
    // pass for "PROBLEMS", refills.
    void chooseView(const std::string& mode);
    // A click on type label lblAccType1..9; the three "(Soon)" labels do
    // nothing. Returns whether the type changed.
    bool clickAccTypeLabel(int labelNo);
    // A change of the horizon choice: reruns the problem pass and refills.
    void chooseHorizon(int row);
    // The opening of the screen: work tables, dates, groups, forecast and
    // the "Forecast" view with all types, groups and currencies.
    void start();
    // start() in two steps, for a screen that shows itself between them:
    // everything but the forecast, then the forecast and the list.
    void prepareStart();
    void finishStart();

    // Label colours by control name (lblAccType1..9, lblAccOption1..3) and
    // the mouse pointer over them.
    Rgb labelColour(const std::string& name) const;
    void pointerEnters(const std::string& name);
    void pointerLeaves(const std::string& name);

    // A list line that shows an account (not a placeholder, separator or total).
    bool isAccountLine(int row) const;
    // The header of the current view over its lines, from headerWords.
    std::string columnHeader() const;
    // The column header as lblcolHeader shows it and the lines of BKS.
    std::vector<std::string> listTexts() const;

    BalanceCalculator& calculator() { return m_calc; }

private:
    void setLabel(const std::string& name, Rgb colour);

    Session& m_session;
    BalanceCalculator m_calc;
    std::map<std::string, Rgb> m_labels;
    std::map<std::string, bool> m_hovered;
};

} // namespace cofferly::home
