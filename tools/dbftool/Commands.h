#pragma once
// dbftool's commands. Each prints to `out` (problems and failures to `err`)
// and returns the process exit code: 0 done, 1 verify found problems,
// 2 usage error, 3 failure (with the failure's number and message).

#include <iosfwd>
#include <string>
#include <vector>

namespace cofferly::dbftool {

int run(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
        std::ostream& err);

} // namespace cofferly::dbftool
