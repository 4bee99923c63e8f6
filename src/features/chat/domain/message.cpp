/*
 * Turns the server's JSON into Message values and gives those values their copy, equality and
 * hash. fromJson picks raw values by key, passes them through the parse functions and fills gaps
 * with defaults or the caller's fallbacks, so an unreadable optional part ends up empty instead of
 * failing the whole message. Both time parsers share one rule for whole numbers, and the
 * integration payload and link preview share one object decoder. copyWith, operator== and qHash
 * name their fields by hand, so a field added to Message has to be considered in all three.
 */
#include "features/chat/domain/message.h"

#include "core/json/json_read.h"
#include "core/text/ecma_text.h"
#include "core/time/iso_date_time.h"

#include <QHashFunctions>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

using JsonRead::firstPresent;
using JsonRead::isPresent;

// The split between seconds and milliseconds. Read as seconds this value lies in the year 2286,
// read as milliseconds about 116 days after the epoch, so present-day times in either unit fall on
// the right side of it.
constexpr qint64 kMillisecondsFrom = 10'000'000'000LL;
// The range of representable times: 100,000,000 days either side of the epoch.
constexpr qint64 kMaxEpochMs = 8'640'000'000'000'000LL;

// The view keeps the pointer and copies nothing, so the characters must outlive it; the callers
// here pass string literals.
QLatin1StringView key(const char* k)
{
    return QLatin1StringView(k);
}

// The spelling is chosen before the value is converted: once the snake-case value is picked,
// failing to read it as text does not bring the camel-case one back.
std::optional<QString> optionalText(const QJsonObject& json, QLatin1StringView snake, QLatin1StringView camel)
{
    return JsonRead::text(firstPresent(json, {snake, camel}));
}

std::optional<qint64> optionalInt(const QJsonObject& json, QLatin1StringView snake, QLatin1StringView camel)
{
    return JsonRead::integer(firstPresent(json, {snake, camel}));
}

// "is_read" true or 1, or else the camel-case spelling exactly true.
bool flag(const QJsonObject& json, QLatin1StringView snake, QLatin1StringView camel)
{
    const QJsonValue c = json.value(camel);
    return JsonRead::strictBool(json.value(snake)) || (c.isBool() && c.toBool());
}

// Brings a whole number to epoch milliseconds: 1,700,000,000 is below the split and becomes
// 1,700,000,000,000, while 1,700,000,000,000 is returned unchanged.
std::optional<qint64> epochMsOfInteger(qint64 v)
{
    // Negative numbers are always taken as seconds, so the lower bound is divided by 1000 while
    // the upper one is in milliseconds. Checking first also keeps the multiplication below within
    // 64 bits: its result lies between -8.64e15 and just under 1e13.
    if (v < -kMaxEpochMs / 1000 || v > kMaxEpochMs)
        return std::nullopt;
    return v >= kMillisecondsFrom ? v : v * 1000;
}

std::optional<QDateTime> fromEpochInteger(qint64 v)
{
    const std::optional<qint64> ms = epochMsOfInteger(v);
    if (!ms)
        return std::nullopt;
    // Qt::LocalTime decides how the instant is presented, not which instant it is; sameTime still
    // tells it apart from a UTC value.
    return QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
}

// A whole number, or a text holding one.
std::optional<qint64> wholeNumberOf(const QJsonValue& v)
{
    // isDouble is true for every JSON number, so the variant's type is what tells an integer from
    // a fraction. A value such as 1.5 is not cut to 1 here but goes on to the text route below.
    if (v.isDouble() && v.toVariant().typeId() == QMetaType::LongLong)
        return v.toInteger();
    return JsonRead::parseDecimal(JsonRead::textOrEmpty(v));
}

// The value may be the object itself or its JSON written as text. A blank text returns before the
// parser runs, and valid JSON whose top level is an array, such as "[1]", gives nothing as well.
std::optional<QJsonObject> decodeObject(const QJsonValue& v)
{
    if (v.isObject())
        return v.toObject();
    if (!v.isString() || EcmaText::isBlank(v.toString()))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(v.toString().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// Two invalid times count as equal, and an invalid one never equals a valid one. For valid times
// only UTC against non-UTC matters, so a local time and a fixed-offset time at the same instant
// are equal, but neither equals the UTC form.
bool sameTime(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid() || !b.isValid())
        return a.isValid() == b.isValid();
    return a.toMSecsSinceEpoch() == b.toMSecsSinceEpoch() && (a.timeSpec() == Qt::UTC) == (b.timeSpec() == Qt::UTC);
}

// Mixes in whether a value is present, so that an absent field and a present zero or empty text
// feed different input to the hash.
template<typename T>
size_t hashOptional(const std::optional<T>& v, size_t seed)
{
    return v ? qHashMulti(seed, true, *v) : qHash(false, seed);
}

} // namespace

// The text is built once, on the first call, and lives until the program ends, so callers may keep
// the reference.
const QString& Message::systemSender()
{
    static const QString sender = QStringLiteral("__system__");
    return sender;
}

// Starts from a full copy, so fields that MessageChanges lacks carry over. Presence alone decides:
// a given but empty text or reaction list still replaces the current value.
Message Message::copyWith(const MessageChanges& c) const
{
    Message m = *this;
    if (c.id)
        m.id = c.id;
    if (c.fileName)
        m.fileName = c.fileName;
    if (c.timestamp)
        m.timestamp = *c.timestamp;
    if (c.status)
        m.status = *c.status;
    if (c.linkPreview)
        m.linkPreview = c.linkPreview;
    if (c.myReaction)
        m.myReaction = c.myReaction;
    if (c.reactions)
        m.reactions = *c.reactions;
    if (c.isFavorite)
        m.isFavorite = *c.isFavorite;
    return m;
}

// A whole number settles the result: when it is out of range the answer is nothing, and the
// date-time reading at the end is not tried.
std::optional<QDateTime> Message::parseTimestamp(const QJsonValue& v)
{
    if (!isPresent(v))
        return std::nullopt;
    // A whole number written as text (servers often quote numbers) is an epoch time too;
    // read as a date it would become a year in the far future.
    if (const std::optional<qint64> n = wholeNumberOf(v))
        return fromEpochInteger(*n);
    return parseIsoDateTime(JsonRead::textOrEmpty(v));
}

// Uses the same number reading and range rule as parseTimestamp, so both agree on the instant; an
// ISO-8601 text gives nothing here.
std::optional<qint64> Message::parseEpochTimestamp(const QJsonValue& v)
{
    if (!isPresent(v))
        return std::nullopt;
    const std::optional<qint64> n = wholeNumberOf(v);
    return n ? epochMsOfInteger(*n) : std::nullopt;
}

std::optional<QJsonObject> Message::parseIntegrationPayload(const QJsonValue& v)
{
    return decodeObject(v);
}

std::optional<LinkPreview> Message::parseLinkPreview(const QJsonValue& v)
{
    const std::optional<QJsonObject> object = decodeObject(v);
    if (!object)
        return std::nullopt;
    return LinkPreview::fromJson(*object);
}

QList<MessageReaction> Message::parseReactions(const QJsonValue& v)
{
    QList<MessageReaction> out;
    if (!v.isArray())
        return out;
    for (const QJsonValue& element : v.toArray()) {
        // Elements are judged one by one, so a stray number or null in the array costs only itself
        // and the other reactions stay.
        if (!element.isObject())
            continue;
        MessageReaction r = MessageReaction::fromJson(element.toObject());
        if (!r.emoji.isEmpty())
            out.append(std::move(r));
    }
    return out;
}

Message Message::fromJson(const QJsonObject& json, qint64 fallbackConversationId, const QDateTime& fallbackTime)
{
    Message m;
    const std::optional<qint64> conversationId = optionalInt(json, key("conversation_id"), key("conversationId"));
    // An id of 0 counts as missing, so the message lands in the conversation the caller is loading
    // or listening to.
    m.conversationId = conversationId && *conversationId != 0 ? *conversationId : fallbackConversationId;
    m.id = JsonRead::integer(json.value(key("id")));
    // A missing type or status is replaced by its wire name before the lookup, so defaults take
    // the same path as values the server sent.
    m.type = messageTypeFromName(optionalText(json, key("msg_type"), key("msgType")).value_or(QStringLiteral("text")));
    m.status = messageStatusFromServer(JsonRead::text(json.value(key("status"))).value_or(QStringLiteral("sent")));
    m.sender = JsonRead::textOrEmpty(json.value(key("sender")));
    m.body = JsonRead::textOrEmpty(firstPresent(json, {key("message"), key("text"), key("preview")}));
    m.fileName = optionalText(json, key("file_name"), key("fileName"));
    m.fileMime = optionalText(json, key("file_mime"), key("fileMime"));
    m.fileSize = optionalInt(json, key("file_size"), key("fileSize"));
    m.audioDuration = optionalInt(json, key("audio_duration"), key("audioDuration"));
    m.replyToId = optionalInt(json, key("reply_to_id"), key("replyToId"));
    m.replyMissing = JsonRead::strictBool(json.value(key("reply_missing")));
    m.replySourceConversationId = JsonRead::integer(json.value(key("reply_source_conversation_id")));
    m.forwardedFrom = optionalText(json, key("forwarded_from"), key("forwardedFrom"));
    m.forwardedFromDisplayName = optionalText(json, key("forwarded_from_display_name"), key("forwardedFromDisplayName"));
    // A blank caption leaves the field absent instead of storing an empty text, which lets
    // fileCaptionForMessage report no caption for it.
    if (const std::optional<QString> caption = JsonRead::text(json.value(key("caption")))) {
        QString trimmed = EcmaText::trim(*caption);
        if (!trimmed.isEmpty())
            m.caption = std::move(trimmed);
    }
    m.isRead = flag(json, key("is_read"), key("isRead"));
    m.audioPlayed = flag(json, key("audio_played"), key("audioPlayed"));
    // One value is picked among the three keys and only that one is parsed; if it is unreadable,
    // fallbackTime is used without trying the remaining keys.
    m.timestamp = parseTimestamp(firstPresent(json, {key("ts"), key("ts_unix"), key("timestamp")})).value_or(fallbackTime);
    m.clientNonce = optionalText(json, key("client_nonce"), key("clientNonce")).value_or(QString());
    m.integrationPayload = parseIntegrationPayload(firstPresent(json, {key("integration_payload"), key("integrationPayload")}));
    m.linkPreview = parseLinkPreview(firstPresent(json, {key("link_preview"), key("linkPreview")}));
    m.editedFromId = optionalInt(json, key("edited_from_id"), key("editedFromId"));
    m.myReaction = optionalText(json, key("my_reaction"), key("myReaction"));
    m.reactions = parseReactions(json.value(key("reactions")));
    m.isFavorite = flag(json, key("is_favorite"), key("isFavorite"));
    return m;
}

// A field left out here would make messages that differ only in it compare equal, and code relying
// on the comparison would miss the change.
bool operator==(const Message& a, const Message& b)
{
    return a.id == b.id && a.conversationId == b.conversationId && a.sender == b.sender && a.body == b.body
        && a.type == b.type && a.fileName == b.fileName && a.fileMime == b.fileMime && a.fileSize == b.fileSize
        && a.audioDuration == b.audioDuration && a.replyToId == b.replyToId && a.replyMissing == b.replyMissing
        && a.replySourceConversationId == b.replySourceConversationId && a.forwardedFrom == b.forwardedFrom
        && a.forwardedFromDisplayName == b.forwardedFromDisplayName && a.caption == b.caption && a.isRead == b.isRead
        && a.audioPlayed == b.audioPlayed && sameTime(a.timestamp, b.timestamp) && a.clientNonce == b.clientNonce
        && a.status == b.status && a.integrationPayload == b.integrationPayload && a.linkPreview == b.linkPreview
        && a.editedFromId == b.editedFromId && a.myReaction == b.myReaction && a.reactions == b.reactions
        && a.isFavorite == b.isFavorite && a.localPath == b.localPath;
}

// Each step takes the previous result as its seed, so the order of the lines is part of the hash.
// Only fields that operator== compares may enter, or equal messages could land in different
// buckets.
size_t qHash(const Message& m, size_t seed)
{
    seed = hashOptional(m.id, seed);
    seed = qHashMulti(seed, m.conversationId, m.sender, m.body, int(m.type));
    seed = hashOptional(m.fileName, seed);
    seed = hashOptional(m.fileMime, seed);
    seed = hashOptional(m.fileSize, seed);
    seed = hashOptional(m.audioDuration, seed);
    seed = hashOptional(m.replyToId, seed);
    seed = qHash(m.replyMissing, seed);
    seed = hashOptional(m.replySourceConversationId, seed);
    seed = hashOptional(m.forwardedFrom, seed);
    seed = hashOptional(m.forwardedFromDisplayName, seed);
    seed = hashOptional(m.caption, seed);
    seed = qHashMulti(seed, m.isRead, m.audioPlayed);
    // For valid times these are the two things sameTime compares: the instant and the UTC flag.
    seed = qHashMulti(seed, m.timestamp.isValid() ? m.timestamp.toMSecsSinceEpoch() : 0, m.timestamp.timeSpec() == Qt::UTC);
    seed = qHashMulti(seed, m.clientNonce, int(m.status));
    // The JSON object keeps its keys sorted, so its hash does not depend on the order the
    // server wrote them in.
    seed = hashOptional(m.integrationPayload, seed);
    seed = hashOptional(m.linkPreview, seed);
    seed = hashOptional(m.editedFromId, seed);
    seed = hashOptional(m.myReaction, seed);
    // The range hash depends on order, as the list comparison in operator== does.
    seed = qHashRange(m.reactions.cbegin(), m.reactions.cend(), seed);
    seed = qHash(m.isFavorite, seed);
    return hashOptional(m.localPath, seed);
}
