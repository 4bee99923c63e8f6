/*
 * Builds the one-line text of a deep link, passing each optional field through textForm.
 */
#include "data/push/push_deep_link.h"

#include "core/result/text_form.h"

QString PushDeepLink::toString() const
{
    return QStringLiteral("PushDeepLink(groupId: %1, chatUser: %2, callId: %3, callIntent: %4)")
        .arg(textForm(groupId), textForm(chatUser), textForm(callId), textForm(callIntent));
}
