#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

// The platform's network-connectivity notifications: which kinds of network link are up.
// A kind is "wifi", "ethernet", "mobile", "vpn", "other", or "none" when no link is up.
// One source may serve several listeners; a listener subscribes by connecting to
// `changed` and `failed` after `listen()`, and unsubscribes by disconnecting.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Starts delivering changes (idempotent). Throws when the platform offers no
    /// connectivity information.
    virtual void listen() = 0;
    /// The link kinds up now. Throws when the platform cannot tell.
    virtual QCoro::Task<QStringList> check() = 0;

    /// The one rule for reading a list of kinds: some link other than "none" is up.
    /// VPN and "other" count.
    static bool hasLink(const QStringList& kinds)
    {
        for (const QString& kind : kinds)
            if (kind != QLatin1String("none"))
                return true;
        return false;
    }

signals:
    /// The link kinds up after a change.
    void changed(const QStringList& kinds);
    /// The notifications themselves failed.
    void failed(const QString& error);
};
