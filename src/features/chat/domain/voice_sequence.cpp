#include "features/chat/domain/voice_sequence.h"

#include <QRegularExpression>

std::optional<Message> proximoAudioDaSequencia(const QList<Message>& messages, qint64 finishedId)
{
    if (finishedId <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i + 1 < messages.size(); ++i) {
        if (messages[i].id != finishedId)
            continue;
        const Message& next = messages[i + 1];
        if (next.type == MessageType::audio && next.id && *next.id >= 1)
            return next;
        return std::nullopt;
    }
    return std::nullopt;
}

QString voiceFileExtension(const std::optional<QString>& fileName, const QString& body)
{
    static const QRegularExpression extension(QStringLiteral("\\.([a-z0-9]{1,8})$"),
                                              QRegularExpression::CaseInsensitiveOption);
    const QString source = (fileName && !fileName->trimmed().isEmpty() ? *fileName : body).trimmed();
    const QRegularExpressionMatch match = extension.match(source);
    if (!match.hasMatch())
        return QStringLiteral("webm");
    return match.captured(1).toLower();
}
