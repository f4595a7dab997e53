/*
 * Turns the argument list into a filled Options, or into an error text and no result. One loop
 * walks the arguments; a lambda fetches an option's value and moves the loop index on, and the
 * number, date and folder helpers convert it. Checks that involve two options wait until the loop
 * is over, so the order of the options does not matter. Values that can only be judged against the
 * opened data, such as a currency or group, are passed on with little checking here.
 */
#include "OverviewOptions.h"
#include "tablestore/text/Text.h"

#include <algorithm>
#include <charconv>

namespace cofferly::overview {

const char* const kUsage =
    "usage: cofferly-overview --data DIR [--startup DIR] [--today YYYY-MM-DD]\n"
    "         [--view details|forecast|problems] [--type ALL|CURRENT|CC|CASH|SAVE|OTHR]\n"
    "         [--currency CODE] [--group N] [--hide-inactive] [--horizon 7|14|31|62]\n"
    "         [--shift N] [--edition CODE] [--pwon --dbuser N] [--datefmt NAME]\n";

namespace {

// Accepts only a whole decimal number: "12x" stops before the end, "+5" and " 5" do not parse, and
// a value too large for long long gives an error code, so each of these comes back as nullopt.
std::optional<long long> toInt(const std::string& s) {
    long long v = 0;
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || s.empty())
        return std::nullopt;
    return v;
}

// An empty folder stays empty rather than becoming "/", so the later emptiness checks still mean
// "not given".
std::string withSlash(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// The shape is tested first, so "2024-3-5" fails on its length before substr is used, while
// "2024-02-30" has the right shape but fails as a calendar date.
std::optional<Date> isoDate(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-')
        return std::nullopt;
    auto y = toInt(s.substr(0, 4)), m = toInt(s.substr(5, 2)), d = toInt(s.substr(8, 2));
    if (!y || !m || !d || !Date::isValidYmd(int(*y), int(*m), int(*d)))
        return std::nullopt;
    return Date::fromYmd(int(*y), int(*m), int(*d));
}

} // namespace

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i past the value as well, so the loop does not read it as an option. The next
        // argument is taken as it stands, even if it begins with dashes.
        auto next = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return std::nullopt;
            }
            return args[++i];
        };
        auto bad = [&](const std::string& v) {
            error = "bad value for " + a + ": " + v;
            return std::nullopt;
        };
        // Parsing goes on after --help, so a later bad argument is still an error; only the checks
        // after the loop are dropped.
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--hide-inactive") {
            o.hideInactive = true;
        } else if (a == "--pwon") {
            o.pwon = true;
        } else if (a == "--data" || a == "--startup" || a == "--today" || a == "--view" ||
                   a == "--type" || a == "--currency" || a == "--group" || a == "--horizon" ||
                   a == "--shift" || a == "--edition" || a == "--dbuser" || a == "--datefmt") {
            auto v = next();
            if (!v)
                return std::nullopt;
            if (a == "--data") {
                o.dataFolder = withSlash(*v);
            } else if (a == "--startup") {
                o.startupFolder = withSlash(*v);
            } else if (a == "--today") {
                auto d = isoDate(*v);
                if (!d)
                    return bad(*v);
                o.today = *d;
            } else if (a == "--view") {
                if (*v != "details" && *v != "forecast" && *v != "problems")
                    return bad(*v);
                o.view = *v;
            } else if (a == "--type") {
                const std::string t = text::upperAscii(*v);
                if (t != "ALL" && t != "CURRENT" && t != "CC" && t != "CASH" && t != "SAVE" &&
                    t != "OTHR")
                    return bad(*v);
                o.type = t;
            } else if (a == "--currency") {
                o.currency = text::upperAscii(*v);
            } else if (a == "--group") {
                o.group = toInt(*v);
                if (!o.group)
                    return bad(*v);
            } else if (a == "--horizon") {
                auto h = toInt(*v);
                if (!h || (*h != 7 && *h != 14 && *h != 31 && *h != 62))
                    return bad(*v);
                o.horizon = int(*h);
            } else if (a == "--shift") {
                auto s = toInt(*v);
                // Worked out at the final dates, so the bound only keeps the
                // dates inside the calendar (about 1,100 years either way).
                if (!s || *s < -kMaxShift || *s > kMaxShift)
                    return bad(*v + " (at most " + std::to_string(kMaxShift) +
                               " presses either way)");
                o.shift = int(*s);
            } else if (a == "--edition") {
                o.edition = *v;
            } else if (a == "--dbuser") {
                auto u = toInt(*v);
                if (!u)
                    return bad(*v);
                o.dbuser = *u;
            } else if (a == "--datefmt") {
                o.datefmt = *v;
            }
        } else {
            error = "unknown argument: " + a;
            return std::nullopt;
        }
    }
    if (!o.help && o.dataFolder.empty()) {
        error = "--data DIR is required";
        return std::nullopt;
    }
    // run() in main.cpp dereferences dbuser whenever pwon is set, so it relies on this test.
    if (!o.help && o.pwon && !o.dbuser) {
        // Protection on without a user would check nobody's rights.
        error = "--pwon needs --dbuser N";
        return std::nullopt;
    }
    return o;
}

} // namespace cofferly::overview
