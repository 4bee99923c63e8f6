#pragma once

#include <QString>
#include <QStringList>

/// Whether a user name can still be taken at sign-up.
struct UsernameAvailability {
    bool available = false;
    /// Alternative names; the server sends none, so this stays empty.
    QStringList suggestions;

    bool operator==(const UsernameAvailability&) const = default;
    QString toString() const
    {
        return QStringLiteral("UsernameAvailability(available: ") + (available ? QStringLiteral("true") : QStringLiteral("false"))
               + QStringLiteral(", suggestions: [") + suggestions.join(QStringLiteral(", ")) + QStringLiteral("])");
    }
};
