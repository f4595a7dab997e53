#pragma once
// LinuxSystemInfo: SystemInfo read from the Linux system itself.
//
// Special folders follow the XDG base-directory and user-directory rules:
//   5  documents        XDG_DOCUMENTS_DIR (user-dirs.dirs), else ~/Documents
//   16 desktop          XDG_DESKTOP_DIR (user-dirs.dirs), else ~/Desktop
//   26 application data $XDG_CONFIG_HOME, else ~/.config
//   28 local app data   $XDG_DATA_HOME, else ~/.local/share
//   35 common app data  the first folder of $XDG_DATA_DIRS, else /usr/local/share
//   40 profile          $HOME
// A file system's type and serial come from /proc/self/mountinfo (the mount
// whose device holds the path) and /dev/disk/by-uuid (the device's UUID);
// a file system without a UUID gives its kernel file-system id. A network
// path ("//server/share/dir") is read where that share is mounted (the
// mount whose source is "//server/share"); an unmounted share has none.

#include "platform/SystemInfo.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cofferly::platform {

// The parts of the mount table the queries need.
struct MountEntry {
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;
    std::string fsType; // "ext4", "vfat", "nfs4", "fuse.sshfs", ...
    std::string source; // "/dev/sda1", "server:/export", "tmpfs"
};

// Parses the text of /proc/<pid>/mountinfo; lines it cannot read are skipped.
std::vector<MountEntry> parseMountInfo(std::string_view text);
// The 32-bit serial a file-system UUID stands for: a FAT "1A2B-3C4D" is the
// serial itself, an NTFS 64-bit serial gives its low 32 bits, any longer
// UUID its first eight hexadecimal digits. nullopt when it is not hexadecimal.
std::optional<std::uint32_t> serialFromUuid(std::string_view uuid);
// Drive type by the file system's type name alone: network, CD or RAM;
// kFixed for any other.
int driveTypeOfFsType(std::string_view fsType);

class LinuxSystemInfo : public SystemInfo {
public:
    using Environment = std::function<std::optional<std::string>(const std::string&)>;

    // Reads the process's environment and /etc/os-release.
    LinuxSystemInfo();
    // For tests: another environment and os-release file.
    LinuxSystemInfo(Environment env, std::string osReleasePath);

    std::string osName() const override;
    std::string osVersion() const override;
    std::string specialFolder(int identifier) const override;
    int driveType(const std::string& path) const override;
    std::optional<std::uint32_t> volumeSerial(const std::string& path) const override;
    std::string currentFolder() const override;

private:
    std::string env(const std::string& name) const;
    std::string home() const;
    std::string userDir(const std::string& key, const std::string& fallback) const;

    Environment m_env;
    std::string m_osRelease;
};

} // namespace cofferly::platform
