#pragma once
// Browser: opens an address (a web page or a local file) in the user's browser.

#include <string>

namespace cofferly::platform {

class Browser {
public:
    virtual ~Browser() = default;
    // False when no browser could be asked to open it.
    virtual bool open(const std::string& address) = 0;
};

} // namespace cofferly::platform
