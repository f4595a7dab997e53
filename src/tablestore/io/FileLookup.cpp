/*
 * Finds a name's on-disk spelling, trying the exact name first and scanning the folder only if
 * that fails. File-system errors land in error codes and count as no match.
 */
#include "tablestore/io/FileLookup.h"

#include "tablestore/text/Text.h"

#include <system_error>

namespace cofferly::tablestore {

namespace fs = std::filesystem;

namespace {

bool isKind(const fs::path& p, EntryKind kind) {
    std::error_code ec;
    return kind == EntryKind::RegularFile ? fs::is_regular_file(p, ec) : fs::exists(p, ec);
}

} // namespace

std::optional<std::string> entryNameNoCase(const fs::path& folder, std::string_view name,
                                           EntryKind kind) {
    // An empty path cannot be iterated, so it becomes the current folder.
    const fs::path dir = folder.empty() ? fs::path(".") : folder;
    if (isKind(dir / name, kind))
        return std::string(name);
    std::error_code ec;
    // A failed increment sets ec, which ends the scan.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (text::equalsNoCase(entry, name) && isKind(it->path(), kind))
            return entry;
    }
    return std::nullopt;
}

} // namespace cofferly::tablestore
