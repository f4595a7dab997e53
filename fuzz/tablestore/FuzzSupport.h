#pragma once
// Helpers shared by the table-store fuzz targets: parsers that take a path
// get the input through an anonymous in-memory file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace cofferly::fuzz {

class MemFile {
public:
    MemFile(const std::uint8_t* data, std::size_t size) {
        m_fd = ::memfd_create("fuzz", MFD_CLOEXEC);
        if (m_fd >= 0 && size > 0 && ::write(m_fd, data, size) != static_cast<ssize_t>(size)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~MemFile() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemFile(const MemFile&) = delete;
    MemFile& operator=(const MemFile&) = delete;
    bool ok() const { return m_fd >= 0; }
    std::string path() const { return "/proc/self/fd/" + std::to_string(m_fd); }

private:
    int m_fd = -1;
};

} // namespace cofferly::fuzz
