#pragma once
// Finding a file whose name differs in case from the one asked for. The
// other programs of the suite run where file names ignore case, so a table
// written as "PARAMETR.DBF" or "Categories.CDX" is the same file as
// "parametr.dbf"; names compare with ASCII folding (text/Text.h).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace cofferly::tablestore {

enum class EntryKind {
    Any,         // whatever the entry is
    RegularFile, // only regular files (or links to them)
};

// The name, as it is on disk, of the entry of `folder` called `name` without
// regard to case: `name` itself when it exists, otherwise the first entry in
// the folder's own order that matches. Nothing when none matches or the
// folder cannot be read.
std::optional<std::string> entryNameNoCase(const std::filesystem::path& folder,
                                           std::string_view name, EntryKind kind = EntryKind::Any);

} // namespace cofferly::tablestore
