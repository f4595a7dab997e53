#pragma once
// A fresh folder under the system's temporary folder for one test, removed
// with everything in it when the object goes. Qt-free, for every layer's
// tests.

#include <filesystem>
#include <string>

namespace cofferly::testing {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // The folder with a trailing separator, as folder settings hold it.
    std::string folder() const { return m_path.string() + "/"; }
    // The path of `name` in the folder.
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace cofferly::testing
