#pragma once
// WebFetcher: loads an address hidden from the user and returns what came back.

#include <string>

namespace cofferly::platform {

struct WebPage {
    bool ok = false;         // a response arrived with a 2xx status
    int status = 0;          // HTTP status, 0 when none arrived
    std::string contentType; // the response's Content-Type header
    std::string body;        // raw bytes of the body
    std::string error;       // why it failed ("timed out", the network's reason)
};

class WebFetcher {
public:
    virtual ~WebFetcher() = default;
    // Waits at most timeoutMs (> 0) for the whole response.
    virtual WebPage fetch(const std::string& address, int timeoutMs) = 0;
};

} // namespace cofferly::platform
