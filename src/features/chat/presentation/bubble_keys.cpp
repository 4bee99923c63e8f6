#include "bubble_keys.h"

namespace {

qint64 bubbleKeyMicros(const QDateTime& timestamp)
{
    return timestamp.isValid() ? timestamp.toMSecsSinceEpoch() * 1000 : 0;
}

} // namespace

namespace BubbleKeys {

QString messageKey(const Message& message)
{
    if (message.id && *message.id >= 1)
        return QStringLiteral("msg-id-") + QString::number(*message.id);
    if (!message.clientNonce.isEmpty())
        return QStringLiteral("msg-nonce-") + message.clientNonce;
    return QStringLiteral("msg-ts-") + QString::number(bubbleKeyMicros(message.timestamp));
}

QString swipeKey(const Message& message)
{
    if (message.id)
        return QStringLiteral("msg-swipe-") + QString::number(*message.id);
    return QStringLiteral("msg-swipe-") + QString::number(bubbleKeyMicros(message.timestamp)) + QLatin1Char('-')
        + message.sender;
}

} // namespace BubbleKeys
