#pragma once

#include "data/net/network_monitor.h"
#include "platform/connectivity/connectivity_source.h"

#include <QCoro/QCoroTask>

#include <memory>

// The network belief fed by the platform's connectivity notifications. It starts online
// (optimistic), subscribes to the changes, and asks once for the current state without
// waiting for the answer; the initial answer and the notifications are each applied as
// they arrive, so the last one wins. Failures of the platform are logged and leave the
// belief as it is: at worst the monitor says online for the whole run.
class ConnectivityNetworkMonitor final : public NetworkMonitor {
    Q_OBJECT
public:
    explicit ConnectivityNetworkMonitor(std::shared_ptr<ConnectivitySource> source, QObject* parent = nullptr);
    ~ConnectivityNetworkMonitor() override;

    bool isOnline() const override { return m_online; }

    /// Ends the subscription and closes the status stream: nothing is sent afterwards.
    void dispose();

private:
    void subscribe();
    QCoro::Task<void> readInitialState();
    void apply(const QStringList& kinds);

    std::shared_ptr<ConnectivitySource> m_source;
    QMetaObject::Connection m_changes;
    QMetaObject::Connection m_errors;
    bool m_online = true;
    bool m_closed = false;
};
