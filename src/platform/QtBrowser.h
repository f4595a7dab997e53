#pragma once
// QtBrowser: opens addresses with the desktop's default browser.

#include "platform/Browser.h"

namespace cofferly::platform {

class QtBrowser : public Browser {
public:
    // A web address opens as it is; a local path (absolute, or with "file:")
    // opens as a local file.
    bool open(const std::string& address) override;
};

} // namespace cofferly::platform
