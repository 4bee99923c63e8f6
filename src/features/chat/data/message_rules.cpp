/*
 * Stateless helpers that compute their result from their arguments alone: server JSON to message,
 * file extension, reaction counts and receipt rank. Inputs are left unchanged, so a caller can
 * keep the old message to put back.
 */
#include "features/chat/data/message_rules.h"

#include "core/text/ecma_text.h"

#include <QRegularExpression>

namespace MessageRules {

Message _rawToDomain(const QJsonObject& raw, qint64 conversationId, const QDateTime& now)
{
    return Message::fromJson(raw, conversationId, now);
}

QString _extFor(const Message& message, const QString& fallback)
{
    // The dot must start the last part of the trimmed text: "a.tar.GZ" gives "gz", while
    // "a.backup2024" has ten characters after the dot and gives the fallback.
    static const QRegularExpression extension(QStringLiteral("\\.([A-Za-z0-9]{1,8})$"));
    const QString source = EcmaText::trim(message.fileName && !EcmaText::isBlank(*message.fileName) ? *message.fileName
                                                                                                      : message.body);
    const QRegularExpressionMatch match = extension.match(source);
    return match.hasMatch() ? match.captured(1).toLower() : fallback;
}

Message _applyReactionLocally(const Message& message, const QString& newReaction)
{
    QList<MessageReaction> counts = message.reactions;
    const QString old = message.myReaction.value_or(QString());
    if (!old.isEmpty()) {
        for (qsizetype i = 0; i < counts.size(); ++i) {
            if (counts[i].emoji != old)
                continue;
            // With A at 1 and B at 2, changing A to B removes A and leaves B at 3. The loop ends
            // right after the removal, so the shifted index is not used again.
            counts[i].count -= 1;
            if (counts[i].count < 1)
                counts.removeAt(i);
            break;
        }
    }
    if (!newReaction.isEmpty()) {
        bool found = false;
        for (MessageReaction& r : counts) {
            if (r.emoji == newReaction) {
                r.count += 1;
                found = true;
                break;
            }
        }
        if (!found)
            counts.append(MessageReaction{newReaction, 1});
    }
    Message out = message;
    out.myReaction = newReaction;
    out.reactions = counts;
    return out;
}

int receiptStrength(const QString& status)
{
    if (status == QLatin1String("read"))
        return 2;
    if (status == QLatin1String("delivered"))
        return 1;
    return 0;
}

} // namespace MessageRules
