#pragma once
// SIGTERM, SIGINT and SIGHUP as requests to end the program: the handler
// only writes one byte to a socket pair; a QSocketNotifier on the other end
// runs the request in the event loop, where the shutdown hook can run.

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace cofferly::launcher {

class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(std::function<void()> onRequest, QObject* parent = nullptr);
    ~ShutdownSignals() override;

    bool installed() const { return m_notifier != nullptr; }

private:
    std::function<void()> m_onRequest;
    QSocketNotifier* m_notifier = nullptr;
    int m_fds[2] = {-1, -1};
};

} // namespace cofferly::launcher
