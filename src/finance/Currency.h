#pragma once
// Currency conversion through a public converter page.
//
// Settings (session variables, created with their defaults when missing):
//   puconvaddr  scheme and host of the converter, from the field of that
//               name in the start-up folder's syspaths ("" until the user
//               fills it in; with no address nothing is fetched and the box
//               kNoConverterText says which setting is missing)
//   supportcontact  the support contact that failure messages quote (shared
//               with the error traps, same default)

#include "runtime/Session.h"
#include "runtime/traps/ErrorTraps.h"
#include "tablestore/Decimal.h"

#include <optional>
#include <string>

namespace cofferly::finance {

inline constexpr const char* kConverterAddressVar = "puconvaddr";
inline constexpr const char* kSupportContactVar = "supportcontact";
inline constexpr const char* kConverterPath = "/finance/converter";
inline constexpr int kConverterTimeoutMs = 30000;
inline constexpr const char* kNoConverterText =
    "Currency conversion is not set up.\n\n"
    "Enter the address of a currency converter in the setting puconvaddr\n"
    "(the table syspaths in the start-up folder).";

// Why a page text gave no rate.
enum class RateFailure { None, NoEquals, NoPoint };

// The rate in a converter reply's text: after the first "=", around the
// first "." that follows, the whole part is the character just before the
// point (whatever it is) with the digits just before it, the fraction the
// digits just after it; the value is read as the runtime's VAL() reads it.
// nullopt with the reason when there is no "=" or no "." after it.
std::optional<Decimal> rateFromText(const std::string& text, RateFailure* why = nullptr);

// The address asked for converting one `mc1` into `mc2`; the codes are
// percent-encoded so that they cannot change the request.
std::string converterAddress(Session& session, const std::string& mc1, const std::string& mc2);

// The value of one unit of `mc1` in `mc2`, or 0 on any failure (each one
// shown). `timeoutMs` is how long to wait for the page.
Decimal convertMoney(Session& session, const std::string& mc1, const std::string& mc2,
                     int timeoutMs = kConverterTimeoutMs);

} // namespace cofferly::finance
