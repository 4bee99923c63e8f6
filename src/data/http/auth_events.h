#pragma once

#include "core/providers/provider_container.h"

#include <QObject>

// The session-expired signal. Any reply with status 401 to a request of the shared HTTP
// client raises it; start-up marks the session expired for each one.
class AuthEvents : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void notifySessionExpired() { emit sessionExpired(); }

signals:
    void sessionExpired();
};

/// The process's one AuthEvents.
extern const Provider<AuthEvents> authEventsProvider;
