#pragma once
// A temporary folder per test, removed afterwards.

#include <filesystem>
#include <random>
#include <string>

namespace cofferly::testing {

class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        m_path = std::filesystem::temp_directory_path() /
                 ("cofferly-foundation-" + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder with a trailing separator, as folder settings hold it.
    std::string folder() const { return m_path.string() + "/"; }

private:
    std::filesystem::path m_path;
};

} // namespace cofferly::testing
