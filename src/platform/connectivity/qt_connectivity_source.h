#pragma once

#include "platform/connectivity/connectivity_source.h"

#include <QNetworkInformation>

// Connectivity from Qt's network information (NetworkManager on Linux). Without a
// backend (containers, CI, systems without NetworkManager) `listen()` and `check()`
// throw, and callers keep their optimistic assumption.
class QtConnectivitySource final : public ConnectivitySource {
    Q_OBJECT
public:
    using ConnectivitySource::ConnectivitySource;

    void listen() override;
    QCoro::Task<QStringList> check() override;

    /// Holds the platform's backend back (its plugins, the system bus) until release():
    /// meanwhile listen() is remembered and check() waits. Start-up holds it until a
    /// moment after the interface's first frame. A backend that then fails to load is reported
    /// through `failed` to those who listened.
    void hold();
    void release();

    /// The link kinds for what the backend reports: "none" when disconnected, else the
    /// kind of the transport medium ("other" when it is unknown or has no kind of its own).
    static QStringList kindsFor(QNetworkInformation::Reachability reachability,
                                QNetworkInformation::TransportMedium medium);

private:
    QNetworkInformation* backend();
    QStringList currentKinds();
    void emitCurrent();

    bool m_listening = false;
    bool m_held = false;
    bool m_listenWanted = false;

signals:
    void released();
};
