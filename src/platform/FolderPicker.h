#pragma once
// FolderPicker: lets the user choose a folder.

#include <string>

namespace cofferly::platform {

class FolderPicker {
public:
    virtual ~FolderPicker() = default;
    // The chosen folder ending in "/", or empty text when the user cancels.
    virtual std::string pickFolder(const std::string& caption, const std::string& startFolder) = 0;
};

} // namespace cofferly::platform
