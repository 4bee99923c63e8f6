/*
 * Hashes a user name in unsigned 32-bit arithmetic, because the result relies on multiplication
 * wrapping around.
 */
#include "core/conversation/dm_conversation_id.h"

qint64 dmConversationId(QStringView username)
{
    quint32 h = 0x811C9DC5u;
    for (QChar ch : username) {
        const quint32 c = ch.unicode();
        h = (h ^ (c & 0xFFu)) * 16777619u;
        if (c > 0xFFu)
            h = (h ^ (c >> 8)) * 16777619u;
    }
    return qint64(h & 0x7FFFFFFFu);
}
