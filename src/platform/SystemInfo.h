#pragma once
// SystemInfo: what the operating system answers about itself, its special
// folders and its file systems. The runtime's folder and disk procedures
// (runtime/folders) turn these answers into the suite's own texts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly::platform {

// Special-folder identifiers, numbered as the suite's callers pass them.
namespace folder {
inline constexpr int kPersonal = 5;       // the user's documents
inline constexpr int kDesktop = 16;       // the user's desktop
inline constexpr int kAppData = 26;       // roaming application data (settings)
inline constexpr int kLocalAppData = 28;  // local application data
inline constexpr int kCommonAppData = 35; // application data shared by all users
inline constexpr int kProfile = 40;       // the user's home folder
} // namespace folder

// Drive-type numbers, as the suite stores them (mydisks.devicetype).
namespace drive {
inline constexpr int kUnknown = 0;
inline constexpr int kNoRoot = 1; // the path does not exist
inline constexpr int kRemovable = 2;
inline constexpr int kFixed = 3;
inline constexpr int kRemote = 4;
inline constexpr int kCdRom = 5;
inline constexpr int kRamDisk = 6;
} // namespace drive

class SystemInfo {
public:
    virtual ~SystemInfo() = default;
    // "Debian GNU/Linux 12 (bookworm)", or the kernel's name when unknown.
    virtual std::string osName() const = 0;
    // The kernel release ("6.1.0-18-amd64").
    virtual std::string osVersion() const = 0;
    // Absolute path of a special folder without a trailing "/"; empty when
    // the system has no folder of that identifier.
    virtual std::string specialFolder(int identifier) const = 0;
    // Type (drive::...) of the file system that holds `path`.
    virtual int driveType(const std::string& path) const = 0;
    // 32-bit serial of the file system that holds `path`; nullopt when the
    // path cannot be reached or the file system has none.
    virtual std::optional<std::uint32_t> volumeSerial(const std::string& path) const = 0;
    // The process's current folder, ending in "/".
    virtual std::string currentFolder() const = 0;

    // A special folder by its name ("APPDATA", "COMMONAPPDATA", "DESKTOP",
    // "LOCALAPPDATA", "PERSONAL", "PROFILE"; any case); empty for another name.
    std::string specialFolderNamed(std::string_view name) const;
    // The identifier of such a name; -1 for another name.
    static int specialFolderIdentifier(std::string_view name);
};

} // namespace cofferly::platform
