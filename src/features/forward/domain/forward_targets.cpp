#include "features/forward/domain/forward_targets.h"

#include <QJsonArray>

QJsonObject ForwardTargets::toRequestBody(qint64 messageId) const
{
    QJsonObject body{{QStringLiteral("message_id"), messageId}};
    if (!receivers.isEmpty())
        body.insert(QStringLiteral("receivers"), QJsonArray::fromStringList(receivers));
    if (!conversationIds.isEmpty()) {
        QJsonArray ids;
        for (qint64 id : conversationIds)
            ids.append(id);
        body.insert(QStringLiteral("conversation_ids"), ids);
    }
    return body;
}
