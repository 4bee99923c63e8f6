/*
 * Keeps a small message store in FakeMessagesState and answers the chat's reads and writes from
 * it. Plain sends and finished uploads both end in store(), which gives the message its id and
 * time and remembers its client nonce, so a repeated request gets the first answer again. An
 * upload runs through init, part and complete in that order, and its message exists after the last
 * step. Reactions and favourites are kept apart from the messages under lower-case user names, and
 * are joined to copies when messages are read.
 */
#include "support/fake_server/fake_messages_endpoints.h"

#include "support/fake_server/fake_auth_endpoints.h"
#include "support/fake_server/fake_chat_server.h"

#include <QDateTime>
#include <QJsonArray>
#include <QMap>

#include <algorithm>

// The message endpoints of the chat server, as the client reads them: every reply is a
// JSON object with "success"; refusals carry "error" and a 4xx status.

namespace {

// Callers pass their own fields and get "success" added, or nothing at all for a bare
// confirmation.
FakeResponse accept(QJsonObject reply = {})
{
    reply.insert("success", true);
    return FakeResponse::json(reply);
}

// Names match whatever their case, which is why the reaction and favourite tables are keyed by the
// lower-case name.
bool sameUser(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A whole number from a JSON number or a text holding one; 0 otherwise.
qint64 integerOf(const QJsonValue& v)
{
    // A fraction is cut off, so 12.7 gives 12, and the text " 12 " gives 12 as well. Callers tell
    // a missing or unreadable number by the 0.
    if (v.isDouble())
        return static_cast<qint64>(v.toDouble());
    return v.toString().trimmed().toLongLong();
}

// Uses the machine's time zone, so the same instant can give different text on another machine.
QString localText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss");
}

// Who is asking: the account of the session cookie, else the state's stand-in user.
QString asker(const FakeRequest& r, FakeServerState& state)
{
    if (const FakeAccount* account = fakeSignedInAccount(r, state))
        return account->name;
    return state.messages.currentUser;
}

// Prefers the clock that installFakeMessagesEndpoints sets, so message times follow the server's
// clock; the system clock serves a state without one.
qint64 nowMs(const FakeMessagesState& s)
{
    return s.now ? s.now() : QDateTime::currentMSecsSinceEpoch();
}

// A direct message between the current user and the peer, either way.
bool isDmWith(const QJsonObject& m, const QString& me, const QString& peer)
{
    // A message stored under a conversation id has no receiver, which reads as "" and so matches
    // no named user.
    const QString sender = m.value("sender").toString();
    const QString receiver = m.value("receiver").toString();
    return (sameUser(sender, me) && sameUser(receiver, peer)) || (sameUser(sender, peer) && sameUser(receiver, me));
}

// The conversation named by a send or an upload start: "conversation_id" (1 or more) or
// "receiver". False when neither names one.
bool readTarget(const QJsonObject& body, QJsonObject& message)
{
    const qint64 conversationId = integerOf(body.value("conversation_id"));
    const QString receiver = body.value("receiver").toString();
    // The receiver wins when both are given, and the id is then stored as 0.
    if (!receiver.isEmpty()) {
        // Direct messages carry no conversation id: the client derives it from the peer.
        message.insert("conversation_id", 0);
        message.insert("receiver", receiver);
        return true;
    }
    if (conversationId >= 1) {
        message.insert("conversation_id", conversationId);
        return true;
    }
    return false;
}

// Stores the message under a new id, remembering its nonce.
QJsonObject& store(FakeMessagesState& s, const QString& sender, QJsonObject message)
{
    // The id, sender, time and status set here replace any the caller put in the message.
    const qint64 id = s.nextMessageId++;
    message.insert("id", id);
    message.insert("sender", sender);
    message.insert("ts", nowMs(s));
    message.insert("status", "sent");
    // A missing nonce reads as "" and is not remembered; otherwise unrelated messages without one
    // would count as repeats of each other.
    const QString nonce = message.value("client_nonce").toString();
    if (!nonce.isEmpty())
        s.idByNonce.insert(nonce, id);
    s.messages.append(message);
    // The reference points into the list and holds until the next append, so callers build their
    // reply from it straight away.
    return s.messages.last();
}

// Used for the first answer and for a repeated one, so a retry sees the same id and time. The file
// name is included because an image is stored under a different name from the one the client gave.
QJsonObject storedReply(const QJsonObject& m)
{
    QJsonObject reply{{"id", m.value("id")}, {"ts", m.value("ts")}};
    for (const char* key : {"file_name", "link_preview"})
        if (m.contains(QLatin1String(key)))
            reply.insert(key, m.value(QLatin1String(key)));
    return reply;
}

// The stored message of a nonce that was already used, or nullptr.
const QJsonObject* repeated(FakeMessagesState& s, const QString& nonce)
{
    // A nonce whose message can't be found also gives nullptr, and the caller then stores the
    // message as new.
    if (nonce.isEmpty() || !s.idByNonce.contains(nonce))
        return nullptr;
    return s.find(s.idByNonce.value(nonce));
}

// Counts users per emoji. The QMap puts the result in a fixed order, which iterating the hash
// would not: three users choosing A, B and A give A with 2, then B with 1.
QJsonArray reactionSummary(const QHash<QString, QString>& byUser)
{
    QMap<QString, int> counts;
    for (const QString& emoji : byUser)
        ++counts[emoji];
    QJsonArray out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        out.append(QJsonObject{{"emoji", it.key()}, {"count", it.value()}});
    return out;
}

FakeResponse send(const FakeRequest& r, FakeServerState& state)
{
    FakeMessagesState& s = state.messages;
    if (r.method != "POST")
        return FakeResponse::failure("Método não permitido.", 405);
    const QJsonObject body = r.json();
    // Comes before the checks on text and target, so a retry gets the stored message's answer
    // whatever else its body holds.
    if (const QJsonObject* done = repeated(s, body.value("client_nonce").toString()))
        return accept(storedReply(*done));
    const QString text = body.value("message").toString();
    // Trimming is for the test alone; the text is stored with its blanks.
    if (text.trimmed().isEmpty())
        return FakeResponse::failure("Mensagem vazia.", 400);
    // With no nonce in the body, the undefined value leaves the key out of the message.
    QJsonObject message{{"message", text}, {"msg_type", "text"}, {"client_nonce", body.value("client_nonce")}};
    if (!readTarget(body, message))
        return FakeResponse::failure("Destinatário ausente.", 400);
    // Stored as a number even if sent as text, and without checking that the message exists.
    if (body.contains("reply_to_id"))
        message.insert("reply_to_id", integerOf(body.value("reply_to_id")));
    const QString previewUrl = body.value("link_preview_url").toString();
    if (!previewUrl.isEmpty())
        message.insert("link_preview", QJsonObject{{"url", previewUrl}});
    return accept(storedReply(store(s, asker(r, state), message)));
}

// Opens an upload and keeps the whole start request, because the target, caption, nonce and file
// details are needed again in uploadComplete. Nothing appears in the history yet.
FakeResponse uploadStart(const FakeRequest& r, FakeMessagesState& s)
{
    const QJsonObject body = r.json();
    const qint64 size = integerOf(body.value("size"));
    if (size < 1)
        return FakeResponse::failure("Tamanho inválido.", 400);
    // A throwaway object: it checks the target now, before the client sends its bytes.
    QJsonObject probe;
    if (!readTarget(body, probe))
        return FakeResponse::failure("Destinatário ausente.", 400);
    const QString id = QStringLiteral("up%1").arg(s.nextUploadId++);
    s.uploads.insert(id, FakeUpload{body, size, {}, 0});
    QJsonObject reply{{"upload_id", id}};
    // Announced when the state sets one, but uploadPart does not hold the parts to it.
    if (s.chunkSize)
        reply.insert("chunk_size", *s.chunkSize);
    return accept(reply);
}

FakeResponse uploadPart(const FakeRequest& r, FakeMessagesState& s)
{
    const QString id = r.queryValue("upload_id");
    // Tested before operator[] below, which would create an empty upload for an unknown id.
    if (!s.uploads.contains(id))
        return FakeResponse::failure("Upload desconhecido.", 404);
    FakeUpload& upload = s.uploads[id];
    bool ok = false;
    const int index = r.queryValue("index").toInt(&ok);
    // Parts must arrive as 0, 1, 2 and so on; repeating one already taken is a 409, as is skipping
    // ahead.
    if (!ok || index != upload.nextIndex)
        return FakeResponse::failure("Pedaço fora de ordem.", 409);
    if (r.header("Content-Type") != "application/octet-stream")
        return FakeResponse::failure("Tipo de conteúdo inválido.", 415);
    // With 10 bytes declared and 8 received, a part of 2 fits and one of 3 is refused. A refused
    // part changes neither the data nor the index, so the same index can be sent again.
    if (r.body.isEmpty() || upload.data.size() + r.body.size() > upload.size)
        return FakeResponse::failure("Pedaço excede o tamanho declarado.", 400);
    upload.data += r.body;
    ++upload.nextIndex;
    // The total so far, not the size of this part.
    return accept(QJsonObject{{"received", upload.data.size()}});
}

FakeResponse uploadComplete(const FakeRequest& r, FakeServerState& state)
{
    FakeMessagesState& s = state.messages;
    const QString id = r.json().value("upload_id").toString();
    if (!s.uploads.contains(id))
        return FakeResponse::failure("Upload desconhecido.", 404);
    // A copy, since the entry is removed below while its start request and bytes are still needed.
    const FakeUpload upload = s.uploads.value(id);
    // Checked before the removal, so an upload that is short stays open for its remaining parts.
    if (upload.data.size() != upload.size)
        return FakeResponse::failure("Upload incompleto.", 400);
    // From here the upload id is spent, and completing it again is a 404.
    s.uploads.remove(id);
    const QJsonObject& start = upload.start;
    // Covers a client that uploaded the same file afresh under the same nonce: it gets the
    // existing message and the new bytes are dropped.
    if (const QJsonObject* done = repeated(s, start.value("client_nonce").toString()))
        return accept(storedReply(*done));

    const QString kind = start.value("kind").toString();
    // Any other kind, such as "video" or none, is stored as "file".
    const QString msgType = kind == "image" || kind == "audio" ? kind : QStringLiteral("file");
    const QString mime = start.value("mime").toString();
    QJsonObject message{{"message", start.value("caption").toString()},
                        {"msg_type", msgType},
                        {"client_nonce", start.value("client_nonce")},
                        {"file_mime", mime},
                        {"file_size", upload.size}};
    // The result can be ignored because uploadStart accepted this same body.
    readTarget(start, message);
    // Optional fields are copied as they were sent, and left out when the start request had none.
    for (const char* key : {"caption", "audio_duration", "reply_to_id"})
        if (start.contains(QLatin1String(key)))
            message.insert(key, start.value(QLatin1String(key)));
    // Images are kept under a name of the server's own, in the public uploads folder.
    const QString name = kind == "image" ? id + QLatin1Char('_') + start.value("file_name").toString()
                                         : start.value("file_name").toString();
    // For upload "up3" and "a.png" an image is named "up3_a.png", so two pictures with the same
    // file name don't overwrite each other.
    message.insert("file_name", name);
    const QJsonObject& stored = store(s, asker(r, state), message);
    // The fallback type applies to the download; the message itself keeps the empty "file_mime".
    const FakeStoredFile file{upload.data, mime.isEmpty() ? QByteArray("application/octet-stream") : mime.toUtf8()};
    // Every file can be fetched by its message id, and an image also by its path, here
    // "chat_images/up3_a.png" under "/uploads/".
    s.filesById.insert(stored.value("id").toInteger(), file);
    if (kind == "image")
        s.uploadedFiles.insert(QStringLiteral("chat_images/") + name, file);
    return accept(storedReply(stored));
}

// Chooses the step by the query's "action", since the body of a part is raw bytes and can't carry
// it.
FakeResponse upload(const FakeRequest& r, FakeServerState& state)
{
    if (r.method != "POST")
        return FakeResponse::failure("Método não permitido.", 405);
    const QString action = r.queryValue("action");
    if (action == "init")
        return uploadStart(r, state.messages);
    if (action == "part")
        return uploadPart(r, state.messages);
    if (action == "complete")
        return uploadComplete(r, state);
    return FakeResponse::failure("Ação desconhecida.", 400);
}

// Returns one page of a conversation, oldest first, with the asker's own favourite and reaction
// marks.
FakeResponse history(const FakeRequest& r, FakeServerState& state)
{
    FakeMessagesState& s = state.messages;
    const QString me = asker(r, state);
    const QString contact = r.queryValue("contact");
    const qint64 conversationId = r.queryValue("conversation_id").toLongLong();
    const qint64 beforeId = r.queryValue("before_id").toLongLong();
    const bool tail = r.queryValue("tail") == "1";
    // A missing or unreadable size reads as 0 and becomes 1, so such a request gets a single
    // message; 500 becomes 200.
    const int pageSize = std::clamp(r.queryValue("page_size").toInt(), 1, 200);
    if (contact.isEmpty() && conversationId < 1)
        return FakeResponse::failure("Conversa ausente.", 400);

    QList<QJsonObject> matching;
    for (const QJsonObject& m : std::as_const(s.messages)) {
        // A contact takes precedence over a conversation id. "tail" set to 1 ignores "before_id"
        // and asks for the newest page; otherwise messages from "before_id" on are left out.
        const bool inConversation = contact.isEmpty() ? m.value("conversation_id").toInteger() == conversationId
                                                      : isDmWith(m, me, contact);
        if (inConversation && (tail || beforeId < 1 || m.value("id").toInteger() < beforeId))
            matching << m;
    }
    QJsonArray page;
    // Takes the last messages that match: with 7 and a page size of 3, indexes 4 to 6. With 2 the
    // start would be -1, so it is held at 0 and both are returned.
    for (qsizetype i = std::max<qsizetype>(0, matching.size() - pageSize); i < matching.size(); ++i) {
        // A copy, because the fields added below depend on who asks and must not reach the stored
        // message.
        QJsonObject m = matching[i];
        const qint64 id = m.value("id").toInteger();
        m.insert("is_favorite", s.favorites.value(me.toLower()).contains(id) ? 1 : 0);
        const QHash<QString, QString> reactions = s.reactions.value(id);
        m.insert("reactions", reactionSummary(reactions));
        if (reactions.contains(me.toLower()))
            m.insert("my_reaction", reactions.value(me.toLower()));
        page.append(m);
    }
    return accept(QJsonObject{{"messages", page}});
}

// Each user has at most one reaction per message: a new emoji replaces the old one, and an empty
// or missing one removes it.
FakeResponse react(const FakeRequest& r, FakeServerState& state)
{
    FakeMessagesState& s = state.messages;
    const QJsonObject body = r.json();
    const qint64 id = integerOf(body.value("id"));
    if (!s.find(id))
        return FakeResponse::failure("Mensagem não encontrada.", 404);
    const QString emoji = body.value("emoji").toString();
    const QString me = asker(r, state).toLower();
    // operator[] creates the table on a message's first reaction, which is why the message is
    // looked up beforehand.
    QHash<QString, QString>& byUser = s.reactions[id];
    if (emoji.isEmpty())
        byUser.remove(me);
    else
        byUser.insert(me, emoji);
    return accept(QJsonObject{{"my_reaction", emoji.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(emoji)},
                              {"reactions", reactionSummary(byUser)}});
}

FakeResponse favorite(const FakeRequest& r, FakeServerState& state)
{
    FakeMessagesState& s = state.messages;
    const QJsonObject body = r.json();
    const qint64 id = integerOf(body.value("message_id"));
    if (!s.find(id))
        return FakeResponse::failure("Mensagem não encontrada.", 404);
    // Anything but the JSON value true, even 1, counts as false and removes the mark. Repeating a
    // request changes nothing further.
    const bool on = body.value("favorite").toBool();
    QSet<qint64>& mine = s.favorites[asker(r, state).toLower()];
    if (on)
        mine.insert(id);
    else
        mine.remove(id);
    return accept(QJsonObject{{"favorited", on}});
}

FakeResponse favorites(const FakeRequest& r, FakeServerState& state)
{
    FakeMessagesState& s = state.messages;
    const QString me = asker(r, state);
    const QSet<qint64> mine = s.favorites.value(me.toLower());
    const QString peer = r.queryValue("peer");
    // Presence is tested apart from the value because 0 is meaningful: "conversation_id=0" lists
    // favourites from direct messages, while leaving it out lists them from everywhere.
    const bool byConversation = r.query.hasQueryItem("conversation_id");
    const qint64 conversationId = r.queryValue("conversation_id").toLongLong();
    QJsonArray list;
    for (const QJsonObject& m : std::as_const(s.messages)) {
        if (!mine.contains(m.value("id").toInteger()))
            continue;
        // A peer decides alone when given; the conversation id counts only without one.
        if (!peer.isEmpty() ? !isDmWith(m, me, peer)
                            : byConversation && m.value("conversation_id").toInteger() != conversationId)
            continue;
        QJsonObject favourite = m;
        favourite.insert("is_favorite", 1);
        list.append(favourite);
    }
    return accept(QJsonObject{{"favorites", list}});
}

FakeResponse info(const FakeRequest& r, FakeServerState& state)
{
    FakeMessagesState& s = state.messages;
    const qint64 id = r.queryValue("message_id").toLongLong();
    const QJsonObject* m = s.find(id);
    if (!m)
        return FakeResponse::failure("Mensagem não encontrada.", 404);
    QJsonArray recipients;
    const QString receiver = m->value("receiver").toString();
    // A message to a conversation has no receiver, so its recipient list stays empty.
    if (!receiver.isEmpty()) {
        const bool delivered = s.delivered.contains(id);
        const bool played = s.played.contains(id);
        // Delivered and played are kept as ids without times, so the times given are those of this
        // request and move with the clock. The read fields are fixed as unread.
        recipients.append(QJsonObject{{"user_name", receiver},
                                      {"display_name", receiver},
                                      {"entrega_status", ""},
                                      {"entregue_at", delivered ? QJsonValue(localText(nowMs(s))) : QJsonValue()},
                                      {"visualizado", false},
                                      {"read_at", QJsonValue()},
                                      {"read_sem_hora", false},
                                      {"audio_reproduzido", played},
                                      {"audio_played_at", played ? QJsonValue(localText(nowMs(s))) : QJsonValue()}});
    }
    QJsonArray details;
    const QHash<QString, QString> reactions = s.reactions.value(id);
    // Names appear in lower case, as react() stores them, and in no fixed order.
    for (auto it = reactions.cbegin(); it != reactions.cend(); ++it)
        details.append(QJsonObject{{"user_name", it.key()},
                                   {"display_name", it.key()},
                                   {"emoji", it.value()},
                                   {"created_at", localText(nowMs(s))}});
    return accept(QJsonObject{{"msg_type", m->value("msg_type")}, {"recipients", recipients}, {"reactions_detail", details}});
}

} // namespace

void installFakeMessagesEndpoints(FakeChatServer& server)
{
    // The lambda holds a reference to the server, so the state's clock must not be used once the
    // server is gone.
    server.state().messages.now = [&server] { return server.nowMs(); };
    server.handle("/api/send.php", send);
    server.handle("/api/upload_chunk.php", upload);
    server.handle("/api/get_messages.php", history);
    server.handle("/api/mark_delivered.php", [](const FakeRequest& r, FakeServerState& state) {
        // Ids are recorded without checking that the messages exist, and may come as numbers or
        // text. info() reads this record and the played one.
        for (const QJsonValue& id : r.json().value("ids").toArray())
            state.messages.delivered << integerOf(id);
        return accept();
    });
    server.handle("/api/message_played.php", [](const FakeRequest& r, FakeServerState& state) {
        state.messages.played << integerOf(r.json().value("id"));
        return accept();
    });
    server.handle("/api/message_html_opened.php", [](const FakeRequest& r, FakeServerState& state) {
        state.messages.htmlOpened << integerOf(r.json().value("id"));
        return accept();
    });
    server.handle("/api/react.php", react);
    server.handle("/api/message_favorite.php", favorite);
    server.handle("/api/message_favorites.php", favorites);
    server.handle("/api/message_info.php", info);
}
