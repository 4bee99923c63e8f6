#pragma once

#include <QObject>

// The services that keep writing one user's data into the cache while that user is signed
// in (the live connection, the full sync). Each connects its stop to `stopping` when it is
// built; sign-out and expiry call `stopAll` before they clear the cache, so nothing of the
// user is written back afterwards.
class SessionSources : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    /// Stops every source now (each reacts synchronously).
    void stopAll() { emit stopping(); }

signals:
    void stopping();
};
