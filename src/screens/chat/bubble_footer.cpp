/*
 * Turns a message's flags, time and delivery state into footer values; on other people's messages
 * the delivery fields keep their defaults.
 */
#include "bubble_footer.h"

BubbleFooter BubbleFooter::of(const Message& message, bool isMine, bool canRetry)
{
    BubbleFooter footer;
    footer.star = message.isFavorite;
    footer.edited = message.editedFromId.has_value();
    footer.time = timeText(message.timestamp);
    if (isMine) {
        footer.tick = deriveTickStatus(message.status, message.type, message.isRead, message.audioPlayed);
        // Both conditions are needed: a delivered message stays a plain label even when canRetry
        // is true.
        footer.delivery = footer.tick == TickStatus::failed && canRetry ? Delivery::retry : Delivery::label;
    }
    return footer;
}

QString BubbleFooter::timeText(const QDateTime& timestamp)
{
    if (!timestamp.isValid())
        return {};
    return timestamp.toLocalTime().toString(QStringLiteral("HH:mm"));
}
