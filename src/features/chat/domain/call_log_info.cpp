#include "features/chat/domain/call_log_info.h"

#include "core/json/json_read.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QLatin1StringView kPrefix("__SYS:call_log|");

QString cancelledText(bool isGroup)
{
    return isGroup ? QStringLiteral("Cancelada no grupo") : QStringLiteral("Cancelada");
}

} // namespace

std::optional<CallLogInfo> CallLogInfo::tryParseText(QStringView body)
{
    if (!body.startsWith(kPrefix))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body.mid(kPrefix.size()).toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject json = doc.object();
    CallLogInfo info;
    info.isVideo = JsonRead::textOrEmpty(json.value(QLatin1StringView("modo"))) == u"video";
    info.est = JsonRead::textOrEmpty(json.value(QLatin1StringView("est")));
    info.dur = JsonRead::parseDecimal(JsonRead::textOrEmpty(json.value(QLatin1StringView("dur")))).value_or(0);
    info.ini = JsonRead::textOrEmpty(json.value(QLatin1StringView("ini")));
    info.isGroup = JsonRead::textOrEmpty(json.value(QLatin1StringView("tipo"))) == u"grupo";
    return info;
}

QString CallLogInfo::formatDuracao(qint64 seconds)
{
    if (seconds < 1)
        return QStringLiteral("0s");
    if (seconds < 60)
        return QString::number(seconds) + u's';
    return QString::number(seconds / 60) + u':' + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString CallLogInfo::preview() const
{
    QString status;
    if (est == u"encerrada")
        status = dur < 1 ? QStringLiteral("Encerrada") : formatDuracao(dur);
    else if (est == u"perdida")
        status = QStringLiteral("Perdida");
    else if (est == u"rejeitada")
        status = QStringLiteral("Recusada");
    else if (est == u"cancelada")
        status = cancelledText(isGroup);
    else
        status = est;
    const QString head = isVideo ? QStringLiteral("\U0001F4F9 Chamada de vídeo") : QStringLiteral("\U0001F4DE Ligação de voz");
    return head + QStringLiteral(" · ") + status;
}

QString CallLogInfo::subtitle(QStringView me) const
{
    if (est == u"encerrada" && dur > 0)
        return formatDuracao(dur);
    if (est == u"perdida")
        return isOutgoing(me) ? QStringLiteral("Não atendida") : QStringLiteral("Perdida");
    if (est == u"rejeitada")
        return QStringLiteral("Recusada");
    if (est == u"cancelada")
        return cancelledText(isGroup);
    return est;
}

bool CallLogInfo::isOutgoing(QStringView me) const
{
    return !ini.isEmpty() && ini == me;
}

bool CallLogInfo::missed() const
{
    return est == u"perdida" || est == u"rejeitada";
}
