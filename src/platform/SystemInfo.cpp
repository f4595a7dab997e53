/*
 * Looks a folder name up in a fixed table, ignoring case, and passes the identifier found to the
 * virtual specialFolder for the path.
 */
#include "platform/SystemInfo.h"
#include "tablestore/text/Text.h"

namespace cofferly::platform {
namespace {

struct Named {
    std::string_view name;
    int identifier;
};

constexpr Named kNames[] = {
    {"APPDATA", folder::kAppData},   {"COMMONAPPDATA", folder::kCommonAppData},
    {"DESKTOP", folder::kDesktop},   {"LOCALAPPDATA", folder::kLocalAppData},
    {"PERSONAL", folder::kPersonal}, {"PROFILE", folder::kProfile},
};

} // namespace

int SystemInfo::specialFolderIdentifier(std::string_view name) {
    for (const Named& n : kNames)
        if (text::equalsNoCase(n.name, name))
            return n.identifier;
    return -1;
}

std::string SystemInfo::specialFolderNamed(std::string_view name) const {
    const int id = specialFolderIdentifier(name);
    // An unknown name gives -1 and ends here as an empty string, without reaching specialFolder;
    // "desktop" gives 16 and goes on.
    return id < 0 ? std::string() : specialFolder(id);
}

} // namespace cofferly::platform
