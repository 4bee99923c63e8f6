/*
 * Checks how a chat message is read from JSON, compared, hashed, copied and shortened for a quote,
 * along with its status, type, reactions and link preview. Rules with many inputs run as QTest
 * tables, where a _data slot supplies the rows for the slot of the same name; the rest are single
 * tests. Messages come from fresh builders, so a change made in one test does not reach another.
 * Many tests compare whole messages and so rest on the == of Message, which has two tests of its
 * own; when those fail, look there first.
 */
#include "features/chat/domain/message.h"
#include "features/chat/domain/previa_da_citacao.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>


namespace {

// Text that does not parse gives an empty object, not an error. A typing mistake in a literal
// therefore shows up as missing fields in the test that uses it.
QJsonObject obj(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// Stands in for the current time when the JSON gives no usable one. None of the time rows encodes
// this value, so a result equal to it proves that the fallback was taken.
const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1234567000, Qt::LocalTime);

// The values matter to equalityCoversEveryField, whose changes must differ from them: id 11
// against 10, conversation 4 against 3. Altering a value here can turn such a change into no
// change.
Message base()
{
    Message m;
    m.id = 10;
    m.conversationId = 3;
    m.sender = u"ana"_qs;
    m.body = u"oi"_qs;
    m.timestamp = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::LocalTime);
    m.clientNonce = u"n-1"_qs;
    m.status = MessageStatus::sent;
    return m;
}

// The body is replaced even when the argument is left out, so typed(MessageType::text) has an
// empty body and not the "oi" of base().
Message typed(MessageType type, const QString& body = QString())
{
    Message m = base();
    m.type = type;
    m.body = body;
    return m;
}

} // namespace

class MessageTest : public QObject {
    Q_OBJECT

private slots:
    // A name has two readers, one for cached messages and one for the server's. Both fall back to
    // sent for a name they do not know.
    void statusNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<MessageStatus>("fromCache");
        QTest::addColumn<MessageStatus>("fromServer");
        // The one row where the readers differ: queued is restored from the cache but becomes sent
        // when the server reports it.
        QTest::newRow("queued") << u"queued"_qs << MessageStatus::queued << MessageStatus::sent;
        QTest::newRow("sending") << u"sending"_qs << MessageStatus::sending << MessageStatus::sending;
        QTest::newRow("sent") << u"sent"_qs << MessageStatus::sent << MessageStatus::sent;
        QTest::newRow("delivered") << u"delivered"_qs << MessageStatus::delivered << MessageStatus::delivered;
        QTest::newRow("read") << u"read"_qs << MessageStatus::read << MessageStatus::read;
        QTest::newRow("failed") << u"failed"_qs << MessageStatus::failed << MessageStatus::failed;
        QTest::newRow("capital S") << u"Sent"_qs << MessageStatus::sent << MessageStatus::sent;
        // This row proves that case matters, since ignoring it would give read. "Sent" in the row
        // above cannot show that, because the fallback is sent too.
        QTest::newRow("capital R") << u"Read"_qs << MessageStatus::sent << MessageStatus::sent;
        QTest::newRow("empty") << QString() << MessageStatus::sent << MessageStatus::sent;
    }
    void statusNames()
    {
        QFETCH(QString, name);
        QFETCH(MessageStatus, fromCache);
        QFETCH(MessageStatus, fromServer);
        QCOMPARE(messageStatusFromName(name), fromCache);
        QCOMPARE(messageStatusFromServer(name), fromServer);
    }

    void statusAndTypeTextForms()
    {
        QCOMPARE(messageStatusName(MessageStatus::delivered), u"delivered"_qs);
        QCOMPARE(textForm(MessageStatus::queued), u"MessageStatus.queued"_qs);
        QCOMPARE(messageTypeName(MessageType::html), u"html"_qs);
        QCOMPARE(textForm(MessageType::image), u"MessageType.image"_qs);
        // Writing a name and reading it back must return the same status. A name missing from the
        // reader would come back as sent, which this loop catches for the other five statuses.
        for (MessageStatus s : {MessageStatus::queued, MessageStatus::sending, MessageStatus::sent,
                                MessageStatus::delivered, MessageStatus::read, MessageStatus::failed})
            QCOMPARE(messageStatusFromName(messageStatusName(s)), s);
    }

    // Names are matched exactly and anything else becomes text, so an unknown kind of message is
    // still held as a text message instead of being rejected.
    void typeNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<MessageType>("expected");
        QTest::newRow("image") << u"image"_qs << MessageType::image;
        QTest::newRow("audio") << u"audio"_qs << MessageType::audio;
        QTest::newRow("file") << u"file"_qs << MessageType::file;
        QTest::newRow("html") << u"html"_qs << MessageType::html;
        QTest::newRow("text") << u"text"_qs << MessageType::text;
        QTest::newRow("video is held as text") << u"video"_qs << MessageType::text;
        QTest::newRow("capital I") << u"Image"_qs << MessageType::text;
        QTest::newRow("empty") << QString() << MessageType::text;
    }
    void typeNames()
    {
        QFETCH(QString, name);
        QFETCH(MessageType, expected);
        QCOMPARE(messageTypeFromName(name), expected);
    }

    // The count may be a number or whole-number text; what cannot be read as such gives 0. A
    // missing emoji gives an empty text and a numeric one is turned into text.
    void reactionFromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("emoji");
        QTest::addColumn<qint64>("count");
        QTest::newRow("number") << QByteArray(R"({"emoji":"👍","count":2})") << u"👍"_qs << qint64(2);
        QTest::newRow("count as text") << QByteArray(R"({"emoji":"❤","count":"7"})") << u"❤"_qs << qint64(7);
        QTest::newRow("only a count") << QByteArray(R"({"count":2})") << QString() << qint64(2);
        QTest::newRow("missing count") << QByteArray(R"({"emoji":"x"})") << u"x"_qs << qint64(0);
        QTest::newRow("non-numeric count") << QByteArray(R"({"emoji":"x","count":"x"})") << u"x"_qs << qint64(0);
        // A fraction is refused here, giving 0 and not 2. Message ids follow another rule, where
        // 42.9 is cut to 42.
        QTest::newRow("fractional count") << QByteArray(R"({"emoji":"x","count":2.5})") << u"x"_qs << qint64(0);
        QTest::newRow("emoji as number") << QByteArray(R"({"emoji":5,"count":1})") << u"5"_qs << qint64(1);
    }
    void reactionFromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, emoji);
        QFETCH(qint64, count);
        const MessageReaction r = MessageReaction::fromJson(QJsonDocument::fromJson(json).object());
        QCOMPARE(r.emoji, emoji);
        QCOMPARE(r.count, count);
        // Sends the result through toJson and back. Counts given as text or left out must be
        // stable after the first reading.
        QCOMPARE(MessageReaction::fromJson(toJsonObject(r.toJson())), r);
    }

    void linkPreviewFromJson()
    {
        // The url keeps its outer blanks exactly as received, while the other texts are trimmed
        // and become std::nullopt when nothing is left. That is why the title of three blanks is
        // absent.
        const LinkPreview p = LinkPreview::fromJson(obj(R"({"url":"  https:\/\/x.example/a  ","title":"   ","description":" Desc ","image":"k1","site_name":"Site"})"));
        QCOMPARE(p.url, u"  https://x.example/a  "_qs);
        QCOMPARE(p.title, std::nullopt);
        QCOMPARE(p.description, std::optional<QString>(u"Desc"_qs));
        QCOMPARE(p.image, std::optional<QString>(u"k1"_qs));
        QCOMPARE(p.siteName, std::optional<QString>(u"Site"_qs));
        QVERIFY(p.hasContent());
        QCOMPARE(LinkPreview::fromJson(toJsonObject(p.toJson())), p);

        // Compares the written bytes, so it also shows that absent fields are left out of the JSON
        // and not written as null.
        const LinkPreview bare = LinkPreview::fromJson(obj(R"({"url":" u ","title":"  "})"));
        QCOMPARE(orderedJsonObject(bare.toJson()), QByteArray(R"({"url":" u "})"));
        QVERIFY(!bare.hasContent());
        QCOMPARE(LinkPreview::fromJson(QJsonObject()).url, QString());

        // A site name alone does not count as content, just as a url alone does not.
        LinkPreview siteOnly;
        siteOnly.url = u"u"_qs;
        siteOnly.siteName = u"S"_qs;
        QVERIFY(!siteOnly.hasContent());
    }

    // The result is the base, without one trailing slash, joined to the serving path with the
    // image key at its end. Without a usable key there is no address at all.
    void linkPreviewImageUrl_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> none;
        QTest::newRow("plain") << u"https://chat.example"_qs << std::optional<QString>(u"abc"_qs)
                               << std::optional<QString>(u"https://chat.example/api/serve_link_preview.php?h=abc"_qs);
        QTest::newRow("one trailing slash dropped") << u"https://chat.example/"_qs << std::optional<QString>(u"abc"_qs)
                                                   << std::optional<QString>(u"https://chat.example/api/serve_link_preview.php?h=abc"_qs);
        // Of the two trailing slashes one is removed, and the path brings its own, so two remain
        // in the result.
        QTest::newRow("only one slash dropped") << u"http://h//"_qs << std::optional<QString>(u"k"_qs)
                                               << std::optional<QString>(u"http://h//api/serve_link_preview.php?h=k"_qs);
        // This optional holds a value, but an empty one. It has to be treated like a missing key,
        // or the result would be an address ending in "h=".
        QTest::newRow("empty key") << u"https://chat.example"_qs << std::optional<QString>(QString()) << none;
        QTest::newRow("no key") << u"https://chat.example"_qs << none << none;
    }
    void linkPreviewImageUrl()
    {
        QFETCH(QString, base);
        QFETCH(std::optional<QString>, image);
        QFETCH(std::optional<QString>, expected);
        LinkPreview p;
        p.url = u"u"_qs;
        p.image = image;
        QCOMPARE(p.urlDaImagem(base), expected);
    }

    // Reading the server's JSON: one row per rule, each checked on the field it is about.
    void fromJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        // A QVariant column lets one table cover ids, texts, flags and times. An invalid QVariant
        // stands for an optional field without a value.
        QTest::addColumn<QVariant>("expected");

        // Identity and text fields
        QTest::newRow("conversation id from json") << QByteArray(R"({"conversation_id":9})") << "conversationId" << QVariant(9);
        // Zero is treated as no conversation, so the id passed by the caller, 77, is used. A
        // reader that only looked for the key would return 0.
        QTest::newRow("conversation id 0 falls back") << QByteArray(R"({"conversation_id":0})") << "conversationId" << QVariant(77);
        QTest::newRow("conversation id missing falls back") << QByteArray(R"({})") << "conversationId" << QVariant(77);
        QTest::newRow("camel conversation id") << QByteArray(R"({"conversationId":"12"})") << "conversationId" << QVariant(12);
        // A null under the first spelling counts as absent, so the search goes on to the second
        // one.
        QTest::newRow("snake null, camel used") << QByteArray(R"({"conversation_id":null,"conversationId":5})") << "conversationId" << QVariant(5);
        QTest::newRow("id integer") << QByteArray(R"({"id":42})") << "id" << QVariant(42);
        QTest::newRow("id numeric text") << QByteArray(R"({"id":"42"})") << "id" << QVariant(42);
        QTest::newRow("id real truncated") << QByteArray(R"({"id":42.9})") << "id" << QVariant(42);
        // Cutting goes toward zero, so -3.7 gives -3; rounding down would give -4.
        QTest::newRow("id negative real truncated toward zero") << QByteArray(R"({"id":-3.7})") << "id" << QVariant(-3);
        QTest::newRow("id garbage") << QByteArray(R"({"id":"4x"})") << "id" << QVariant();
        QTest::newRow("id missing") << QByteArray(R"({})") << "id" << QVariant();
        // Sender, body and nonce are plain texts, so a missing key gives an empty text. Optional
        // fields such as the id above stay without a value instead.
        QTest::newRow("sender missing") << QByteArray(R"({})") << "sender" << QVariant(u""_qs);
        QTest::newRow("sender number") << QByteArray(R"({"sender":12})") << "sender" << QVariant(u"12"_qs);
        QTest::newRow("body from message") << QByteArray(R"({"message":"a","text":"b"})") << "body" << QVariant(u"a"_qs);
        // The body is taken from message, then text, then preview, and the first one present wins.
        // A null does not count as present, as the row with a null message shows.
        QTest::newRow("body from text") << QByteArray(R"({"text":"b","preview":"c"})") << "body" << QVariant(u"b"_qs);
        QTest::newRow("body from preview") << QByteArray(R"({"preview":"c"})") << "body" << QVariant(u"c"_qs);
        QTest::newRow("body null message, text used") << QByteArray(R"({"message":null,"text":"b"})") << "body" << QVariant(u"b"_qs);
        QTest::newRow("body none") << QByteArray(R"({})") << "body" << QVariant(u""_qs);
        QTest::newRow("file name camel") << QByteArray(R"({"fileName":"a.pdf"})") << "fileName" << QVariant(u"a.pdf"_qs);
        QTest::newRow("file size text") << QByteArray(R"({"file_size":"2048"})") << "fileSize" << QVariant(2048);
        QTest::newRow("caption trimmed") << QByteArray(R"({"caption":"  hi  "})") << "caption" << QVariant(u"hi"_qs);
        QTest::newRow("caption blank is none") << QByteArray(R"({"caption":" \u00a0\u3000"})") << "caption" << QVariant();
        QTest::newRow("nonce camel") << QByteArray(R"({"clientNonce":"n"})") << "clientNonce" << QVariant(u"n"_qs);
        QTest::newRow("nonce missing") << QByteArray(R"({})") << "clientNonce" << QVariant(u""_qs);
        QTest::newRow("my reaction") << QByteArray(R"({"my_reaction":"👍"})") << "myReaction" << QVariant(u"👍"_qs);

        // Type and status
        QTest::newRow("type image") << QByteArray(R"({"msg_type":"image"})") << "type" << QVariant(u"image"_qs);
        QTest::newRow("type camel") << QByteArray(R"({"msgType":"audio"})") << "type" << QVariant(u"audio"_qs);
        QTest::newRow("type video reads text") << QByteArray(R"({"msg_type":"video"})") << "type" << QVariant(u"text"_qs);
        QTest::newRow("status read") << QByteArray(R"({"status":"read"})") << "status" << QVariant(u"read"_qs);
        // Message::fromJson uses the server's reading of a status, so queued cannot come in this
        // way; compare the two columns of statusNames.
        QTest::newRow("status queued from server reads sent") << QByteArray(R"({"status":"queued"})") << "status" << QVariant(u"sent"_qs);
        QTest::newRow("status missing reads sent") << QByteArray(R"({})") << "status" << QVariant(u"sent"_qs);

        // Message flags: only true and 1 count
        QTest::newRow("is_read true") << QByteArray(R"({"is_read":true})") << "isRead" << QVariant(true);
        QTest::newRow("is_read 1") << QByteArray(R"({"is_read":1})") << "isRead" << QVariant(true);
        QTest::newRow("is_read 1.0") << QByteArray(R"({"is_read":1.0})") << "isRead" << QVariant(true);
        QTest::newRow("is_read 2") << QByteArray(R"({"is_read":2})") << "isRead" << QVariant(false);
        QTest::newRow("is_read text 1") << QByteArray(R"({"is_read":"1"})") << "isRead" << QVariant(false);
        QTest::newRow("is_read text true") << QByteArray(R"({"is_read":"true"})") << "isRead" << QVariant(false);
        QTest::newRow("isRead true") << QByteArray(R"({"isRead":true})") << "isRead" << QVariant(true);
        // The two spellings follow different rules: is_read accepts true or the number 1, isRead
        // accepts only true.
        QTest::newRow("isRead 1 does not count") << QByteArray(R"({"isRead":1})") << "isRead" << QVariant(false);
        // The flag is set when either spelling says so. Taking the first key present, as is done
        // for the body, would give false here.
        QTest::newRow("is_read false, isRead true") << QByteArray(R"({"is_read":false,"isRead":true})") << "isRead" << QVariant(true);
        QTest::newRow("audio played 1") << QByteArray(R"({"audio_played":1})") << "audioPlayed" << QVariant(true);
        QTest::newRow("audio played yes") << QByteArray(R"({"audio_played":"yes"})") << "audioPlayed" << QVariant(false);
        QTest::newRow("favourite camel") << QByteArray(R"({"isFavorite":true})") << "isFavorite" << QVariant(true);
        QTest::newRow("reply missing 1") << QByteArray(R"({"reply_missing":1})") << "replyMissing" << QVariant(true);
        // This flag has no second spelling, unlike isRead and isFavorite, so the camel-case key
        // leaves it false.
        QTest::newRow("reply missing camel ignored") << QByteArray(R"({"replyMissing":true})") << "replyMissing" << QVariant(false);

        // Times (epoch ms of the result; local time unless a zone is given)
        QTest::newRow("ts seconds") << QByteArray(R"({"ts":1700000000})") << "timestamp" << QVariant(qint64(1700000000000));
        QTest::newRow("ts milliseconds") << QByteArray(R"({"ts":1700000000123})") << "timestamp" << QVariant(qint64(1700000000123));
        // Below 10^10 a number is taken as seconds and multiplied by 1000, giving 9999999999000.
        // One more is taken as milliseconds and stays 10000000000, so the result jumps far back at
        // this limit.
        QTest::newRow("ts just below 10^10 is seconds") << QByteArray(R"({"ts":9999999999})") << "timestamp" << QVariant(qint64(9999999999000));
        QTest::newRow("ts 10^10 is milliseconds") << QByteArray(R"({"ts":10000000000})") << "timestamp" << QVariant(qint64(10000000000));
        QTest::newRow("ts 0 is seconds") << QByteArray(R"({"ts":0})") << "timestamp" << QVariant(qint64(0));
        QTest::newRow("ts negative is seconds") << QByteArray(R"({"ts":-5})") << "timestamp" << QVariant(qint64(-5000));
        QTest::newRow("ts numeric text is seconds") << QByteArray(R"({"ts":"1700000000"})") << "timestamp" << QVariant(qint64(1700000000000));
        QTest::newRow("ts iso with zone") << QByteArray(R"({"ts":"2024-05-01T10:00:00Z"})") << "timestamp" << QVariant(qint64(1714557600000));
        QTest::newRow("ts_unix when ts missing") << QByteArray(R"({"ts_unix":1700000000})") << "timestamp" << QVariant(qint64(1700000000000));
        QTest::newRow("timestamp last") << QByteArray(R"({"timestamp":1700000000000})") << "timestamp" << QVariant(qint64(1700000000000));
        QTest::newRow("ts preferred over ts_unix") << QByteArray(R"({"ts":1,"ts_unix":2})") << "timestamp" << QVariant(qint64(1000));
        // The first key present is chosen before its value is read. An unreadable ts therefore
        // leads to the fallback time; moving on to ts_unix would give 2000.
        QTest::newRow("ts unreadable: fallback time") << QByteArray(R"({"ts":"ontem","ts_unix":2})") << "timestamp" << QVariant(kNow.toMSecsSinceEpoch());
        QTest::newRow("no time: fallback time") << QByteArray(R"({})") << "timestamp" << QVariant(kNow.toMSecsSinceEpoch());
        // Being negative, the number is taken as seconds, and multiplying by 1000 would overflow
        // 64 bits. The reader has to notice this and use the fallback instead of a wrapped value.
        QTest::newRow("ts far past: fallback time") << QByteArray(R"({"ts":-9000000000000000000})") << "timestamp" << QVariant(kNow.toMSecsSinceEpoch());
        // This one counts as milliseconds and fits into 64 bits without multiplying, so it must be
        // refused for its size as a time, not for overflow.
        QTest::newRow("ts far future: fallback time") << QByteArray(R"({"ts":9000000000000000000})") << "timestamp" << QVariant(kNow.toMSecsSinceEpoch());
        // Times with a fraction are not cut to whole seconds, in contrast to ids.
        QTest::newRow("ts fractional: fallback time") << QByteArray(R"({"ts":1700000000.5})") << "timestamp" << QVariant(kNow.toMSecsSinceEpoch());
    }
    // Each row reads a whole message with 77 and kNow as fallbacks, then looks only at the field
    // it names. A new field name in the table needs its own branch here, otherwise the row ends in
    // QFAIL.
    void fromJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const Message m = Message::fromJson(QJsonDocument::fromJson(json).object(), 77, kNow);
        // Maps an optional without a value to an invalid QVariant, which is how the table writes
        // "none".
        const auto opt = [](const auto& o) { return o ? QVariant::fromValue(*o) : QVariant(); };
        QVariant actual;
        if (field == u"conversationId")
            actual = QVariant::fromValue(m.conversationId);
        else if (field == u"id")
            actual = opt(m.id);
        else if (field == u"sender")
            actual = m.sender;
        else if (field == u"body")
            actual = m.body;
        else if (field == u"fileName")
            actual = opt(m.fileName);
        else if (field == u"fileSize")
            actual = opt(m.fileSize);
        else if (field == u"caption")
            actual = opt(m.caption);
        else if (field == u"clientNonce")
            actual = m.clientNonce;
        else if (field == u"myReaction")
            actual = opt(m.myReaction);
        else if (field == u"type")
            actual = messageTypeName(m.type);
        else if (field == u"status")
            actual = messageStatusName(m.status);
        else if (field == u"isRead")
            actual = m.isRead;
        else if (field == u"audioPlayed")
            actual = m.audioPlayed;
        else if (field == u"isFavorite")
            actual = m.isFavorite;
        else if (field == u"replyMissing")
            actual = m.replyMissing;
        else if (field == u"timestamp")
            actual = QVariant::fromValue(m.timestamp.toMSecsSinceEpoch());
        else
            QFAIL("unknown field");
        // The rows write small whole numbers as plain int. Widening them to qint64 lets the
        // comparison use 64-bit values without a cast in each row; texts, flags and invalid values
        // pass unchanged.
        if (expected.isValid() && expected.typeId() == QMetaType::Int)
            expected = QVariant::fromValue(qint64(expected.toInt()));
        QCOMPARE(actual, expected);
    }

    // Equal instants can carry different time specs, which the millisecond values in the table
    // cannot show. A number gives local time and a text with a zone gives UTC.
    void fromJsonTimeZones()
    {
        const Message local = Message::fromJson(obj(R"({"ts":1700000000})"), 1, kNow);
        QCOMPARE(local.timestamp.timeSpec(), Qt::LocalTime);
        // The offset is applied and then dropped: 10:00 at +03:00 is kept as 07:00 in UTC, not as
        // a time with an offset.
        const Message utc = Message::fromJson(obj(R"({"ts":"2024-05-01T10:00:00+03:00"})"), 1, kNow);
        QCOMPARE(utc.timestamp.timeSpec(), Qt::UTC);
        QCOMPARE(utc.timestamp.toMSecsSinceEpoch(), qint64(1714546800000));
        // Without a zone the text is read as local time, and a blank is accepted in place of the
        // T. The expected value is built in local time too, so the test does not depend on the
        // machine's zone.
        const Message noZone = Message::fromJson(obj(R"({"ts":"2024-05-01 10:00:00"})"), 1, kNow);
        QCOMPARE(noZone.timestamp, QDateTime(QDate(2024, 5, 1), QTime(10, 0), Qt::LocalTime));
    }

    void fromJsonStructuredFields()
    {
        // Mixes spellings and value kinds in one object: reply_to_id as text, audio_duration as
        // null, one camel-case key. The local_path entry must be ignored, since a path on this
        // device is not taken from the server.
        QJsonObject json =
            obj(R"({"id": 5, "conversation_id": 2, "sender": "bia", "message": "oi", "msg_type": "file","file_name": "r.pdf", "file_mime": "application/pdf", "file_size": 10, "audio_duration": null,"reply_to_id": "4", "reply_source_conversation_id": 8, "forwarded_from": "caio","forwardedFromDisplayName": "Caio", "edited_from_id": 3, "ts": 1700000000,"link_preview": {"url": "https:\/\/x", "title": "T"},"reactions": [{"emoji": "👍", "count": 2}, {"emoji": "", "count": 9}, "skip", {"emoji": "😀", "count": "1"}],"local_path": "/should/not/be/read"})");
        // Inserted after parsing so that the value is a JSON text holding an object, not a nested
        // object. Writing it inside the literal above would need a second layer of escapes.
        json.insert(u"integration_payload"_qs, QStringLiteral("{\"buttons\":[{\"label\":\"Ok\"}]}"));
        const Message m = Message::fromJson(json, 0, kNow);
        // Fields not set below keep their defaults, so the comparison also proves that localPath,
        // audioDuration and the flags were left alone.
        Message expected;
        expected.id = 5;
        expected.conversationId = 2;
        expected.sender = u"bia"_qs;
        expected.body = u"oi"_qs;
        expected.type = MessageType::file;
        expected.fileName = u"r.pdf"_qs;
        expected.fileMime = u"application/pdf"_qs;
        expected.fileSize = 10;
        expected.replyToId = 4;
        expected.replySourceConversationId = 8;
        expected.forwardedFrom = u"caio"_qs;
        expected.forwardedFromDisplayName = u"Caio"_qs;
        expected.editedFromId = 3;
        expected.timestamp = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::LocalTime);
        expected.integrationPayload = obj(R"({"buttons":[{"label":"Ok"}]})");
        LinkPreview preview;
        preview.url = u"https://x"_qs;
        preview.title = u"T"_qs;
        expected.linkPreview = preview;
        // Two of the four entries survive, in their order: the one with an empty emoji and the
        // bare text are dropped, and the count "1" becomes 1.
        expected.reactions = {{u"👍"_qs, 2}, {u"😀"_qs, 1}};
        QCOMPARE(m, expected);
    }

    // Both fields accept an object or a text that holds one. Anything else leaves the field
    // without a value, and the rest of the message is still read.
    void fromJsonPayloadAndPreviewReaders_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("hasPayload");
        QTest::addColumn<bool>("hasPreview");
        QTest::newRow("objects") << QByteArray(R"({"integration_payload":{"a":1},"link_preview":{"url":"u"}})") << true << true;
        // Escaped twice, once for C++ and once for JSON, so the parser delivers texts that must be
        // parsed again to reach the objects.
        QTest::newRow("texts holding objects") << QByteArray("{\"integration_payload\":\"{\\\"a\\\":1}\",\"link_preview\":\"{\\\"url\\\":\\\"u\\\"}\"}") << true << true;
        QTest::newRow("camel spellings") << QByteArray(R"({"integrationPayload":{"a":1},"linkPreview":{"url":"u"}})") << true << true;
        QTest::newRow("broken json texts") << QByteArray("{\"integration_payload\":\"{a\",\"link_preview\":\"{\"}") << false << false;
        // These texts are valid JSON but hold arrays, so checking only that parsing succeeded
        // would not be enough.
        QTest::newRow("texts holding arrays") << QByteArray(R"({"integration_payload":"[1]","link_preview":"[]"})") << false << false;
        QTest::newRow("blank texts") << QByteArray(R"({"integration_payload":"  ","link_preview":""})") << false << false;
        QTest::newRow("numbers") << QByteArray(R"({"integration_payload":1,"link_preview":true})") << false << false;
    }
    void fromJsonPayloadAndPreviewReaders()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, hasPayload);
        QFETCH(bool, hasPreview);
        const Message m = Message::fromJson(QJsonDocument::fromJson(json).object(), 1, kNow);
        QCOMPARE(m.integrationPayload.has_value(), hasPayload);
        QCOMPARE(m.linkPreview.has_value(), hasPreview);
        QVERIFY(m.reactions.isEmpty());
    }

    void equalityAndHash()
    {
        const Message a = base();
        QCOMPARE(a, a);

        // Builds the same payload in two key orders, once parsed and once inserted by hand. Key
        // order must not matter, and equal messages must have equal hashes or lookups in a QHash
        // would miss them.
        Message p1 = base();
        p1.integrationPayload = obj(R"({"x":1,"y":{"z":[1,2]}})");
        Message p2 = base();
        QJsonObject payload;
        payload.insert(u"y"_qs, obj(R"({"z":[1,2]})"));
        payload.insert(u"x"_qs, 1);
        p2.integrationPayload = payload;
        QCOMPARE(p1, p2);
        QCOMPARE(qHash(p1), qHash(p2));

        // Unlike payload keys, reactions are a list, so the same two in another order make a
        // different message.
        Message r1 = base();
        r1.reactions = {{u"a"_qs, 1}, {u"b"_qs, 2}};
        Message r2 = base();
        r2.reactions = {{u"b"_qs, 2}, {u"a"_qs, 1}};
        QVERIFY(!(r1 == r2));

        // Same instant, different time-zone flag: not equal.
        Message utc = base();
        // QDateTime's own == compares instants and would call these equal, so the comparison of
        // messages has to look at the time spec as well.
        utc.timestamp = a.timestamp.toUTC();
        QVERIFY(!(utc == a));

        // An absent field differs from a present empty one.
        Message emptyName = base();
        // Assigning QString() gives the optional a value, which std::optional keeps apart from
        // having none.
        emptyName.fileName = QString();
        QVERIFY(!(emptyName == a));

        Message path = base();
        path.localPath = u"/tmp/x"_qs;
        QVERIFY(!(path == a));
    }

    void equalityCoversEveryField()
    {
        const Message a = base();
        // Each entry alters one field of a fresh copy, and some merely give an optional an empty
        // value. The test cannot notice a field added to Message later, so a new field needs an
        // entry here.
        const QList<std::function<void(Message&)>> changes = {
            [](Message& m) { m.id = 11; },
            [](Message& m) { m.id = std::nullopt; },
            [](Message& m) { m.conversationId = 4; },
            [](Message& m) { m.sender = u"bia"_qs; },
            [](Message& m) { m.body = u"x"_qs; },
            [](Message& m) { m.type = MessageType::audio; },
            [](Message& m) { m.fileName = u"f"_qs; },
            [](Message& m) { m.fileMime = u"m"_qs; },
            [](Message& m) { m.fileSize = 1; },
            [](Message& m) { m.audioDuration = 1; },
            [](Message& m) { m.replyToId = 1; },
            [](Message& m) { m.replyMissing = true; },
            [](Message& m) { m.replySourceConversationId = 1; },
            [](Message& m) { m.forwardedFrom = u"c"_qs; },
            [](Message& m) { m.forwardedFromDisplayName = u"C"_qs; },
            [](Message& m) { m.caption = u"c"_qs; },
            [](Message& m) { m.isRead = true; },
            [](Message& m) { m.audioPlayed = true; },
            [](Message& m) { m.timestamp = m.timestamp.addMSecs(1); },
            [](Message& m) { m.clientNonce = u"n-2"_qs; },
            [](Message& m) { m.status = MessageStatus::read; },
            [](Message& m) { m.integrationPayload = QJsonObject(); },
            [](Message& m) { m.linkPreview = LinkPreview(); },
            [](Message& m) { m.editedFromId = 1; },
            [](Message& m) { m.myReaction = u"x"_qs; },
            [](Message& m) { m.reactions = {{u"x"_qs, 1}}; },
            [](Message& m) { m.isFavorite = true; },
            [](Message& m) { m.localPath = u"p"_qs; },
        };
        // A failure prints the index of the entry, counted from 0. Unequal messages may share a
        // hash in principle; with these fixed values, equal hashes point to a field left out of
        // qHash.
        for (qsizetype i = 0; i < changes.size(); ++i) {
            Message b = a;
            changes[i](b);
            QVERIFY2(!(a == b), qPrintable(QString::number(i)));
            QVERIFY2(qHash(a) != qHash(b), qPrintable(QString::number(i)));
        }
    }

    void copyWith()
    {
        // Sets two optional fields first, so that keeping them is checked on real values and not
        // on defaults.
        Message a = base();
        a.myReaction = u"👍"_qs;
        a.fileName = u"a.pdf"_qs;

        // Nothing given keeps everything.
        QCOMPARE(a.copyWith({}), a);

        // Only the status changes.
        const Message read = a.copyWith({.status = MessageStatus::read});
        // Checking the status alone would miss a field lost on the way, so the result is also
        // compared as a whole with a copy altered by hand.
        QCOMPARE(read.status, MessageStatus::read);
        Message expected = a;
        expected.status = MessageStatus::read;
        QCOMPARE(read, expected);

        // A null reaction keeps the current one: copyWith never clears a field.
        const Message kept = a.copyWith({.myReaction = std::nullopt});
        QCOMPARE(kept.myReaction, std::optional<QString>(u"👍"_qs));

        // An empty reaction text is a value and replaces it.
        QCOMPARE(a.copyWith({.myReaction = QString()}).myReaction, std::optional<QString>(QString()));

        const QDateTime later = a.timestamp.addSecs(5);
        LinkPreview preview;
        preview.url = u"u"_qs;
        // Designated initialisers must follow the order in which the members are declared, so new
        // ones have to be put in at the matching place.
        const Message all = a.copyWith({.id = 99,
                                        .fileName = u"b.pdf"_qs,
                                        .timestamp = later,
                                        .status = MessageStatus::delivered,
                                        .linkPreview = preview,
                                        .myReaction = u"😀"_qs,
                                        .reactions = QList<MessageReaction>{{u"😀"_qs, 1}},
                                        .isFavorite = true});
        // Starts again from a, because expected still carries the read status from the earlier
        // check.
        expected = a;
        expected.id = 99;
        expected.fileName = u"b.pdf"_qs;
        expected.timestamp = later;
        expected.status = MessageStatus::delivered;
        expected.linkPreview = preview;
        expected.myReaction = u"😀"_qs;
        expected.reactions = {{u"😀"_qs, 1}};
        expected.isFavorite = true;
        QCOMPARE(all, expected);
    }

    // The preview depends first on the type. Text uses its trimmed body; image, file and html
    // prefer a caption that is not blank and otherwise use a fixed label, or the file name for a
    // file.
    void previaDaCitacao_data()
    {
        QTest::addColumn<Message>("message");
        QTest::addColumn<QString>("expected");

        QTest::newRow("text trimmed") << typed(MessageType::text, u"  olá mundo \n"_qs) << u"olá mundo"_qs;
        // A body of blanks is treated like an empty one, so the quote is never an empty line.
        QTest::newRow("text blank") << typed(MessageType::text, u"   "_qs) << u"[anexo]"_qs;
        QTest::newRow("text empty") << typed(MessageType::text) << u"[anexo]"_qs;

        // Audio is the exception to the caption rule: its label is shown even though a caption is
        // set.
        Message audio = typed(MessageType::audio);
        audio.caption = u"ouça"_qs;
        QTest::newRow("audio ignores caption") << audio << u"🎤 Áudio"_qs;

        Message image = typed(MessageType::image);
        QTest::newRow("image") << image << u"📷 Foto"_qs;
        // The row above holds its own copy of the message, so the same variable can be changed and
        // used again for the next one.
        image.caption = u"  praia  "_qs;
        QTest::newRow("image caption") << image << u"praia"_qs;
        image.caption = u"   "_qs;
        QTest::newRow("image blank caption") << image << u"📷 Foto"_qs;

        Message file = typed(MessageType::file);
        file.fileName = u"  relatorio.pdf  "_qs;
        QTest::newRow("file name") << file << u"📎 relatorio.pdf"_qs;
        // The name set earlier is still there, so this row shows that the caption takes the place
        // of both the name and its paper clip.
        file.caption = u"veja"_qs;
        QTest::newRow("file caption wins") << file << u"veja"_qs;
        Message nameless = typed(MessageType::file);
        QTest::newRow("file without name") << nameless << u"📎 Arquivo"_qs;
        nameless.fileName = u" "_qs;
        QTest::newRow("file blank name") << nameless << u"📎 Arquivo"_qs;

        // The body holds markup, and neither row expects any of it in the preview: the label or
        // the caption is used instead.
        Message html = typed(MessageType::html, u"<p>x</p>"_qs);
        QTest::newRow("html") << html << u"📄 Relatório"_qs;
        html.caption = u"Vendas"_qs;
        QTest::newRow("html caption") << html << u"Vendas"_qs;
    }
    void previaDaCitacao()
    {
        QFETCH(Message, message);
        QFETCH(QString, expected);
        QCOMPARE(::previaDaCitacao(message), expected);
    }

    // Each emoji here takes two UTF-16 units, so left(3) is the emoji and the blank after it. A
    // variation selector hidden behind the emoji would push the blank out of these three units and
    // fail the test, though both forms can look alike on screen.
    void previewEmojiAreSingleCodePoints()
    {
        QCOMPARE(::previaDaCitacao(typed(MessageType::audio)).left(3), QString::fromUcs4(U"\U0001F3A4 "));
        QCOMPARE(::previaDaCitacao(typed(MessageType::image)).left(3), QString::fromUcs4(U"\U0001F4F7 "));
        QCOMPARE(::previaDaCitacao(typed(MessageType::file)).left(3), QString::fromUcs4(U"\U0001F4CE "));
        QCOMPARE(::previaDaCitacao(typed(MessageType::html)).left(3), QString::fromUcs4(U"\U0001F4C4 "));
    }
};

KOVA_TEST_APPLESS_MAIN(MessageTest)
#include "tst_message.moc"
