#pragma once
// A small data folder and a home screen on it, for the screen's tests: four
// accounts in two currencies (one inactive, one in a group), statements and
// a few transactions, every table the screen opens, and the stand-in BS421
// module in the session's programs folder.

#include "OverviewData.h"

#include "home/model/AccountOverview.h"
#include "home/xh217/XH217S01.h"
#include "runtime/modules/ModuleHost.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <memory>
#include <string>
#include <vector>

class QListWidget;

namespace cofferly::testing {

inline const Date kToday = Date::fromYmd(2026, 6, 15); // a Monday

class HomeScreenTest : public ::testing::Test {
public:
    HomeScreenTest();
    ~HomeScreenTest() override;

    // Puts the home screen up (openScreen) and fails the test when it is not.
    home::XH217S01& open(std::uint32_t forecastLaterAbove = home::kForecastLaterAbove);
    QListWidget& list() const;
    std::vector<std::string> listed() const;
    // The lines a fresh model computes for the same state of the filters.
    std::vector<std::string> modelLines(const home::AccountOverview& like);
    // The list row showing the account `bankno` (1-based), 0 when none.
    int rowOf(int bankno) const;
    tablestore::Table& banks();
    // Seeks `bankno` in banks by its number; returns its record number.
    std::uint32_t recordOf(int bankno);

    TestSession t;
    std::unique_ptr<OverviewData> data;
    runtime::ModuleHost& host = t.session.modules();
    QPointer<home::XH217S01> form;
};

} // namespace cofferly::testing
