#pragma once
// QtWebFetcher: loads a page with the network access manager, waiting in a
// local event loop so that callers read the page as a plain call.

#include "platform/WebFetcher.h"

namespace cofferly::platform {

class QtWebFetcher : public WebFetcher {
public:
    // Follows redirects that do not lower security (https to http is refused).
    WebPage fetch(const std::string& address, int timeoutMs) override;
};

} // namespace cofferly::platform
