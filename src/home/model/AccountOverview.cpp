/*
 * Builds the lines of the home screen's account list and the colours and visibility of its
 * options. Data moves in three stages: mkWorkFiles copies the readable accounts from `banks` into
 * wfAccounts with zero amounts, calcForecast or findprobs fills those amounts through m_calc, and
 * fillBKS turns the rows into text. The stages must run in that order, since the later ones look
 * up the work table that the first one makes. The filters for type, group, currency and inactive
 * accounts are applied in fillBKS alone, so changing one of them needs a refill but no new
 * calculation. The view in showmode also decides whether the calculator scans for shortfalls.
 */
#include "home/model/AccountOverview.h"

#include "home/model/WorkTables.h"

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Progress.h"
#include "runtime/Session.h"
#include "runtime/access/AccessRights.h"
#include "tablestore/Table.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <optional>
#include <set>

namespace cofferly::home {

using tablestore::Table;

namespace {

// Both limits are themselves allowed: limitFailure rejects only balances strictly below the first
// or strictly above the second.
const Decimal kLowestBalance = Decimal::fromInt(-999'999'999);
const Decimal kHighestBalance = Decimal::fromInt(9'999'999'999);

// The position matches `dt` and the calculator's results: the balance at dt[2] goes to "balance3".
const char* const kBalanceFields[4] = {"balance1", "balance2", "balance3", "balance4"};
const char* const kInactiveMsg = "*** INACTIVE ***";

// What the progress bar says during the long passes.
const char* const kBuildingCaption = "Building the list of accounts";
const char* const kForecastCaption = "Calculating the forecast";
const char* const kProblemsCaption = "Looking for potential problems";

// The type labels and the account type each chooses; 5, 6 and 8 are the
// "(Soon)" labels, which choose nothing.
const std::map<int, std::string>& typeLabels() {
    static const std::map<int, std::string> labels = {{1, "ALL"},  {2, "CURRENT"}, {3, "CC"},
                                                      {4, "CASH"}, {7, "SAVE"},    {9, "OTHR"}};
    return labels;
}

// A view's position plus one is the number of its label, so "FORECAST" colours lblAccOption2.
const std::array<std::string, 3> kViews = {"DETS", "FORECAST", "PROBLEMS"};

// Translates the screen's type mode into the codes stored in acctype, which differ for some types:
// "CC" selects "CREDIT" and "SAVE" selects "SAVINGS". The caller passes acctype trimmed, which the
// comparisons and the blank test need. An unknown mode matches no account.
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

// Closes the table open under this alias before adding an empty one, so rows of an earlier build
// cannot mix with the new ones. The methods here look the table up again each time and keep no
// reference across a rebuild.
Table& freshWorkTable(Session& session, const std::string& alias) {
    session.tables.close(alias);
    return session.tables.add(createWorkTable(alias, &session.tables.settings));
}

} // namespace

// Sets only the horizon choices and the dates. The work tables and the list do not exist until
// prepareStart and finishStart have run.
AccountOverview::AccountOverview(Session& session) : m_session(session), m_calc(session) {
    REDDAYS = {{"1 Week", 7}, {"2 weeks", 14}, {"1 Month", 31}, {"2 Months", 62}};
    resetForecastDates();
}

// Four consecutive days starting today: on 30 January of any year, dt[0] is 30 January and dt[2]
// is 1 February.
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
    // In this case no currency is looked up: every account gets a blank code, wfMCDS stays empty
    // and the list is treated as having one currency.
    const bool noCurrencies = text::trimRight(m_session.vars.text("sysissue")) == "CY";
    std::set<std::string> collected;
    allActive = true;

    m_session.tables.select("banks");
    banks.setOrder("bank_desc");
    // Rights that cannot be read leave the account out; one box says so
    // for all of them once the list is built.
    std::optional<Failure> rightsFailure;
    int leftOut = 0;
    platform::ProgressPass progress(m_session.progress(), kBuildingCaption, banks.recCount());
    std::uint64_t read = 0;
    for (banks.goTop(); !banks.eof(); banks.skip()) {
        // Counted before any account is left out, so the count runs up to the recCount given as
        // the total.
        progress.reached(++read);
        const Decimal bankno = banks.number("bankno");
        std::optional<Failure> failed;
        const bool readable = runtime::CanIreadQuietly(m_session, bankno, failed);
        // The loop continues with `banks` selected, whatever table the rights check worked in.
        m_session.tables.select("banks");
        // Only the first failure is kept, while leftOut counts them all: three failures lead to
        // one box that is given the number 3 and the first failure.
        if (failed) {
            ++leftOut;
            if (!rightsFailure)
                rightsFailure = failed;
        }
        if (!readable)
            continue;

        // Three blanks stand for "no known currency". The code is the first part of the MCDxDESC
        // key, so these accounts come together as a group of their own.
        std::string moneycode1(3, ' ');
        if (!noCurrencies) {
            const std::string code = banks.trimmed("moneycode");
            // The found record's code is compared again because a seek may stop at a longer code
            // that merely begins with this one.
            if (!code.empty() && currency.seek(tablestore::FieldValue(code)) &&
                currency.trimmed("moneycode") == code) {
                moneycode1 = fitText(code, 3);
                // insert reports true only the first time a code is seen, which keeps wfMCDS at
                // one row per currency however many accounts share it.
                if (collected.insert(code).second)
                    currencies.appendFrom(
                        {{"moneycode", code}, {"moneyname", currency.text("moneyname")}});
            }
        }
        // One inactive account is enough to clear allActive, which later shows the "hide" check
        // box and affects the line layout.
        const bool active = banks.logical("active");
        if (!active)
            allActive = false;
        // The amounts start at zero and are filled by calcForecast and findprobs. The field recnum
        // keeps the account's record number in `banks`, which workRows later hands to the
        // calculator.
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
    progress.finished();
    // leftOut rises only where rightsFailure is also set, so the dereference has a value here.
    if (leftOut > 0)
        runtime::showUnreadableRights(m_session, leftOut, *rightsFailure);

    visible.lblAllActive = allActive;
    visible.chkHideDead = !allActive;

    // No currency at all counts as one. Accounts without a known code add nothing to wfMCDS, so
    // they do not affect this test.
    allOneCurrency = currencies.recCount() < 2;
    MCDS.clear();
    MCDS.push_back({"ALL", m_session.vars.text("initchar")});
    for (currencies.goTop(); !currencies.eof(); currencies.skip())
        MCDS.push_back({currencies.text("moneycode") + " " + currencies.trimmed("moneyname"),
                        currencies.text("moneycode")});
    // The choices were just rebuilt, so an old row number could now point at a different currency.
    currencyRow = 1;
    visible.MCDSx = visible.lblMCDSx = !allOneCurrency;
}

// Offers the "ALL" row and then the account groups, limited to the user's own when pwon is set.
// groupRow is left alone, so a caller that rebuilds the groups must reset it, as prepareStart
// does.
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
        BGPS.push_back({text::trimRight(groups.text("bankgrpde")), groups.number("bankgrpno"),
                        Decimal::fromInt(groups.recNo())});
    }
    // The sort starts after the first element to keep "ALL Account Groups" in row 1, which fillBKS
    // reads as "no group filter". Groups with equal texts stay in record order.
    std::stable_sort(BGPS.begin() + 1, BGPS.end(),
                     [](const GroupChoice& a, const GroupChoice& b) { return a.text < b.text; });
    visible.BGPSx = visible.lblBGPSx = BGPS.size() > 1;
}

// Walks wfAccounts in currency and description order, drops the rows the filters exclude, and
// writes a line for each one left, with separators and totals between currencies. It calculates no
// balances, so the amounts shown are those last stored in the work table.
void AccountOverview::fillBKS() {
    const Decimal initno = m_session.vars.number("initno");
    std::string currencyCode;
    // Row 1 is "ALL", and a row outside the choices is treated the same way: the code stays empty
    // and nothing is filtered by currency.
    if (currencyRow > 1 && currencyRow <= static_cast<int>(MCDS.size()))
        currencyCode = text::trimRight(MCDS[currencyRow - 1].code);
    const bool groupChosen = groupRow > 1 && groupRow <= static_cast<int>(BGPS.size());
    const Decimal group = groupChosen ? BGPS[groupRow - 1].bankgrpno : Decimal();

    BKS.clear();
    // These hints remain only if no account passes the filters, because the first match clears
    // them. They carry initno so that isAccountLine does not take them for accounts.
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

    // Running state of the currency group being written. It is reset whenever the currency
    // changes.
    bool groupOpen = false;
    std::string groupCode;
    int groupLines = 0;
    Decimal groupCurrent;
    std::array<Decimal, 4> groupSums{};
    // The "PROBLEMS" view has no total line, so this adds nothing there.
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
        // The key joins group and account number as text, in the order of the BGxBNO tag. A failed
        // seek means the account is not in the chosen group.
        if (members && !members->seek(tablestore::FieldValue(tablestore::str(group) +
                                                             tablestore::str(bankno))))
            continue;
        const bool active = accounts.logical("active");
        if (hideInactive && !active)
            continue;
        const std::string moneycode1 = accounts.text("moneycode1");
        if (!currencyCode.empty() && text::trimRight(moneycode1) != currencyCode)
            continue;
        if (!typeMatches(AccTypeMode, accounts.trimmed("acctype")))
            continue;

        if (placeholders) {
            BKS.clear();
            placeholders = false;
        }
        // Rows arrive sorted by currency, so a different code means the previous group is
        // complete. With one EUR and two USD accounts, the EUR line is followed by a separator but
        // no total, since a single line needs none; the two USD lines get their total after the
        // loop. Without the MCDxDESC order a currency would be split into several groups.
        if (!groupOpen || text::trimRight(moneycode1) != text::trimRight(groupCode)) {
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
        // The real bankno is what marks this as an account line and lets a click on it be traced
        // to its account.
        BKS.push_back({std::move(text), bankno, accounts.number("recnum")});
        ++groupLines;
        groupCurrent += a.curbalance;
        for (int i = 0; i < 4; ++i)
            groupSums[i] += a.balances[i];
    }
    // No later row closes the last group, so its total is added here, with no separator after it.
    if ((dets || forecast) && groupLines > 1) {
        BKS.push_back({separatorLine(), initno, initno});
        addTotal();
    }

    // Rebuilt with every refill, so that the header follows the same view, dates and currency
    // layout as the lines beneath it.
    colHeader = columnHeader();
}

std::string AccountOverview::columnHeader() const {
    if (showmode == "DETS")
        return detsHeader(allOneCurrency, headerWords);
    if (showmode == "PROBLEMS")
        return problemsHeader(allOneCurrency, headerWords);
    // Any other mode falls back to the forecast header, just as fillBKS falls back to forecast
    // lines.
    return forecastHeader(allOneCurrency, dt, headerWords);
}

void AccountOverview::setLabel(const std::string& name, Rgb colour) {
    m_labels[name] = colour;
}

// Labels 5, 6 and 8 have no entry in typeLabels, so they can never turn green.
void AccountOverview::setAccTYPColors() {
    for (int n = 1; n <= 9; ++n) {
        auto it = typeLabels().find(n);
        const bool chosen = it != typeLabels().end() && it->second == AccTypeMode;
        setLabel("lblAccType" + std::to_string(n), chosen ? kGreen : kYellow);
    }
}

// Besides the colours, this switches the controls that belong to one view: the date buttons to
// "FORECAST" and the horizon list to "PROBLEMS".
void AccountOverview::setAccOptColors() {
    for (std::size_t i = 0; i < kViews.size(); ++i)
        setLabel("lblAccOption" + std::to_string(i + 1), kViews[i] == showmode ? kGreen : kYellow);
    visible.cmdForePrev = visible.cmdForeNext = showmode == "FORECAST";
    visible.REDDAYSx = visible.lblRedDaysx = showmode == "PROBLEMS";
}

// Hovering changes only yellow to orange, so the chosen green label keeps its colour under the
// pointer. A label that was never set counts as yellow.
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
    // The record numbers are collected before any calculation because the callbacks move this
    // table with go(). Entry i of both lists belongs to the same account, and entries are
    // appended, so callers pass empty lists.
    accounts.setOrder("MCDxDESC");
    for (accounts.goTop(); !accounts.eof(); accounts.skip()) {
        rows.push_back(accounts.recNo());
        banksRecnos.push_back(static_cast<std::uint32_t>(accounts.number("recnum").toInt()));
    }
}

// The failure text when one of the four balances is outside what the list
// can show; empty when all are within. Every low test comes first.
static std::string limitFailure(const std::vector<BalanceResult>& r) {
    // If balance 1 is too high and balance 3 too low, the text names Balance3, because all the low
    // tests run first. The list must hold at least four results.
    for (int n = 0; n < 4; ++n)
        if (r[static_cast<std::size_t>(n)].dateBalance < kLowestBalance)
            return "Balance" + std::to_string(n + 1) + " is less than -999,999,999";
    for (int n = 0; n < 4; ++n)
        if (r[static_cast<std::size_t>(n)].dateBalance > kHighestBalance)
            return "Balance" + std::to_string(n + 1) + " is greater than 9,999,999,999";
    return {};
}

// Needs no list of failed rows, so it passes an empty callback; forecastRows has already shown the
// box for each of them.
void AccountOverview::calcForecast() {
    const Date today = m_session.clock().today();
    Table& accounts = m_session.tables.table("wfAccounts");
    std::vector<std::uint32_t> rows, recnos;
    workRows(accounts, rows, recnos);
    forecastRows(rows, recnos, dt, today, [](std::size_t) {});
}

void AccountOverview::forecastRows(const std::vector<std::uint32_t>& rows,
                                   const std::vector<std::uint32_t>& recnos,
                                   const std::array<Date, 4>& dates, const Date& today,
                                   const std::function<void(std::size_t)>& failed) {
    Table& banks = m_session.tables.table("banks");
    Table& accounts = m_session.tables.table("wfAccounts");
    m_calc.setProgressCaption(kForecastCaption);
    // One pass gives each account's balances at all four dates, without the shortfall scan. Index
    // i in the callback is the position in `recnos` and therefore also in `rows`.
    m_calc.calculateAll(
        recnos, dates, false, [&](std::size_t i, const std::vector<BalanceResult>& r) {
            // The public result fields take the last date's values, even for a row that then fails
            // the limits.
            dateBalance = r.back().dateBalance;
            firstnegBal = r.back().firstnegBal;
            firstnegdate = r.back().firstnegdate;
            // The four balances are checked together before anything is written, so a row never
            // holds a mix of old and new dates. The box reads the account's name from the current
            // `banks` record, so it relies on the calculator standing on that account.
            const std::string failure = limitFailure(r);
            if (!failure.empty()) {
                // The row keeps what it had and goes on
                // counting into the totals.
                m_session.dialogs().messageBox("Account: " + banks.text("bank_desc") + "\n\n" +
                                                   failure +
                                                   "\n\nCofferly will omit totals for this account",
                                               platform::style::kQuestion, "Warning");
                failed(i);
                return;
            }
            storeForecast(accounts, rows[i], r, dates[0] == today);
        });
}

void AccountOverview::storeForecast(Table& accounts, std::uint32_t row,
                                    const std::vector<BalanceResult>& r, bool atToday) {
    // The row is addressed by record number, since the caller may have left the table anywhere.
    // The first balance is also the current balance only when the first date is today, which is
    // what atToday says.
    accounts.go(row);
    if (atToday)
        accounts.replace("curbalance", r[0].dateBalance);
    for (std::size_t n = 0; n < 4; ++n)
        accounts.replace(kBalanceFields[n], r[n].dateBalance);
}

void AccountOverview::findprobs() {
    const Decimal initno = m_session.vars.number("initno");
    // An out-of-range choice is moved to the nearest valid one: row 0 gives "1 Week" and row 9
    // gives "2 Months".
    const int row = std::clamp(horizonRow, 1, static_cast<int>(REDDAYS.size()));
    const Date horizon[] = {m_session.clock().today().addDays(REDDAYS[row - 1].days)};
    Table& accounts = m_session.tables.table("wfAccounts");
    std::vector<std::uint32_t> rows, recnos;
    workRows(accounts, rows, recnos);
    // The shortfall scan runs in the "PROBLEMS" view only.
    const bool scan = showmode == "PROBLEMS";
    m_calc.setProgressCaption(kProblemsCaption);
    m_calc.calculateAll(recnos, horizon, scan,
                        [&](std::size_t i, const std::vector<BalanceResult>& r) {
                            dateBalance = r.front().dateBalance;
                            firstnegBal = r.front().firstnegBal;
                            firstnegdate = r.front().firstnegdate;
                            // No shortfall worked out (no statements): none.
                            const bool workedOut = firstnegBal != initno;
                            // A firstnegBal equal to initno marks "nothing worked out" and must
                            // not be stored as an amount. Writing zero and an empty date also
                            // clears what an earlier horizon left in the row.
                            accounts.go(rows[i]);
                            accounts.replace("negBalance", workedOut ? firstnegBal : Decimal());
                            accounts.replace("negdate", workedOut ? firstnegdate : Date());
                        });
}

void AccountOverview::moveForecast(int direction) {
    moveForecastBy(direction);
}

void AccountOverview::moveForecastBy(int presses) {
    // The result of `presses` single presses, worked out at the dates of the
    // last one. A press changes a row only when its four balances are within
    // the limits, and the current balance only when the first date is today,
    // so:
    // - a row within the limits at the last press holds that press's balances;
    // - a row outside them holds those of the latest earlier press within
    //   them (looked for backwards, that row alone), or what it had;
    // - the current balance comes from the one press (if any) that puts the
    //   first date on today, when the row is within the limits there.
    // The limits box is shown once per row outside them at the last press.
    const int direction = presses < 0 ? -1 : 1;
    // Zero presses give a count of 0, which skips both calculations and only rebuilds the list.
    const int count = presses < 0 ? -presses : presses;
    const std::array<Date, 4> from = dt;
    const auto datesAfter = [&](int press) {
        std::array<Date, 4> d = from;
        // Moves are measured from the starting dates, not step by step: two forward presses from
        // days 1 to 4 give days 9 to 12.
        for (Date& x : d)
            x = x.addDays(4 * direction * press);
        return d;
    };
    const Date today = m_session.clock().today();
    Table& accounts = m_session.tables.table("wfAccounts");
    std::vector<std::uint32_t> rows, recnos;
    workRows(accounts, rows, recnos);

    if (count > 0 && !from[0].isEmpty() && !today.isEmpty()) {
        // Finds the press that lands the first date on today. From today + 8 with three presses
        // back, days is -8 and atToday is -8 / -4 = 2, which lies before the last press and needs
        // its own pass. With exactly two presses back, atToday equals count and forecastRows
        // stores the current balance itself. A difference not divisible by four never meets today.
        const int days = today.julian() - from[0].julian();
        const int atToday = days % 4 == 0 ? days / (4 * direction) : 0;
        if (atToday > 0 && atToday < count) {
            const std::array<Date, 4> d = datesAfter(atToday);
            m_calc.setProgressCaption(kForecastCaption);
            m_calc.calculateAll(recnos, d, false,
                                [&](std::size_t i, const std::vector<BalanceResult>& r) {
                                    if (limitFailure(r).empty()) {
                                        accounts.go(rows[i]);
                                        accounts.replace("curbalance", r[0].dateBalance);
                                    }
                                });
        }
    }
    if (count > 0) {
        // From here dt holds the final dates, which fillBKS uses for the header; `from` still
        // holds the starting ones for datesAfter.
        dt = datesAfter(count);
        std::vector<std::size_t> outside;
        forecastRows(rows, recnos, dt, today, [&](std::size_t i) { outside.push_back(i); });
        // Looking back must not change what the last press left.
        const Decimal keptBalance = dateBalance, keptNegBal = firstnegBal;
        const Date keptNegDate = firstnegdate;
        for (std::size_t i : outside) {
            bool stored = false;
            // Runs from the latest earlier press to the first and stops at the first one within
            // the limits. If none qualifies, the row keeps what it had before the move.
            for (int press = count - 1; press >= 1 && !stored; --press) {
                const std::array<Date, 4> d = datesAfter(press);
                m_calc.calculateAll({recnos[i]}, d, false,
                                    [&](std::size_t, const std::vector<BalanceResult>& r) {
                                        if (!limitFailure(r).empty())
                                            return;
                                        // Passes false because the current balance was already
                                        // handled by the separate pass for today above.
                                        storeForecast(accounts, rows[i], r, false);
                                        stored = true;
                                    });
            }
        }
        dateBalance = keptBalance;
        firstnegBal = keptNegBal;
        firstnegdate = keptNegDate;
    }
    fillBKS();
}

void AccountOverview::chooseView(const std::string& mode) {
    // Must be set before findprobs, which reads showmode to decide whether to scan. The other
    // views show balances already stored, so they only need the refill.
    showmode = mode;
    setAccOptColors();
    if (showmode == "PROBLEMS")
        findprobs();
    fillBKS();
}

bool AccountOverview::clickAccTypeLabel(int labelNo) {
    auto it = typeLabels().find(labelNo);
    // A label without a type leaves mode, colours and list untouched. For the others the result is
    // true, even when that type was already chosen.
    if (it == typeLabels().end())
        return false;
    AccTypeMode = it->second;
    setAccTYPColors();
    fillBKS();
    return true;
}

void AccountOverview::chooseHorizon(int row) {
    horizonRow = row;
    // The shortfalls must be stored before the refill, which only reads them from wfAccounts.
    findprobs();
    fillBKS();
}

// Leaves hideInactive and horizonRow as the user set them, and does not fill BKS. The filter rows
// are reset after their choices are rebuilt, so they refer to the new lists.
void AccountOverview::prepareStart() {
    mkWorkFiles();
    resetForecastDates();
    fillBGPS();
    groupRow = 1;
    currencyRow = 1;
    AccTypeMode = "ALL";
    setAccTYPColors();
}

void AccountOverview::finishStart() {
    // Comes first because choosing "FORECAST" only displays stored balances; the other way round
    // the list would show the zeros from mkWorkFiles.
    calcForecast();
    chooseView("FORECAST");
}

void AccountOverview::start() {
    prepareStart();
    finishStart();
}

// Rows count from 1, and a row outside the list gives false. The test relies on initno never being
// the number of a real account.
bool AccountOverview::isAccountLine(int row) const {
    return row >= 1 && row <= static_cast<int>(BKS.size()) &&
           BKS[row - 1].bankno != m_session.vars.number("initno");
}

std::vector<std::string> AccountOverview::listTexts() const {
    std::vector<std::string> out;
    out.reserve(BKS.size() + 1);
    // With the header at index 0, BKS row n, counted from 1, is found at index n of the result.
    out.push_back(colHeader);
    for (const ListLine& l : BKS)
        out.push_back(l.text);
    return out;
}

} // namespace cofferly::home
