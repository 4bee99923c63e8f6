/*
 * Translates messages between their domain form and the cache's columns, and reads the server's
 * time values. On the way out, messageWrite fills a record and outgoingWrite builds on it;
 * structured parts become JSON text through the helpers at the top. On the way back, the
 * _rowToDomain overloads share one template that parses those texts again. No state is kept
 * between calls: the zone look-ups live in a LocalTimes object that the caller may supply to share
 * them across rows.
 */
#include "features/chat/data/message_cache_map.h"

#include "core/json/json_read.h"
#include "core/json/ordered_json.h"
#include "core/time/iso_date_time.h"
#include "core/time/local_time_zone.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// Tells the two epoch units apart by size: 1'700'000'000 is read as seconds and 1'700'000'000'000
// as milliseconds, giving the same instant. The limit itself still counts as seconds.
constexpr qint64 kMillisecondsAbove = 1'000'000'000'000LL;
// The range of representable times: 100,000,000 days either side of the epoch.
constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000LL;

// QJsonObject holds its keys sorted, so this text does not preserve the order in which they
// arrived; orderedJsonObject is used where that order matters.
QString compact(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The counts in their order, each keeping its keys' order.
std::optional<QString> reactionsText(const QList<MessageReaction>& reactions)
{
    if (reactions.isEmpty())
        return std::nullopt;
    // The array is joined by hand from finished object texts, because putting them through
    // QJsonArray would sort the keys of each object.
    QByteArrayList list;
    for (const MessageReaction& r : reactions)
        list.append(orderedJsonObject(r.toJson()));
    return QString::fromUtf8('[' + list.join(',') + ']');
}

// Missing text and malformed JSON both give an empty list, so one bad column does not stop the
// rest of the row from loading. Valid JSON that is not an array reaches parseReactions as null.
QList<MessageReaction> reactionsOfText(const std::optional<QString>& text)
{
    if (!text)
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {};
    return Message::parseReactions(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue());
}

// Wraps the stored text as a JSON string without parsing it; decoding is left to the Message
// parser that receives it.
QJsonValue textValue(const std::optional<QString>& text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

} // namespace

MessageWrite MessageCacheMap::messageWrite(const Message& m)
{
    MessageWrite w;
    w.id = m.id;
    w.conversationId = m.conversationId;
    w.sender = m.sender;
    w.body = m.body;
    w.msgType = messageTypeName(m.type);
    // An empty optional becomes an explicit null here, unlike an absent value, which makes the
    // cache keep the stored column. Callers that must not clear a column switch it to absent
    // afterwards, as MessageEventIntake does.
    w.fileName = Value<QString>::fromOptional(m.fileName);
    w.fileMime = Value<QString>::fromOptional(m.fileMime);
    w.fileSize = Value<qint64>::fromOptional(m.fileSize);
    w.audioDuration = Value<qint64>::fromOptional(m.audioDuration);
    w.replyToId = Value<qint64>::fromOptional(m.replyToId);
    w.replyMissing = m.replyMissing;
    w.replySourceConversationId = Value<qint64>::fromOptional(m.replySourceConversationId);
    w.forwardedFrom = Value<QString>::fromOptional(m.forwardedFrom);
    w.forwardedFromDisplayName = Value<QString>::fromOptional(m.forwardedFromDisplayName);
    w.caption = Value<QString>::fromOptional(m.caption);
    w.isRead = m.isRead;
    w.audioPlayed = m.audioPlayed;
    // Integer division drops the milliseconds: 1'700'000'000'123 is passed on as 1'700'000'000.
    w.timestamp = MessageWrite::millisOfServerTime(m.timestamp.toMSecsSinceEpoch() / 1000);
    w.clientNonce = m.clientNonce;
    w.status = messageStatusName(m.status);
    if (m.integrationPayload)
        w.integrationPayload = compact(*m.integrationPayload);
    w.linkPreview = m.linkPreview ? Value<QString>(QString::fromUtf8(orderedJsonObject(m.linkPreview->toJson())))
                                  : Value<QString>::null();
    w.editedFromId = m.editedFromId;
    w.myReaction = m.myReaction;
    w.reactionsJson = reactionsText(m.reactions);
    w.isFavorite = m.isFavorite;
    return w;
}

MessageWrite MessageCacheMap::outgoingWrite(
    const Message& message, const std::optional<QString>& receiver, const std::optional<QString>& localPath)
{
    MessageWrite w = messageWrite(message);
    // Replaces the whole-second time set by messageWrite, so this must come after that call.
    w.timestamp = MessageWrite::millisOfServerTime(message.timestamp.toMSecsSinceEpoch());
    if (receiver && !receiver->isEmpty())
        w.receiver = *receiver;
    if (localPath && !localPath->isEmpty())
        w.localPath = *localPath;
    return w;
}

namespace {

// A const row gives copies of its texts (shared, no bytes copied); a row handed over gives them up.
template <typename Row>
Message messageOfRow(Row&& row, LocalTimeZone::LocalTimes& times)
{
    Message m;
    m.id = row.id;
    m.conversationId = row.conversationId;
    m.sender = std::move(row.sender);
    // A null body leaves the new message's own default in place; the client nonce below is treated
    // likewise.
    if (row.body)
        m.body = std::move(*row.body);
    m.type = messageTypeFromName(row.msgType);
    m.fileName = std::move(row.fileName);
    m.fileMime = std::move(row.fileMime);
    m.fileSize = row.fileSize;
    m.audioDuration = row.audioDuration;
    m.replyToId = row.replyToId;
    m.replyMissing = row.replyMissing;
    m.replySourceConversationId = row.replySourceConversationId;
    m.forwardedFrom = std::move(row.forwardedFrom);
    m.forwardedFromDisplayName = std::move(row.forwardedFromDisplayName);
    m.caption = std::move(row.caption);
    m.isRead = row.isRead;
    m.audioPlayed = row.audioPlayed;
    // In the system's zone read once (see LocalTimeZone): a page of rows costs no
    // file-system call per row, and one question to the zone per offset span.
    m.timestamp = times.fromMSecsSinceEpoch(std::clamp(row.timestamp, -kMaxEpochMs, kMaxEpochMs));
    if (row.clientNonce)
        m.clientNonce = std::move(*row.clientNonce);
    m.status = messageStatusFromName(row.status);
    // No text is no object (nothing to parse).
    if (row.integrationPayload)
        m.integrationPayload = Message::parseIntegrationPayload(textValue(row.integrationPayload));
    if (row.linkPreview)
        m.linkPreview = Message::parseLinkPreview(textValue(row.linkPreview));
    m.editedFromId = row.editedFromId;
    m.myReaction = std::move(row.myReaction);
    m.reactions = reactionsOfText(row.reactionsJson);
    m.isFavorite = row.isFavorite;
    m.localPath = std::move(row.localPath);
    return m;
}

} // namespace

// The zone look-ups last for this one call, so a loop over many rows should use the overload that
// takes `times`.
Message MessageCacheMap::_rowToDomain(const MessageCacheRow& row)
{
    LocalTimeZone::LocalTimes times;
    return messageOfRow(row, times);
}

Message MessageCacheMap::_rowToDomain(MessageCacheRow&& row)
{
    LocalTimeZone::LocalTimes times;
    return messageOfRow(std::move(row), times);
}

Message MessageCacheMap::_rowToDomain(MessageCacheRow&& row, LocalTimeZone::LocalTimes& times)
{
    return messageOfRow(std::move(row), times);
}

std::optional<QDateTime> MessageCacheMap::_parseTs(const QJsonValue& value)
{
    if (!JsonRead::isPresent(value))
        return std::nullopt;
    // isDouble() holds for any JSON number, so the variant's type picks out the whole ones. A
    // value such as 1.5, or digits inside a string, goes to the ISO reader below.
    if (value.isDouble() && value.toVariant().typeId() == QMetaType::LongLong) {
        const qint64 n = value.toInteger();
        if (n > kMillisecondsAbove)
            return n <= kMaxEpochMs ? std::optional(QDateTime::fromMSecsSinceEpoch(n, Qt::LocalTime)) : std::nullopt;
        // Checked before multiplying, so that n * 1000 cannot overflow. No upper check is needed:
        // n is at most 1'000'000'000'000 here, which gives 10^15 milliseconds, well below
        // kMaxEpochMs.
        if (n < -kMaxEpochMs / 1000)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(n * 1000, Qt::LocalTime);
    }
    return parseIsoDateTime(JsonRead::textOrEmpty(value));
}
