#pragma once
// The one form in which every writer we know puts a number into an N or F
// field: right aligned, blanks, an optional '-', at least one digit, then
// (with decimals) the point in its fixed place and exactly `decimals`
// digits. Reading that form is the inner loop of every pass over a table,
// so it has a reader of its own that decides the whole field at once
// instead of going character by character (whose mispredicted branches and
// chain of multiplications were most of a full scan's time).

#include "tablestore/Decimal.h"

#include <optional>
#include <string_view>

namespace cofferly::tablestore {

// The field's value when `bytes` (the whole field) is in the fixed form and
// 8 to 16 bytes wide; nullopt for anything else (blank, an exponent, a
// misplaced point, stray characters, other widths), which the general
// reader then decides.
std::optional<Decimal> fixedFormNumber(std::string_view bytes, int decimals);

} // namespace cofferly::tablestore
