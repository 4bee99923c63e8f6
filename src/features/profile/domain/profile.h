#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

/// A user's profile as "/api/profile.php" serves it: the signed-in user's own, or another
/// user's (with the signed-in user's private notes on them). An immutable value.
struct Profile {
    QString name; // never null; "" when the reply has no "name"
    std::optional<QString> displayName;
    std::optional<QString> about;
    std::optional<QString> avatarUrl; // derived from the name
    std::optional<QString> coverUrl;  // absolute
    std::optional<QDateTime> lastSeen;
    bool painel = false;
    bool viewOnly = false;
    std::optional<QString> notes;

    /// The trimmed display name when it is not empty, otherwise the user name.
    QString effectiveName() const;

    /// A copy with the given values; a value not given (none) keeps the old one, so this
    /// never clears a field.
    Profile copyWith(std::optional<QString> newDisplayName = std::nullopt, std::optional<QString> newAbout = std::nullopt,
                     std::optional<QString> newAvatarUrl = std::nullopt,
                     std::optional<QString> newCoverUrl = std::nullopt) const;

    /// Reads a reply object. "name", "display_name", "about" and "notes" must be texts or
    /// absent (null counts as absent): any other kind throws JsonTypeError. `serverBase` is
    /// the server's base address, for the avatar and cover addresses.
    static Profile fromJson(const QJsonObject& json, const QString& serverBase);

    QString toString() const;
    friend bool operator==(const Profile&, const Profile&) = default;
};

size_t qHash(const Profile& profile, size_t seed = 0);
