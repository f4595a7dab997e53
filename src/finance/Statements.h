#pragma once
// Statement-level procedures on one account: un-reconciling every statement
// and finding the open statement.

#include "runtime/Session.h"

#include <cstdint>

namespace cofferly::finance {

// Statement number of transactions that belong to no statement yet.
inline constexpr std::int64_t kNoStatement = 999997;

// Un-reconciles every statement of the account at record `pabkrecno` of
// `banks`: all its transactions on a statement move into the first statement
// F, which becomes not reconciled; every other statement record of the
// account (marked ones included) is deleted and `laststatno` becomes F.
// Refused with "Unable to perform this operation" when the account's lowest
// statement does not exist or is not F (the first statement number among its
// transactions, 0 when none is on a statement). Returns whether it ran.
bool UndoALL(Session& session, std::uint32_t pabkrecno);

// Number of the account's last statement when it is not reconciled;
// kNoStatement when it is, or when the account has no statement.
std::int64_t IncompStat(Session& session, std::int64_t pabankno);

} // namespace cofferly::finance
