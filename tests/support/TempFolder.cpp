/*
 * Makes a uniquely named folder through mkdtemp(), which fills in the X's in place, and deletes
 * the tree on destruction, ignoring errors rather than throwing.
 */
#include "support/TempFolder.h"

#include <stdexcept>
#include <system_error>

#include <stdlib.h>

namespace cofferly::testing {

TempFolder::TempFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "cofferly-test-XXXXXX").string();
    if (!::mkdtemp(name.data()))
        throw std::runtime_error("mkdtemp failed for " + name);
    m_path = name;
}

TempFolder::~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace cofferly::testing
