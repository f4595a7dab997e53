#pragma once
// The error number of the Failure a statement raises, for tests that name
// the number a call must fail with.

#include "tablestore/Failure.h"

#include <functional>
#include <string>

namespace cofferly::testing {

// The number of the Failure that `f` throws; 0 when it returns normally.
// Its message goes to `message` when one is given. Any other exception
// passes on, so that the test reports it.
inline int failureNumber(const std::function<void()>& f, std::string* message = nullptr) {
    try {
        f();
    } catch (const Failure& e) {
        if (message)
            *message = e.message();
        return e.number();
    }
    return 0;
}

} // namespace cofferly::testing
