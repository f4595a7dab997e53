#pragma once
// Copies the test plug-ins into a test's own programs folder, so that each
// test decides which module files exist there.

#include <string>

namespace cofferly::testing {

// Copies "<file>" (e.g. "BS421.exe") from the built test plug-ins into
// `folder`, under the name `as` when given; false (and a test failure) when
// the plug-in is not built.
bool installModule(const std::string& folder, const std::string& file, const std::string& as = {});
// A file that is no shared object at all, under a module file's name.
void writeTextFile(const std::string& path, const std::string& text);

} // namespace cofferly::testing
