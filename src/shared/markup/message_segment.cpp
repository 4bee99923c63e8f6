/*
 * Writes a segment as labelled text and hashes the same three fields its equality compares, so
 * equal segments hash alike.
 */
#include "shared/markup/message_segment.h"

QString MessageSegment::toString() const
{
    if (!isCode)
        return QStringLiteral("Text: ") + text;
    return QStringLiteral("Code(") + (lang.isEmpty() ? QStringLiteral("auto") : lang) + QStringLiteral("): ") + text;
}

size_t qHash(const MessageSegment& segment, size_t seed)
{
    return qHashMulti(seed, segment.text, segment.isCode, segment.lang);
}
