#pragma once

#include "core/json/ordered_json.h"

#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

// The signed-in user, as the server describes it and as the saved session keeps it.
class User {
public:
    /// The user name: the user's identity everywhere in the client.
    QString name;
    /// A display name; stays empty unless one was stored.
    QString displayName;
    /// The user may open the integrations panel.
    bool painelIntegracao = false;
    /// The address of the integrations panel.
    std::optional<QString> painelIntegracaoUrl;

    /// No user when "name" is not a non-empty text. A "displayName" or
    /// "painelIntegracaoUrl" that is present but neither a text nor null throws
    /// UserDecodeError.
    static std::optional<User> fromJson(const QJsonObject& json);
    /// The four keys in the order above; empty optional fields as null.
    OrderedJsonMembers toJson() const;
    /// toJson() as compact JSON text.
    QString toJsonText() const;
    QString toString() const;

    bool operator==(const User&) const = default;
};

class UserDecodeError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};
