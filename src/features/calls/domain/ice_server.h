#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

/// One STUN or TURN server of a call's peer connections, as the chat server hands it out.
struct IceServer {
    QStringList urls;
    std::optional<QString> username;   // absent when missing or empty
    std::optional<QString> credential; // absent when missing or empty

    /// "urls" is a list (each non-null element's text form) or one text; anything else
    /// gives no URL, and the server still counts.
    static IceServer fromJson(const QJsonObject& json);
    /// {"urls"} plus "username" and "credential" when present.
    QJsonObject toJson() const;

    /// The list used when the server gives none: one entry with two public STUN servers.
    /// This is the one place that names them.
    static QList<IceServer> fallback();

    bool operator==(const IceServer&) const = default;
};
