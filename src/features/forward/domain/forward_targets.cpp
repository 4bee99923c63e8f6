/*
 * Builds the request body as an ordered member list; a kind of target with no entries is left out,
 * not sent as an empty array, and blank or repeated entries are kept.
 */
#include "features/forward/domain/forward_targets.h"

#include <QJsonArray>

OrderedJsonMembers ForwardTargets::toRequestBody(qint64 messageId) const
{
    OrderedJsonMembers body{{QStringLiteral("message_id"), messageId}};
    if (!receivers.isEmpty())
        body.append({QStringLiteral("receivers"), QJsonArray::fromStringList(receivers)});
    if (!conversationIds.isEmpty()) {
        QJsonArray ids;
        for (qint64 id : conversationIds)
            ids.append(id);
        body.append({QStringLiteral("conversation_ids"), ids});
    }
    return body;
}
