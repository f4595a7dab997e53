/*
 * Answers questions about the system, its folders and its drives from environment variables,
 * /etc/os-release, /proc, /sys and /dev. Drive queries share one path: a "//server/share" name is
 * first turned into its local mount path, stat gives the device number, and that number picks the
 * entry from a freshly parsed mount table. The drive type then follows from the file-system type,
 * and the serial from the device's UUID with kernel identifiers as fallbacks. Nothing is cached,
 * so every call sees the current mounts and environment. File helpers report failure as empty
 * text, which the callers use to move on to their next source.
 */
#include "platform/LinuxSystemInfo.h"
#include "tablestore/text/Text.h"

#include <QDir>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>

namespace cofferly::platform {
namespace fs = std::filesystem;
namespace {

// Streams to the end instead of asking for a size first, since files under /proc report a size of
// 0. A missing file and an empty one both give empty text.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The size test keeps a lone "/" intact, so the root folder never becomes empty text.
std::string stripSlashes(std::string p) {
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

// mountinfo escapes blanks, tabs, newlines and backslashes as \ooo.
std::string unescapeOctal(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() &&
            std::isdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 2])) &&
            std::isdigit(static_cast<unsigned char>(s[i + 3]))) {
            // The three digits are octal: "\040" gives 0*64 + 4*8 + 0 = 32, a blank. Skipping
            // three more characters keeps the digits out of the result.
            out += char((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Matches by device number, not by path prefix, so symbolic links in the path don't matter. When
// one device is mounted at several places, the first entry in the table is returned.
std::optional<MountEntry> mountOf(const struct stat& st) {
    for (const MountEntry& m : parseMountInfo(readFile("/proc/self/mountinfo")))
        if (m.major == major(st.st_dev) && m.minor == minor(st.st_dev))
            return m;
    return std::nullopt;
}

// The UUID under /dev/disk/by-uuid whose link leads to `device`.
std::string uuidOfDevice(const std::string& device) {
    std::error_code ec;
    // Both sides are resolved to real paths before comparing, because the mount table may name a
    // device through a link such as /dev/mapper/name while the UUID link leads to /dev/dm-0.
    const fs::path target = fs::canonical(device, ec);
    if (ec)
        return {};
    for (const auto& entry : fs::directory_iterator("/dev/disk/by-uuid", ec)) {
        // A separate error code per entry: a dangling link merely fails to match and the search
        // goes on.
        std::error_code ec2;
        if (fs::canonical(entry.path(), ec2) == target && !ec2)
            return entry.path().filename().string();
    }
    return {};
}

// A network path ("//server/share/dir/") as the local path where that share
// is mounted ("/mnt/share/dir/"); empty when the share is not mounted. A
// path that names only the server matches no mount.
std::string localPathOfNetworkPath(const std::string& path) {
    const std::string wanted = text::lowerAscii(path);
    std::string best, bestRest;
    std::size_t bestLen = 0;
    for (const MountEntry& m : parseMountInfo(readFile("/proc/self/mountinfo"))) {
        const std::string src = text::lowerAscii(stripSlashes(m.source));
        if (src.rfind("//", 0) != 0 || src.size() <= 2)
            continue;
        if (wanted.compare(0, src.size(), src) != 0)
            continue;
        // The match must end at a folder boundary, otherwise a share "//srv/data" would also claim
        // "//srv/data2/x".
        if (wanted.size() > src.size() && wanted[src.size()] != '/')
            continue;
        // The longest matching source wins, so a mounted subfolder of a share beats the share
        // itself. The remainder is cut from the path as given, keeping its letter case:
        // "//srv/data/Docs/" with "//srv/data" on /mnt/d gives "/mnt/d/Docs/".
        if (src.size() > bestLen) {
            bestLen = src.size();
            best = m.mountPoint;
            bestRest = path.substr(src.size());
        }
    }
    return best.empty() ? std::string() : best + bestRest;
}

bool isRemovableBlockDevice(const struct stat& st) {
    std::error_code ec;
    const std::string sys = "/sys/dev/block/" + std::to_string(major(st.st_dev)) + ":" +
                            std::to_string(minor(st.st_dev));
    fs::path dev = fs::canonical(sys, ec);
    if (ec)
        return false;
    // A partition has no "removable" of its own: its disk (the parent) does.
    for (int up = 0; up < 2; ++up, dev = dev.parent_path()) {
        // An empty read means there is no such file at this level, which sends the loop from a
        // partition (sda1) up to its disk (sda). The file holds "0" or "1" and a newline, hence
        // the test of the first character only.
        const std::string flag = readFile((dev / "removable").string());
        if (!flag.empty())
            return flag[0] == '1';
    }
    return false;
}

} // namespace

std::vector<MountEntry> parseMountInfo(std::string_view text) {
    std::vector<MountEntry> out;
    std::istringstream in{std::string(text)};
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::vector<std::string> f;
        for (std::string w; ls >> w;)
            f.push_back(w);
        // id parent major:minor root mount-point options [optional...] - type source super
        std::size_t dash = 0;
        // Six fixed fields come first and the number of optional ones varies, so the type and
        // source can only be found from the "-". In "36 35 98:0 / /mnt/a rw - ext4 /dev/sda1 rw"
        // it is field 6, the type field 7 and the source field 8.
        for (std::size_t i = 6; i < f.size(); ++i)
            if (f[i] == "-") {
                dash = i;
                break;
            }
        // Zero means no separator was found. Passing this test also proves that fields 2 and 4,
        // read below, exist.
        if (dash == 0 || dash + 2 >= f.size())
            continue;
        const std::string& mm = f[2];
        const auto colon = mm.find(':');
        if (colon == std::string::npos)
            continue;
        MountEntry e;
        // stoul throws on text that is not a number; catching it here drops one line instead of
        // losing the whole table.
        try {
            e.major = unsigned(std::stoul(mm.substr(0, colon)));
            e.minor = unsigned(std::stoul(mm.substr(colon + 1)));
        } catch (const std::exception&) {
            continue;
        }
        e.mountPoint = unescapeOctal(f[4]);
        e.fsType = f[dash + 1];
        e.source = unescapeOctal(f[dash + 2]);
        out.push_back(std::move(e));
    }
    return out;
}

std::optional<std::uint32_t> serialFromUuid(std::string_view uuid) {
    std::string hex;
    for (char c : uuid) {
        if (c == '-')
            continue;
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
        hex += c;
    }
    // Empty text ends here too, which is how a device without a UUID reaches the fallbacks in
    // volumeSerial.
    if (hex.size() < 8)
        return std::nullopt;
    // NTFS writes its 64-bit serial as sixteen digits without dashes.
    const bool ntfs = hex.size() == 16 && uuid.find('-') == std::string_view::npos;
    // "0123456789ABCDEF" gives 89ABCDEF, while "1A2B-3C4D" gives 1A2B3C4D. Eight digits at most
    // are converted, so the value fits 32 bits.
    const std::string part = ntfs ? hex.substr(8) : hex.substr(0, 8);
    return std::uint32_t(std::stoul(part, nullptr, 16));
}

int driveTypeOfFsType(std::string_view t) {
    static constexpr std::string_view kNetwork[] = {
        "nfs", "nfs4", "cifs",      "smb3",       "smbfs", "9p",
        "afs", "ceph", "glusterfs", "fuse.sshfs", "davfs", "fuse.davfs2"};
    // Names are compared whole and case-sensitively; a type missing from the list, such as
    // "fuseblk", ends as kFixed.
    for (auto n : kNetwork)
        if (t == n)
            return drive::kRemote;
    if (t == "iso9660" || t == "udf")
        return drive::kCdRom;
    if (t == "tmpfs" || t == "ramfs")
        return drive::kRamDisk;
    return drive::kFixed;
}

LinuxSystemInfo::LinuxSystemInfo()
    : LinuxSystemInfo(
          [](const std::string& name) -> std::optional<std::string> {
              const char* v = std::getenv(name.c_str());
              if (!v)
                  return std::nullopt;
              return std::string(v);
          },
          "/etc/os-release") {}

LinuxSystemInfo::LinuxSystemInfo(Environment env, std::string osReleasePath)
    : m_env(std::move(env)), m_osRelease(std::move(osReleasePath)) {}

std::string LinuxSystemInfo::env(const std::string& name) const {
    // An empty function object counts as an environment without variables, and an unset variable
    // reads the same as an empty one.
    auto v = m_env ? m_env(name) : std::nullopt;
    return v ? *v : std::string();
}

std::string LinuxSystemInfo::home() const {
    std::string h = env("HOME");
    return h.empty() ? std::string("/") : stripSlashes(h);
}

std::string LinuxSystemInfo::osName() const {
    std::istringstream in(readFile(m_osRelease));
    std::string line, pretty, name, version;
    auto value = [](std::string v) {
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        return v;
    };
    while (std::getline(in, line)) {
        // Keys are tested at the start of the line, so "NAME=" does not pick up "PRETTY_NAME=". If
        // a key is repeated, its last line counts.
        if (line.rfind("PRETTY_NAME=", 0) == 0)
            pretty = value(line.substr(12));
        else if (line.rfind("NAME=", 0) == 0)
            name = value(line.substr(5));
        else if (line.rfind("VERSION=", 0) == 0)
            version = value(line.substr(8));
    }
    if (!pretty.empty())
        return pretty;
    if (!name.empty())
        return version.empty() ? name : name + " " + version;
    struct utsname u {};
    return uname(&u) == 0 ? std::string(u.sysname) : std::string("Linux");
}

std::string LinuxSystemInfo::osVersion() const {
    struct utsname u {};
    return uname(&u) == 0 ? std::string(u.release) : std::string();
}

// user-dirs.dirs holds lines such as XDG_DESKTOP_DIR="$HOME/Desktop".
std::string LinuxSystemInfo::userDir(const std::string& key, const std::string& fallback) const {
    std::string config = env("XDG_CONFIG_HOME");
    if (config.empty() || config[0] != '/')
        config = home() + "/.config";
    std::istringstream in(readFile(stripSlashes(config) + "/user-dirs.dirs"));
    for (std::string line; std::getline(in, line);) {
        // Including the "=" keeps a longer key with the same beginning from matching. A matching
        // line without a usable absolute path is passed over, and the fallback under the home
        // folder applies if none is left.
        if (line.rfind(key + "=", 0) != 0)
            continue;
        std::string v = line.substr(key.size() + 1);
        if (v.size() >= 2 && v.front() == '"' && v.back() == '"')
            v = v.substr(1, v.size() - 2);
        // With a home of /home/u, "$HOME/Desktop" loses its first five characters and becomes
        // /home/u/Desktop.
        if (v.rfind("$HOME", 0) == 0)
            v = home() + v.substr(5);
        if (!v.empty() && v[0] == '/')
            return stripSlashes(v);
    }
    return home() + "/" + fallback;
}

std::string LinuxSystemInfo::specialFolder(int identifier) const {
    // XDG variables count only when they hold absolute paths.
    auto xdg = [this](const std::string& name, const std::string& fallback) {
        std::string v = env(name);
        return !v.empty() && v[0] == '/' ? stripSlashes(v) : fallback;
    };
    switch (identifier) {
    case folder::kPersonal:
        return userDir("XDG_DOCUMENTS_DIR", "Documents");
    case folder::kDesktop:
        return userDir("XDG_DESKTOP_DIR", "Desktop");
    case folder::kAppData:
        return xdg("XDG_CONFIG_HOME", home() + "/.config");
    case folder::kLocalAppData:
        return xdg("XDG_DATA_HOME", home() + "/.local/share");
    case folder::kCommonAppData: {
        std::string dirs = env("XDG_DATA_DIRS");
        // Without a colon find returns npos, and substr then takes the whole text.
        std::string first = dirs.substr(0, dirs.find(':'));
        return !first.empty() && first[0] == '/' ? stripSlashes(first) : "/usr/local/share";
    }
    case folder::kProfile:
        return home();
    default:
        return {};
    }
}

int LinuxSystemInfo::driveType(const std::string& given) const {
    const std::string path = given.rfind("//", 0) == 0 ? localPathOfNetworkPath(given) : given;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return drive::kNoRoot;
    const auto m = mountOf(st);
    if (!m)
        return drive::kUnknown;
    const int t = driveTypeOfFsType(m->fsType);
    // Only a type that came out as fixed is checked for removable media; network, CD and RAM
    // results stand as they are.
    if (t == drive::kFixed && isRemovableBlockDevice(st))
        return drive::kRemovable;
    return t;
}

std::optional<std::uint32_t> LinuxSystemInfo::volumeSerial(const std::string& given) const {
    const std::string path = given.rfind("//", 0) == 0 ? localPathOfNetworkPath(given) : given;
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    if (const auto m = mountOf(st); m && m->source.rfind("/dev/", 0) == 0) {
        // Tests whether a serial exists, not its value, so a UUID serial of 0 is still returned.
        if (auto s = serialFromUuid(uuidOfDevice(m->source)))
            return s;
    }
    // No UUID (network, RAM or virtual file systems): the kernel's file-system
    // id, which stays the same while the file system is mounted.
    struct statfs sf {};
    if (::statfs(path.c_str(), &sf) == 0) {
        int v[2];
        static_assert(sizeof(v) == sizeof(sf.f_fsid));
        // The id's members are not portably named, so its bytes are copied out; the assertion
        // stops the build if the size ever differs.
        std::memcpy(v, &sf.f_fsid, sizeof(v));
        const std::uint32_t id = std::uint32_t(v[0]) ^ std::uint32_t(v[1]);
        // Zero is taken as no id, leaving the device number as the last resort.
        if (id != 0)
            return id;
    }
    return std::uint32_t(st.st_dev);
}

std::string LinuxSystemInfo::currentFolder() const {
    std::string p = QDir::currentPath().toStdString();
    // The result ends in exactly one added "/" when it had none; the root folder stays "/".
    if (p.empty() || p.back() != '/')
        p += '/';
    return p;
}

} // namespace cofferly::platform
