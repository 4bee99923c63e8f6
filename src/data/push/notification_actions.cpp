/*
 * Derives a conversation's tag, the group first: id 12 gives "kova_conv_12" whatever the sender,
 * while " Ana " without a group gives "kova_dm_ana".
 */
#include "data/push/notification_actions.h"

#include "core/text/ecma_text.h"

namespace NotificationActions {

QString conversationTag(const std::optional<QString>& sender, std::optional<qint64> groupId)
{
    if (groupId && *groupId > 0)
        return QStringLiteral("kova_conv_") + QString::number(*groupId);
    return QStringLiteral("kova_dm_") + (sender ? EcmaText::toLowerCase(EcmaText::trim(*sender)) : QString());
}

} // namespace NotificationActions
