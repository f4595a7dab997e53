#pragma once
// Prediction switches per input screen, kept in the data folder's table
// `predicts` (created when first needed).

#include "runtime/Session.h"

#include <string>

namespace cofferly::finance {

inline constexpr int kPredictCodeWidth = 10;

// Whether predictions are on for screen `predcd`; a screen without a record
// gets one (switched on) and answers true. The answer is also left in the
// session variable `usepredict`.
bool getPredict(Session& session, const std::string& predcd);

// Switches predictions of screen `predcd` on or off. A missing table or
// record is reported and nothing changes; returns whether the switch was set.
bool chgPredict(Session& session, const std::string& predcd, bool tf);

} // namespace cofferly::finance
