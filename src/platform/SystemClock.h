#pragma once
// SystemClock: today and now from the system's local time.

#include "platform/Clock.h"

namespace cofferly::platform {

class SystemClock : public Clock {
public:
    Date today() const override;
    DateTime now() const override;
};

} // namespace cofferly::platform
