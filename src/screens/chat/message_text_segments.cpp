#include "screens/chat/message_text_segments.h"

#include "core/text/sanitize.h"
#include "shared/markup/code_detection.h"

MessageTextSegments::MessageTextSegments(QObject* parent) : QObject(parent) {}

void MessageTextSegments::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    const QString clean = sanitizeForText(text);
    m_hasCode = messageHasCode(clean);
    m_segments.clear();
    m_pieces.clear();
    if (m_hasCode) {
        for (const MessageSegment& segment : parseMessageSegments(clean)) {
            const QVariantMap map{{QStringLiteral("text"), segment.text},
                                  {QStringLiteral("isCode"), segment.isCode},
                                  {QStringLiteral("lang"), segment.lang}};
            m_segments.append(map);
            if (segment.isCode) {
                m_pieces.append(map);
                continue;
            }
            const QString trimmed = segment.text.trimmed();
            if (!trimmed.isEmpty())
                m_pieces.append(QVariantMap{{QStringLiteral("text"), trimmed},
                                            {QStringLiteral("isCode"), false},
                                            {QStringLiteral("lang"), QString()}});
        }
    } else if (!clean.isEmpty()) {
        m_segments.append(QVariantMap{{QStringLiteral("text"), clean},
                                      {QStringLiteral("isCode"), false},
                                      {QStringLiteral("lang"), QString()}});
    }
    emit changed();
}
