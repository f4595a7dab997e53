#include "platform/SystemInfo.h"

#include <cctype>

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

bool equalNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

int SystemInfo::specialFolderIdentifier(std::string_view name) {
    for (const Named& n : kNames)
        if (equalNoCase(n.name, name))
            return n.identifier;
    return -1;
}

std::string SystemInfo::specialFolderNamed(std::string_view name) const {
    const int id = specialFolderIdentifier(name);
    return id < 0 ? std::string() : specialFolder(id);
}

} // namespace cofferly::platform
