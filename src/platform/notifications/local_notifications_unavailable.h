#pragma once

#include <stdexcept>

/// The platform has no local notifications with actions.
class LocalNotificationsUnavailable : public std::runtime_error {
public:
    LocalNotificationsUnavailable()
        : std::runtime_error("local notifications with actions are not available on this platform")
    {
    }
};
