#pragma once
// FaultPlan: the tests' fault hook. It counts the I/O events of the table
// store (every write, sync and named step, of every file or of the files
// whose path holds a given text) and acts at one of them: fail it, write
// it short, or kill the process there. A callback sees every named step,
// so a test can hold a writer at one (a pipe read) while another acts.

#include "tablestore/Failure.h"
#include "tablestore/io/FaultHook.h"

#include <cerrno>
#include <csignal>
#include <functional>
#include <string>
#include <unistd.h>

namespace cofferly::tablestore::test {

class FaultPlan final : public FaultHook {
public:
    enum class Act { None, Fail, Short, Kill };

    // Acts at event number `at` (1-based; 0: never).
    FaultPlan(Act act = Act::None, int at = 0, std::string pathPart = {})
        : m_act(act), m_at(at), m_pathPart(std::move(pathPart)) {}

    std::function<void(std::string_view point)> onPoint;

    int events() const { return m_events; }
    bool acted() const { return m_acted; }
    const std::string& lastPoint() const { return m_lastPoint; }

    Verdict beforeWrite(const std::string& path, std::uint64_t, std::size_t n) override {
        if (!counts(path))
            return {n, 0};
        switch (m_act) {
        case Act::Fail:
            return {0, ENOSPC};
        case Act::Short:
            return {n / 2, ENOSPC};
        case Act::Kill:
            die();
        case Act::None:
            break;
        }
        return {n, 0};
    }
    int beforeSync(const std::string& path) override {
        if (!counts(path))
            return 0;
        if (m_act == Act::Kill)
            die();
        return m_act == Act::None ? 0 : EIO;
    }
    void at(std::string_view point, const std::string& path) override {
        m_lastPoint = std::string(point);
        if (onPoint)
            onPoint(point);
        if (!counts(path))
            return;
        if (m_act == Act::Kill)
            die();
        if (m_act != Act::None)
            throw Failure(err::kWriteError, "injected failure at " + std::string(point));
    }

private:
    // True when this event is the one to act on.
    bool counts(const std::string& path) {
        if (!m_pathPart.empty() && path.find(m_pathPart) == std::string::npos)
            return false;
        if (++m_events != m_at || m_acted)
            return false;
        m_acted = true;
        return true;
    }
    [[noreturn]] static void die() {
        ::kill(::getpid(), SIGKILL);
        ::_exit(99); // not reached
    }

    Act m_act;
    int m_at;
    std::string m_pathPart;
    int m_events = 0;
    bool m_acted = false;
    std::string m_lastPoint;
};

// Sets the hook for the files opened while it lives.
class ScopedFaultHook {
public:
    explicit ScopedFaultHook(FaultHook* hook) { setFaultHookForNewFiles(hook); }
    ~ScopedFaultHook() { setFaultHookForNewFiles(nullptr); }
    ScopedFaultHook(const ScopedFaultHook&) = delete;
    ScopedFaultHook& operator=(const ScopedFaultHook&) = delete;
};

} // namespace cofferly::tablestore::test
