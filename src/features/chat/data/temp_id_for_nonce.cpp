/*
 * Hashes a nonce to a repeatable negative id, widening to signed 64 bits before negating because
 * an unsigned negation would wrap to a positive number.
 */
#include "features/chat/data/temp_id_for_nonce.h"

qint64 tempIdForNonce(QStringView nonce)
{
    quint32 h = 0x811C9DC5u;
    for (QChar ch : nonce)
        h = (h ^ (ch.unicode() & 0xFFu)) * 16777619u;
    return -qint64(h & 0x7FFFFFFFu) - 1;
}
