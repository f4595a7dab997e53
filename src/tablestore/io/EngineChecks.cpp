/*
 * Prints the broken rule to stderr and aborts, so no destructor or exit handler runs after a
 * violation.
 */
#include "tablestore/io/EngineChecks.h"

#include <cstdio>
#include <cstdlib>

namespace cofferly::tablestore::checks {

void violated(const char* rule, const char* condition, const char* file, int line) {
    std::fprintf(stderr, "engine rule violated: %s (%s, %s:%d)\n", rule, condition, file, line);
    std::fflush(stderr);
    std::abort();
}

} // namespace cofferly::tablestore::checks
