#pragma once
// Clock: the one source of "today" and "now", so that dates, forecasts and
// the error file's time stamps are exact in tests.

#include "tablestore/Date.h"

namespace cofferly::platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual Date today() const = 0;
    virtual DateTime now() const = 0;
};

} // namespace cofferly::platform
