/*
 * Tries the call-log reading first and the group-event reading second, returning whichever
 * succeeds first; an unrecognised text passes through unchanged, as do absent and empty ones.
 */
#include "features/conversations/domain/conversation_preview.h"

#include "features/chat/domain/call_log_info.h"
#include "features/chat/domain/system_event_line.h"

std::optional<QString> conversationPreview(const std::optional<QString>& preview)
{
    if (!preview || preview->isEmpty())
        return preview;
    if (const std::optional<CallLogInfo> call = CallLogInfo::tryParseText(*preview))
        return call->preview();
    if (std::optional<QString> event = systemEventLineFromText(*preview))
        return event;
    return preview;
}
