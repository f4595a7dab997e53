// cofferly-overview: opens a data folder and prints what the home screen's
// account list shows - the column header, then every list line - for one
// view, filter set and forecast position. Message boxes that the
// calculation shows go to standard error as "BOX style|title|text" with the
// line breaks of the text written as "\n"; each answers its default button
// (OK for the one-button boxes the calculation shows).

#include "OverviewOptions.h"

#include "home/model/AccountOverview.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/SystemClock.h"
#include "runtime/Session.h"
#include "tablestore/Table.h"

#include "platform/StreamDialogs.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace cofferly;

class DayClock : public platform::Clock {
public:
    explicit DayClock(Date today) : m_today(today) {}
    Date today() const override { return m_today; }
    DateTime now() const override { return DateTime(m_today, 12, 0, 0); }

private:
    Date m_today;
};

// The settings the home screen reads from the start-up folder's parametr.
void readStartupSettings(Session& session, const std::string& folder) {
    tablestore::Table& p = session.tables.open(folder + "parametr", "parametr");
    p.goTop();
    if (!p.eof()) {
        if (p.hasField("datefmt"))
            session.dates.apply(p.trimmed("datefmt"));
        if (p.hasField("sysissue"))
            session.vars.set("sysissue", Value(p.trimmed("sysissue")));
    }
    session.tables.close("parametr");
}

int run(const overview::Options& o) {
    platform::StreamDialogs dialogs(std::cerr);
    platform::SystemClock systemClock;
    DayClock clock(o.today.isEmpty() ? systemClock.today() : o.today);
    PlatformServices services;
    services.dialogs = &dialogs;
    services.clock = &clock;
    Session session(services);

    session.vars.set("fipath", Value(o.dataFolder));
    if (!o.startupFolder.empty()) {
        session.vars.set("stpath", Value(o.startupFolder));
        readStartupSettings(session, o.startupFolder);
    }
    if (o.edition)
        session.vars.set("sysissue", Value(*o.edition));
    if (o.datefmt && !session.dates.apply(*o.datefmt)) {
        std::cerr << "cofferly-overview: unknown date format: " << *o.datefmt << "\n";
        return 2;
    }
    session.vars.set("pwon", Value(o.pwon));
    session.vars.set("dbusercd", Value(static_cast<std::int64_t>(o.pwon ? *o.dbuser : 1)));

    // As the home screen loads: deleted records hidden, near search on,
    // partial text comparison.
    session.tables.settings.deletedHidden = true;
    session.tables.settings.nearSearch = true;
    session.tables.settings.exactCompare = false;
    for (const char* name :
         {"trans", "bankstat", "banks", "currency", "wsecuser", "bankgrps", "mybkgrps"})
        session.tables.open(o.dataFolder + name, name);

    home::AccountOverview view(session);
    view.hideInactive = o.hideInactive;
    for (std::size_t row = 0; row < view.REDDAYS.size(); ++row)
        if (view.REDDAYS[row].days == o.horizon)
            view.horizonRow = static_cast<int>(row) + 1;
    view.start();

    if (o.type != "ALL") {
        view.AccTypeMode = o.type;
        view.setAccTYPColors();
    }
    if (!o.currency.empty()) {
        int chosen = 0;
        for (std::size_t row = 1; row < view.MCDS.size(); ++row)
            if (view.MCDS[row].code == o.currency)
                chosen = static_cast<int>(row) + 1;
        if (chosen == 0) {
            std::cerr << "cofferly-overview: the currency list offers no " << o.currency << "\n";
            return 2;
        }
        view.currencyRow = chosen;
    }
    if (o.group) {
        int chosen = 0;
        for (std::size_t row = 1; row < view.BGPS.size(); ++row)
            if (view.BGPS[row].bankgrpno == Decimal::fromInt(*o.group))
                chosen = static_cast<int>(row) + 1;
        if (chosen == 0) {
            std::cerr << "cofferly-overview: the group list offers no group " << *o.group << "\n";
            return 2;
        }
        view.groupRow = chosen;
    }
    if (o.shift != 0)
        view.moveForecastBy(o.shift);

    if (o.view == "details")
        view.chooseView("DETS");
    else if (o.view == "problems")
        view.chooseView("PROBLEMS");
    else
        view.fillBKS();

    for (const std::string& line : view.listTexts())
        std::cout << line << "\n";
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGXFSZ, SIG_IGN); // a write past the size limit is reported, not a signal
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = cofferly::overview::parseOptions(args, error);
    if (!options) {
        std::cerr << "cofferly-overview: " << error << "\n" << cofferly::overview::kUsage;
        return 2;
    }
    if (options->help) {
        std::cout << cofferly::overview::kUsage;
        return 0;
    }
    for (const std::string* folder : {&options->dataFolder, &options->startupFolder}) {
        std::error_code ec;
        if (!folder->empty() && !std::filesystem::is_directory(*folder, ec)) {
            std::cerr << "cofferly-overview: the folder " << *folder << " does not exist\n"
                      << cofferly::overview::kUsage;
            return 2;
        }
    }
    try {
        return run(*options);
    } catch (const cofferly::Failure& f) {
        std::cerr << "cofferly-overview: error " << f.number() << ": " << f.message() << "\n";
        return 1;
    } catch (const std::exception& e) {
        // Anything else is a failure too, never a printed list.
        std::cerr << "cofferly-overview: " << e.what() << "\n";
        return 1;
    }
}
