#include "screens/chat/info/message_info_rules.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTimeZone>

namespace MessageInfoRules {

namespace {

QString infoTextOf(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isDouble()) {
        const double d = value.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
        return QString::number(d);
    }
    return {};
}

QList<QJsonObject> infoObjectsOf(const QJsonValue& value)
{
    QList<QJsonObject> out;
    if (!value.isArray())
        return out;
    for (const QJsonValue& item : value.toArray())
        if (item.isObject())
            out.append(item.toObject());
    return out;
}

QString infoNameOf(const QJsonObject& entry)
{
    const QString display = infoTextOf(entry.value(QStringLiteral("display_name")));
    return display.isEmpty() ? infoTextOf(entry.value(QStringLiteral("user_name"))) : display;
}

} // namespace

bool truthy(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isDouble())
        return value.toDouble() == 1;
    if (value.isString())
        return value.toString() == QStringLiteral("1") || value.toString() == QStringLiteral("true");
    return false;
}

QString formatTime(const QJsonValue& value, const QString& fallback)
{
    const QString text = infoTextOf(value).trimmed();
    if (text.isEmpty())
        return fallback;
    QString iso = text;
    if (!iso.contains(QLatin1Char('T'))) {
        const qsizetype space = iso.indexOf(QLatin1Char(' '));
        if (space >= 0)
            iso[space] = QLatin1Char('T');
    }
    QDateTime parsed = QDateTime::fromString(iso, Qt::ISODateWithMs);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(iso, Qt::ISODate);
    if (!parsed.isValid())
        return text;
    return parsed.toLocalTime().toString(QStringLiteral("dd/MM HH:mm"));
}

Content parse(const QJsonObject& reply)
{
    Content content;
    content.ok = reply.value(QStringLiteral("success")).toBool(false) && reply.value(QStringLiteral("success")).isBool();
    if (!content.ok)
        return content;
    const bool voice = infoTextOf(reply.value(QStringLiteral("msg_type"))) == QStringLiteral("audio");
    for (const QJsonObject& entry : infoObjectsOf(reply.value(QStringLiteral("recipients")))) {
        Row row;
        row.name = infoNameOf(entry);
        row.userName = infoTextOf(entry.value(QStringLiteral("user_name")));
        const bool played = truthy(entry.value(QStringLiteral("audio_reproduzido")));
        const bool seen = truthy(entry.value(QStringLiteral("visualizado")));
        QString state = infoTextOf(entry.value(QStringLiteral("entrega_status"))).trimmed();
        if (state.isEmpty())
            state = voice && played ? QStringLiteral("Reproduzida")
                    : seen          ? QStringLiteral("Visualizada")
                                    : QStringLiteral("Enviada");
        row.lines.append({QStringLiteral("Estado"), state});
        row.lines.append({QStringLiteral("Entregue"), formatTime(entry.value(QStringLiteral("entregue_at")), QStringLiteral("—"))});
        QString read;
        if (!seen)
            read = QStringLiteral("não");
        else if (truthy(entry.value(QStringLiteral("read_sem_hora"))))
            read = QStringLiteral("sim (sem hora exata)");
        else
            read = formatTime(entry.value(QStringLiteral("read_at")), QStringLiteral("—"));
        row.lines.append({QStringLiteral("Visualizada"), read});
        if (voice)
            row.lines.append({QStringLiteral("Reproduzido"),
                              played ? formatTime(entry.value(QStringLiteral("audio_played_at")), QStringLiteral("sim"))
                                     : QStringLiteral("não")});
        content.recipients.append(row);
    }
    for (const QJsonObject& entry : infoObjectsOf(reply.value(QStringLiteral("reactions_detail")))) {
        Row row;
        row.name = infoNameOf(entry);
        row.userName = infoTextOf(entry.value(QStringLiteral("user_name")));
        row.lines.append({QStringLiteral("Reação"), infoTextOf(entry.value(QStringLiteral("emoji")))});
        row.lines.append({QStringLiteral("Data"), formatTime(entry.value(QStringLiteral("created_at")), QStringLiteral("—"))});
        content.reactions.append(row);
    }
    return content;
}

QString reactionsTabLabel(qsizetype count)
{
    return count == 0 ? QStringLiteral("Reações") : QStringLiteral("Reações  %1").arg(count);
}

} // namespace MessageInfoRules
