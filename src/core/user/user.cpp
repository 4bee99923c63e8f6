#include "core/user/user.h"

#include <QJsonValue>

namespace {

std::optional<QString> optionalText(const QJsonObject& json, const QString& key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw UserDecodeError("\"" + key.toStdString() + "\" is not a text");
    return value.toString();
}

} // namespace

std::optional<User> User::fromJson(const QJsonObject& json)
{
    const QJsonValue name = json.value(QStringLiteral("name"));
    if (!name.isString() || name.toString().isEmpty())
        return std::nullopt;
    User user;
    user.name = name.toString();
    user.displayName = optionalText(json, QStringLiteral("displayName")).value_or(QString(QLatin1String("")));
    user.painelIntegracao = json.value(QStringLiteral("painelIntegracao")) == QJsonValue(true);
    user.painelIntegracaoUrl = optionalText(json, QStringLiteral("painelIntegracaoUrl"));
    return user;
}

OrderedJsonMembers User::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("displayName"), displayName.isEmpty() ? QJsonValue() : QJsonValue(displayName)},
            {QStringLiteral("painelIntegracao"), painelIntegracao},
            {QStringLiteral("painelIntegracaoUrl"), painelIntegracaoUrl ? QJsonValue(*painelIntegracaoUrl) : QJsonValue()}};
}

QString User::toJsonText() const
{
    return QString::fromUtf8(orderedJsonObject(toJson()));
}

QString User::toString() const
{
    return QStringLiteral("User(name: ") + name + QStringLiteral(", displayName: ") + displayName
           + QStringLiteral(", painelIntegracao: ") + (painelIntegracao ? QStringLiteral("true") : QStringLiteral("false"))
           + QStringLiteral(", painelIntegracaoUrl: ") + painelIntegracaoUrl.value_or(QStringLiteral("null"))
           + QLatin1Char(')');
}
