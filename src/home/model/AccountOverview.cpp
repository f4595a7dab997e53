#include "home/model/AccountOverview.h"

#include "home/model/WorkTables.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "runtime/Session.h"
#include "runtime/access/AccessRights.h"
#include "tablestore/Table.h"

#include <algorithm>
#include <set>

namespace cofferly::home {

using tablestore::Table;

namespace {

const Decimal kLowestBalance = Decimal::fromInt(-999'999'999);
const Decimal kHighestBalance = Decimal::fromInt(9'999'999'999);

const char* const kBalanceFields[4] = {"balance1", "balance2", "balance3", "balance4"};
const char* const kInactiveMsg = "*** INACTIVE ***";

std::string rtrim(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// The type labels and the account type each chooses; 5, 6 and 8 are the
// "(Soon)" labels, which choose nothing.
const std::map<int, std::string>& typeLabels() {
    static const std::map<int, std::string> labels = {{1, "ALL"},  {2, "CURRENT"}, {3, "CC"},
                                                      {4, "CASH"}, {7, "SAVE"},    {9, "OTHR"}};
    return labels;
}

const std::array<std::string, 3> kViews = {"DETS", "FORECAST", "PROBLEMS"};

bool typeMatches(const std::string& mode, const std::string& acctype) {
    if (mode == "ALL")
        return true;
    if (mode == "CURRENT")
        return acctype == "CURR";
    if (mode == "CC")
        return acctype == "CREDIT";
    if (mode == "CASH")
        return acctype == "CASH";
    if (mode == "SAVE")
        return acctype == "SAVINGS";
    if (mode == "OTHR") // blank: accounts made before there were types
        return acctype == "OTHER" || acctype.empty();
    return false;
}

Table& freshWorkTable(Session& session, const std::string& alias) {
    session.tables.close(alias);
    return session.tables.add(createWorkTable(alias, &session.tables.settings));
}

} // namespace

AccountOverview::AccountOverview(Session& session) : m_session(session), m_calc(session) {
    REDDAYS = {{"1 Week", 7}, {"2 weeks", 14}, {"1 Month", 31}, {"2 Months", 62}};
    resetForecastDates();
}

void AccountOverview::resetForecastDates() {
    const Date today = m_session.clock().today();
    for (int i = 0; i < 4; ++i)
        dt[i] = today.addDays(i);
}

void AccountOverview::mkWorkFiles() {
    m_session.dates.setCentury(false);
    Table& accounts = freshWorkTable(m_session, "wfAccounts");
    Table& currencies = freshWorkTable(m_session, "wfMCDS");

    Table& banks = m_session.tables.table("banks");
    Table& currency = m_session.tables.table("currency");
    currency.setOrder("moneycode");
    const bool noCurrencies = rtrim(m_session.vars.text("sysissue")) == "CY";
    std::set<std::string> collected;
    allActive = true;

    m_session.tables.select("banks");
    banks.setOrder("bank_desc");
    for (banks.goTop(); !banks.eof(); banks.skip()) {
        const Decimal bankno = banks.number("bankno");
        const bool readable = runtime::CanIread(m_session, bankno);
        m_session.tables.select("banks");
        if (!readable)
            continue;

        std::string moneycode1(3, ' ');
        if (!noCurrencies) {
            const std::string code = banks.trimmed("moneycode");
            if (!code.empty() && currency.seek(tablestore::FieldValue(code)) &&
                currency.trimmed("moneycode") == code) {
                moneycode1 = fitText(code, 3);
                if (collected.insert(code).second)
                    currencies.appendFrom(
                        {{"moneycode", code}, {"moneyname", currency.text("moneyname")}});
            }
        }
        const bool active = banks.logical("active");
        if (!active)
            allActive = false;
        accounts.appendFrom({
            {"bankno", bankno},
            {"active", active},
            {"activemsg", active ? std::string(16, ' ') : std::string(kInactiveMsg)},
            {"bank_desc", fitText(banks.text("bank_desc"), kDescWidth)},
            {"accountno", fitText(banks.text("accountno"), kAccountNoWidth)},
            {"acctype", banks.text("acctype")},
            {"ovrdrftlmt", banks.number("ovrdrftlmt")},
            {"curbalance", Decimal()},
            {"moneycode1", moneycode1},
            {"balance1", Decimal()},
            {"balance2", Decimal()},
            {"balance3", Decimal()},
            {"balance4", Decimal()},
            {"negBalance", Decimal()},
            {"negdate", Date()},
            {"recnum", Decimal::fromInt(banks.recNo())},
        });
    }

    visible.lblAllActive = allActive;
    visible.chkHideDead = !allActive;

    allOneCurrency = currencies.recCount() < 2;
    MCDS.clear();
    MCDS.push_back({"ALL", m_session.vars.text("initchar")});
    for (currencies.goTop(); !currencies.eof(); currencies.skip())
        MCDS.push_back({currencies.text("moneycode") + " " + currencies.trimmed("moneyname"),
                        currencies.text("moneycode")});
    currencyRow = 1;
    visible.MCDSx = visible.lblMCDSx = !allOneCurrency;
}

void AccountOverview::fillBGPS() {
    const Decimal initno = m_session.vars.number("initno");
    BGPS.clear();
    BGPS.push_back({"ALL Account Groups", initno, initno});
    const bool pwon = m_session.vars.logical("pwon");
    const Decimal user = pwon ? m_session.vars.number("dbusercd") : Decimal();
    Table& groups = m_session.tables.table("bankgrps");
    groups.setOrder("");
    for (groups.goTop(); !groups.eof(); groups.skip()) {
        if (pwon && groups.number("usercd") != user)
            continue;
        BGPS.push_back({rtrim(groups.text("bankgrpde")), groups.number("bankgrpno"),
                        Decimal::fromInt(groups.recNo())});
    }
    std::stable_sort(BGPS.begin() + 1, BGPS.end(),
                     [](const GroupChoice& a, const GroupChoice& b) { return a.text < b.text; });
    visible.BGPSx = visible.lblBGPSx = BGPS.size() > 1;
}

void AccountOverview::fillBKS() {
    const Decimal initno = m_session.vars.number("initno");
    std::string currencyCode;
    if (currencyRow > 1 && currencyRow <= static_cast<int>(MCDS.size()))
        currencyCode = rtrim(MCDS[currencyRow - 1].code);
    const bool groupChosen = groupRow > 1 && groupRow <= static_cast<int>(BGPS.size());
    const Decimal group = groupChosen ? BGPS[groupRow - 1].bankgrpno : Decimal();

    BKS.clear();
    BKS.push_back({"", initno, initno});
    BKS.push_back({std::string(15, ' ') + "No accounts to match this selection", initno, initno});
    BKS.push_back({std::string(10, ' ') + "To begin - Click the Add an Account button (below)",
                   initno, initno});
    if (AccTypeMode != "ALL")
        BKS.push_back({"OR Click All Types. Click Edit Account button (below). Set Account Type",
                       initno, initno});
    bool placeholders = true;

    const LineLayout layout{allOneCurrency, !allActive && !hideInactive};
    const bool dets = showmode == "DETS";
    const bool forecast = showmode == "FORECAST";
    const bool problems = showmode == "PROBLEMS";

    bool groupOpen = false;
    std::string groupCode;
    int groupLines = 0;
    Decimal groupCurrent;
    std::array<Decimal, 4> groupSums{};
    auto addTotal = [&] {
        if (dets)
            BKS.push_back({detsTotalLine(layout, groupCode, groupCurrent), initno, initno});
        else if (forecast)
            BKS.push_back({forecastTotalLine(layout, groupCode, groupSums), initno, initno});
    };

    Table& accounts = m_session.tables.table("wfAccounts");
    Table* members = groupChosen ? &m_session.tables.table("mybkgrps") : nullptr;
    if (members)
        members->setOrder("BGxBNO");
    accounts.setOrder("MCDxDESC");
    for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
        const Decimal bankno = accounts.number("bankno");
        if (members && !members->seek(tablestore::FieldValue(tablestore::str(group) +
                                                             tablestore::str(bankno))))
            continue;
        const bool active = accounts.logical("active");
        if (hideInactive && !active)
            continue;
        const std::string moneycode1 = accounts.text("moneycode1");
        if (!currencyCode.empty() && rtrim(moneycode1) != currencyCode)
            continue;
        if (!typeMatches(AccTypeMode, accounts.trimmed("acctype")))
            continue;

        if (placeholders) {
            BKS.clear();
            placeholders = false;
        }
        if (!groupOpen || rtrim(moneycode1) != rtrim(groupCode)) {
            if (groupOpen) {
                BKS.push_back({separatorLine(), initno, initno});
                if (groupLines > 1 && !problems) {
                    addTotal();
                    BKS.push_back({separatorLine(), initno, initno});
                }
            }
            groupOpen = true;
            groupCode = moneycode1;
            groupLines = 0;
            groupCurrent = Decimal();
            groupSums = {};
        }

        AccountLineData a;
        a.activemsg = accounts.text("activemsg");
        a.moneycode1 = moneycode1;
        a.bankDesc = accounts.text("bank_desc");
        a.accountno = accounts.text("accountno");
        a.ovrdrftlmt = accounts.number("ovrdrftlmt");
        a.curbalance = accounts.number("curbalance");
        for (int i = 0; i < 4; ++i)
            a.balances[i] = accounts.number(kBalanceFields[i]);
        a.negBalance = accounts.number("negBalance");
        a.negdate = accounts.date("negdate");

        std::string text = dets       ? detsLine(layout, a)
                           : problems ? problemsLine(layout, a, m_session.dates)
                                      : forecastLine(layout, a);
        BKS.push_back({std::move(text), bankno, accounts.number("recnum")});
        ++groupLines;
        groupCurrent += a.curbalance;
        for (int i = 0; i < 4; ++i)
            groupSums[i] += a.balances[i];
    }
    if ((dets || forecast) && groupLines > 1) {
        BKS.push_back({separatorLine(), initno, initno});
        addTotal();
    }

    colHeader = dets       ? detsHeader(allOneCurrency)
                : problems ? problemsHeader(allOneCurrency)
                           : forecastHeader(allOneCurrency, dt);
}

void AccountOverview::setLabel(const std::string& name, Rgb colour) {
    m_labels[name] = colour;
}

void AccountOverview::setAccTYPColors() {
    for (int n = 1; n <= 9; ++n) {
        auto it = typeLabels().find(n);
        const bool chosen = it != typeLabels().end() && it->second == AccTypeMode;
        setLabel("lblAccType" + std::to_string(n), chosen ? kGreen : kYellow);
    }
}

void AccountOverview::setAccOptColors() {
    for (std::size_t i = 0; i < kViews.size(); ++i)
        setLabel("lblAccOption" + std::to_string(i + 1), kViews[i] == showmode ? kGreen : kYellow);
    visible.cmdForePrev = visible.cmdForeNext = showmode == "FORECAST";
    visible.REDDAYSx = visible.lblRedDaysx = showmode == "PROBLEMS";
}

Rgb AccountOverview::labelColour(const std::string& name) const {
    auto it = m_labels.find(name);
    const Rgb colour = it == m_labels.end() ? kYellow : it->second;
    auto hovered = m_hovered.find(name);
    if (colour == kYellow && hovered != m_hovered.end() && hovered->second)
        return kOrange;
    return colour;
}

void AccountOverview::pointerEnters(const std::string& name) {
    m_hovered[name] = true;
}
void AccountOverview::pointerLeaves(const std::string& name) {
    m_hovered[name] = false;
}

void AccountOverview::calcbalance(const Date& todate) {
    const BalanceResult r = m_calc.calcbalance(todate, showmode == "PROBLEMS");
    dateBalance = r.dateBalance;
    firstnegBal = r.firstnegBal;
    firstnegdate = r.firstnegdate;
}

// Record numbers of the work table's rows in its order, with their
// accounts' record numbers in `banks`.
static void workRows(Table& accounts, std::vector<std::uint32_t>& rows,
                     std::vector<std::uint32_t>& banksRecnos) {
    accounts.setOrder("MCDxDESC");
    for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
        rows.push_back(accounts.recNo());
        banksRecnos.push_back(static_cast<std::uint32_t>(accounts.number("recnum").toInt()));
    }
}

void AccountOverview::calcForecast() {
    const Date today = m_session.clock().today();
    Table& banks = m_session.tables.table("banks");
    Table& accounts = m_session.tables.table("wfAccounts");
    std::vector<std::uint32_t> rows, recnos;
    workRows(accounts, rows, recnos);
    m_calc.calculateAll(recnos, dt, false, [&](std::size_t i, const std::vector<BalanceResult>& r) {
        dateBalance = r.back().dateBalance;
        firstnegBal = r.back().firstnegBal;
        firstnegdate = r.back().firstnegdate;
        std::string failure;
        for (int n = 0; n < 4 && failure.empty(); ++n)
            if (r[n].dateBalance < kLowestBalance)
                failure = "Balance" + std::to_string(n + 1) + " is less than -999,999,999";
        for (int n = 0; n < 4 && failure.empty(); ++n)
            if (r[n].dateBalance > kHighestBalance)
                failure = "Balance" + std::to_string(n + 1) + " is greater than 9,999,999,999";
        if (!failure.empty()) {
            // The row keeps what it had and goes on counting into the totals.
            m_session.dialogs().messageBox("Account: " + banks.text("bank_desc") + "\n\n" +
                                               failure +
                                               "\n\nCofferly will omit totals for this account",
                                           platform::style::kQuestion, "Warning");
            return;
        }
        accounts.go(rows[i]);
        if (dt[0] == today)
            accounts.replace("curbalance", r[0].dateBalance);
        for (int n = 0; n < 4; ++n)
            accounts.replace(kBalanceFields[n], r[n].dateBalance);
    });
}

void AccountOverview::findprobs() {
    const Decimal initno = m_session.vars.number("initno");
    const int row = std::clamp(horizonRow, 1, static_cast<int>(REDDAYS.size()));
    const Date horizon[] = {m_session.clock().today().addDays(REDDAYS[row - 1].days)};
    Table& accounts = m_session.tables.table("wfAccounts");
    std::vector<std::uint32_t> rows, recnos;
    workRows(accounts, rows, recnos);
    // The shortfall scan runs in the "PROBLEMS" view only.
    const bool scan = showmode == "PROBLEMS";
    m_calc.calculateAll(recnos, horizon, scan,
                        [&](std::size_t i, const std::vector<BalanceResult>& r) {
                            dateBalance = r.front().dateBalance;
                            firstnegBal = r.front().firstnegBal;
                            firstnegdate = r.front().firstnegdate;
                            // No shortfall worked out (no statements): none.
                            const bool workedOut = firstnegBal != initno;
                            accounts.go(rows[i]);
                            accounts.replace("negBalance", workedOut ? firstnegBal : Decimal());
                            accounts.replace("negdate", workedOut ? firstnegdate : Date());
                        });
}

void AccountOverview::moveForecast(int direction) {
    moveForecastBy(direction);
}

void AccountOverview::moveForecastBy(int presses) {
    // Every press recalculates (a row that fails the balance limits keeps
    // what the press before gave it, and says so); the list, which no
    // calculation reads, is rebuilt once at the end.
    const int direction = presses < 0 ? -1 : 1;
    for (int i = 0; i < (presses < 0 ? -presses : presses); ++i) {
        for (Date& d : dt)
            d = d.addDays(4 * direction);
        calcForecast();
    }
    fillBKS();
}

void AccountOverview::chooseView(const std::string& mode) {
    showmode = mode;
    setAccOptColors();
    if (showmode == "PROBLEMS")
        findprobs();
    fillBKS();
}

bool AccountOverview::clickAccTypeLabel(int labelNo) {
    auto it = typeLabels().find(labelNo);
    if (it == typeLabels().end())
        return false;
    AccTypeMode = it->second;
    setAccTYPColors();
    fillBKS();
    return true;
}

void AccountOverview::chooseHorizon(int row) {
    horizonRow = row;
    findprobs();
    fillBKS();
}

void AccountOverview::start() {
    mkWorkFiles();
    resetForecastDates();
    fillBGPS();
    groupRow = 1;
    currencyRow = 1;
    AccTypeMode = "ALL";
    setAccTYPColors();
    calcForecast();
    chooseView("FORECAST");
}

bool AccountOverview::isAccountLine(int row) const {
    return row >= 1 && row <= static_cast<int>(BKS.size()) &&
           BKS[row - 1].bankno != m_session.vars.number("initno");
}

std::vector<std::string> AccountOverview::listTexts() const {
    std::vector<std::string> out;
    out.reserve(BKS.size() + 1);
    out.push_back(colHeader);
    for (const ListLine& l : BKS)
        out.push_back(l.text);
    return out;
}

} // namespace cofferly::home
