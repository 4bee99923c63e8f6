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
    if (m_hasCode) {
        for (const MessageSegment& segment : parseMessageSegments(clean))
            m_segments.append(QVariantMap{{QStringLiteral("text"), segment.text},
                                          {QStringLiteral("isCode"), segment.isCode},
                                          {QStringLiteral("lang"), segment.lang}});
    } else if (!clean.isEmpty()) {
        m_segments.append(QVariantMap{{QStringLiteral("text"), clean},
                                      {QStringLiteral("isCode"), false},
                                      {QStringLiteral("lang"), QString()}});
    }
    emit changed();
}
