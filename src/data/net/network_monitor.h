#pragma once

#include <QObject>

// Whether there is a network: some network link is up (not that the chat server answers).
class NetworkMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isOnline READ isOnline NOTIFY statusChange)
public:
    using QObject::QObject;

    /// The current belief.
    virtual bool isOnline() const = 0;

signals:
    /// Sent each time the belief changes, with the new belief; never repeats a value.
    void statusChange(bool online);
};
