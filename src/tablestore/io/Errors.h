#pragma once
// How the table store fails. Every Failure it throws names the file and the
// operation; every sign of a damaged file goes through reportCorruption, so
// one breakpoint there catches them all.

#include "tablestore/Failure.h"

#include <string>
#include <string_view>

namespace cofferly::tablestore {

// The runtime's wording for each number the table store raises.
std::string_view errorText(int number);

// Throws Failure(number) with "<text>: <file> (<operation>)" and an optional detail.
[[noreturn]] void fail(int number, std::string_view file, std::string_view operation,
                       std::string_view detail = {});

// A length, offset or value read from a file is impossible. `number` is the
// error the caller's operation reports for damage (15 for a table, 41 for a
// memo file, 114 for an index).
[[noreturn]] void reportCorruption(int number, std::string_view file, std::string_view what);

// Failure for a file that could not be opened or looked at (errno of the
// stat or open): 1 when it is not there, 1009 "Permission denied" when it
// is there but may not be read (or a folder on its path may not be
// searched), 1002 otherwise.
[[noreturn]] void failOpen(std::string_view file, int errnum);

// Failure for a failed system call (errno): 1105 for writes, 1002 otherwise.
[[noreturn]] void failIo(bool writing, std::string_view file, std::string_view operation,
                         int errnum);

} // namespace cofferly::tablestore
