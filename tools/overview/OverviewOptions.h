#pragma once
// The command line of cofferly-overview.

#include "tablestore/Date.h"

#include <optional>
#include <string>
#include <vector>

namespace cofferly::overview {

struct Options {
    std::string dataFolder;         // --data DIR (ends in "/")
    std::string startupFolder;      // --startup DIR: parametr's datefmt and sysissue
    Date today;                     // --today YYYY-MM-DD; empty = the system's date
    std::string view = "forecast";  // details | forecast | problems
    std::string type = "ALL";       // ALL CURRENT CC CASH SAVE OTHR
    std::string currency;           // --currency CODE
    std::optional<long long> group; // --group N (a group number)
    bool hideInactive = false;
    int horizon = 7;                    // 7 | 14 | 31 | 62
    int shift = 0;                      // presses of ">" (negative: "<")
    std::optional<std::string> edition; // --edition CODE (sysissue)
    bool pwon = false;
    std::optional<long long> dbuser; // --dbuser N, required with --pwon
    std::optional<std::string> datefmt;
    bool help = false;
};

// Parses argv; on a bad command line returns nullopt and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

extern const char* const kUsage;

// The most presses of ">" or "<" that --shift takes.
inline constexpr int kMaxShift = 1000;

} // namespace cofferly::overview
