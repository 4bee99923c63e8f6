#pragma once

#include "features/chat/domain/message.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

/// The rules of the messaging engine that need no state: how server JSON becomes a message,
/// which extension an offline copy gets, how a reaction changes the counts, how receipts
/// compare. Pure functions.
namespace MessageRules {

/// A message of the server's JSON; the JSON's own conversation id wins unless 0. A message
/// without a time of its own gets `now`.
Message _rawToDomain(const QJsonObject& raw, qint64 conversationId, const QDateTime& now);

/// The file extension of a message's media for the offline copy (see the downloader): the
/// lower-cased extension (1 to 8 letters or digits) of the file name, or of the body when
/// there is no file name; `fallback` when there is none.
QString _extFor(const Message& message, const QString& fallback);

/// The reactions after the user's own changed from the message's to `newReaction` ("" for
/// none): the old emoji loses one (and goes at 0), the new one gains one (added last).
Message _applyReactionLocally(const Message& message, const QString& newReaction);

/// The strength of a delivery receipt: "read" 2, "delivered" 1, anything else 0.
int receiptStrength(const QString& status);

} // namespace MessageRules
