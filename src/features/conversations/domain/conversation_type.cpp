/*
 * Converts the enum to text and back; reading what conversationTypeName wrote restores the same
 * value, since both directions fall back to dm.
 */
#include "features/conversations/domain/conversation_type.h"

QString conversationTypeName(ConversationType type)
{
    return type == ConversationType::group ? QStringLiteral("group") : QStringLiteral("dm");
}

QString textForm(ConversationType type)
{
    return QStringLiteral("ConversationType.") + conversationTypeName(type);
}

ConversationType conversationTypeFromText(QStringView text)
{
    return text == u"group" ? ConversationType::group : ConversationType::dm;
}
