/*
 * Puts files into a test's programs folder, either a copy of a built plug-in or given text,
 * replacing what was there.
 */
#include "ModuleFiles.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace cofferly::testing {

bool installModule(const std::string& folder, const std::string& file, const std::string& as) {
    namespace fs = std::filesystem;
    const fs::path from = fs::path(COFFERLY_TEST_PROGS_DIR) / file;
    std::error_code ec;
    fs::copy_file(from, fs::path(folder) / (as.empty() ? file : as),
                  fs::copy_options::overwrite_existing, ec);
    // With an error_code copy_file reports failure without throwing, so the caller still gets
    // false.
    if (ec) {
        ADD_FAILURE() << "test plug-in " << from << " missing: " << ec.message();
        return false;
    }
    return true;
}

void writeTextFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

} // namespace cofferly::testing
