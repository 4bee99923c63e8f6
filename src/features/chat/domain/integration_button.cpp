#include "features/chat/domain/integration_button.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

namespace {

// The text form of a JSON value as the payload's readers see it: texts as they are,
// numbers and booleans written out, objects and arrays as compact JSON, null and absent
// values empty.
QString integrationValueText(const QJsonValue& value)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        if (d == static_cast<double>(value.toInteger()))
            return QString::number(value.toInteger());
        return QString::number(d);
    }
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array: return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object: return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return {};
}

} // namespace

QString IntegrationButton::text() const
{
    if (!label.isEmpty())
        return label;
    return kind == Kind::link ? QStringLiteral("Abrir") : QStringLiteral("—");
}

QList<IntegrationButton> IntegrationButton::shownButtons(const std::optional<QJsonObject>& payload, bool hasServerId)
{
    if (!payload)
        return {};
    const QJsonValue buttons = payload->value(QLatin1String("buttons"));
    if (!buttons.isArray())
        return {};
    QList<IntegrationButton> parsed;
    for (const QJsonValue& element : buttons.toArray()) {
        if (parsed.size() == 4)
            break;
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        IntegrationButton button;
        button.id = integrationValueText(object.value(QLatin1String("id"))).trimmed();
        button.url = integrationValueText(object.value(QLatin1String("url"))).trimmed();
        const QJsonValue label = object.contains(QLatin1String("label")) ? object.value(QLatin1String("label"))
                                                                          : object.value(QLatin1String("title"));
        button.label = integrationValueText(label).trimmed();
        if (button.id.isEmpty() && button.url.isEmpty() && button.label.isEmpty())
            continue;
        if (button.label.isEmpty())
            button.label = button.id;
        parsed.append(button);
    }
    QList<IntegrationButton> shown;
    for (IntegrationButton button : parsed) {
        const QString lower = button.url.toLower();
        if (lower.startsWith(QLatin1String("http://")) || lower.startsWith(QLatin1String("https://"))) {
            button.kind = Kind::link;
        } else if (!button.id.isEmpty() && hasServerId) {
            button.kind = Kind::reply;
        } else {
            continue;
        }
        shown.append(button);
    }
    return shown;
}
