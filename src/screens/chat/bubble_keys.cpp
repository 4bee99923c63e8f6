/*
 * Builds the strings that name a message's bubble and its swipe container, and reads a server id
 * back out of a key. keyOfServerId and serverIdOfKey spell the same prefix separately, so change
 * both together.
 */
#include "bubble_keys.h"

namespace {

// Milliseconds times 1000, so the last three digits are zeros; an invalid time gives 0.
qint64 bubbleKeyMicros(const QDateTime& timestamp)
{
    return timestamp.isValid() ? timestamp.toMSecsSinceEpoch() * 1000 : 0;
}

} // namespace

namespace BubbleKeys {

QString keyOfServerId(qint64 id)
{
    return QStringLiteral("msg-id-") + QString::number(id);
}

std::optional<qint64> serverIdOfKey(QStringView key)
{
    static constexpr QStringView prefix = u"msg-id-";
    if (!key.startsWith(prefix))
        return std::nullopt;
    bool ok = false;
    const qint64 id = key.mid(prefix.size()).toLongLong(&ok);
    // "msg-id-abc" fails to parse and "msg-id-0" is not positive, so both give nothing.
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

QString messageKey(const Message& message)
{
    if (message.id && *message.id >= 1)
        return keyOfServerId(*message.id);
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
