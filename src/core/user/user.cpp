#include "core/user/user.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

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

QJsonObject User::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("name"), name);
    json.insert(QStringLiteral("displayName"), displayName.isEmpty() ? QJsonValue() : QJsonValue(displayName));
    json.insert(QStringLiteral("painelIntegracao"), painelIntegracao);
    json.insert(QStringLiteral("painelIntegracaoUrl"),
                painelIntegracaoUrl ? QJsonValue(*painelIntegracaoUrl) : QJsonValue());
    return json;
}

QString User::toJsonText() const
{
    // QJsonObject sorts its keys; the saved form keeps the declared order.
    const QJsonObject json = toJson();
    QStringList members;
    for (const QString& key : {QStringLiteral("name"), QStringLiteral("displayName"), QStringLiteral("painelIntegracao"),
                              QStringLiteral("painelIntegracaoUrl")}) {
        const QByteArray pair = QJsonDocument(QJsonObject{{key, json.value(key)}}).toJson(QJsonDocument::Compact);
        members << QString::fromUtf8(pair.mid(1, pair.size() - 2)); // strip the braces
    }
    return QLatin1Char('{') + members.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString User::toString() const
{
    return QStringLiteral("User(name: ") + name + QStringLiteral(", displayName: ") + displayName
           + QStringLiteral(", painelIntegracao: ") + (painelIntegracao ? QStringLiteral("true") : QStringLiteral("false"))
           + QStringLiteral(", painelIntegracaoUrl: ") + painelIntegracaoUrl.value_or(QStringLiteral("null"))
           + QLatin1Char(')');
}
