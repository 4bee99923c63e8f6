/*
 * Picks who receives a decline message, trimming before the emptiness test so that a blank inviter
 * yields to the caller.
 */
#include "features/calls/domain/call_reply_target.h"

#include "core/text/ecma_text.h"

QString callReplyTarget(const std::optional<QString>& caller, const std::optional<QString>& invitedBy)
{
    const QString inviter = invitedBy ? EcmaText::trim(*invitedBy) : QString();
    if (!inviter.isEmpty())
        return inviter;
    return caller ? EcmaText::trim(*caller) : QString();
}
