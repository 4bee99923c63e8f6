#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

/// One API key of a company as the key list gives it. A revoked key is listed like any
/// other key.
struct ApiKey {
    qint64 id = 0;
    QString label;
    /// The visible start of the key.
    QString keyPrefix;
    QStringList scopes;

    /// Reads one object of the key list. A key of the wrong kind ("id" as text, "label" as
    /// a number...) throws JsonTypeError, failing the whole list.
    static ApiKey fromJson(const QJsonObject& json);
    /// "scopes": an object gives the names whose value is exactly true, in order; a list
    /// the text form of each element that is not null; anything else nothing.
    static QStringList scopesFrom(const QJsonValue& value);

    bool operator==(const ApiKey&) const = default;
};
