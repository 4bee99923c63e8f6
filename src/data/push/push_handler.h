#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class LocalNotifications;

/// Sets up the local-notification component with the application's notification buttons.
class PushHandler {
public:
    explicit PushHandler(std::shared_ptr<LocalNotifications> notifications);

    /// Sets the component up once: a later call does nothing, also after a failed first
    /// one. A failure is logged.
    QCoro::Task<> initialize();

private:
    std::shared_ptr<LocalNotifications> m_notifications;
    bool m_initialized = false;
};
