/*
 * Turns chat operations into HTTP requests to the message endpoints and reads the JSON replies
 * back into maps and lists. Each request operation is a coroutine that builds a JSON body or a
 * query, waits for the shared HTTP client and hands the reply to one of the static readers. Text
 * sends and the last upload step go through the strict reader, which throws unless a message id
 * came back; reads and reactions go through lenient ones that fall back to an empty map or list.
 * An upload is a strict sequence of init, numbered parts and complete, tied together by the upload
 * id from the first reply.
 */
#include "features/chat/data/messages_api.h"

#include "core/async/run_on_worker.h"
#include "core/json/json_read.h"
#include "core/json/ordered_json.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QThreadPool>
#include <QUrlQuery>

#include <QCoro/QCoroFuture>

#include <algorithm>

namespace {

using JsonMembers = OrderedJsonMembers;

// Paths live here: GCC 12 rejects a string literal macro inside a co_await expression.
// Every co_await here also stands alone, as a statement or the value of a declaration, so
// that no temporary of the enclosing expression lives across the suspension.
const QString kSendPath = QStringLiteral("/api/send.php");
// All three upload steps post here; the "action" query item (init, part or complete) tells them
// apart.
const QString kUploadPath = QStringLiteral("/api/upload_chunk.php");
const QString kHistoryPath = QStringLiteral("/api/get_messages.php");
const QString kDeliveredPath = QStringLiteral("/api/mark_delivered.php");
const QString kPlayedPath = QStringLiteral("/api/message_played.php");
const QString kHtmlOpenedPath = QStringLiteral("/api/message_html_opened.php");
const QString kReactPath = QStringLiteral("/api/react.php");
const QString kFavoritePath = QStringLiteral("/api/message_favorite.php");
const QString kFavoritesPath = QStringLiteral("/api/message_favorites.php");
const QString kInfoPath = QStringLiteral("/api/message_info.php");

// Names the conversation: by id when it is a real one and no receiver is given, otherwise
// by the receiver's user name when there is one; a message with neither names nothing.
void addTarget(JsonMembers& body, qint64 conversationId, const std::optional<QString>& receiver)
{
    // An empty receiver counts as none, so conversation 7 with receiver "" is still named by its
    // id. A non-empty receiver wins even over a valid id, and the two keys never appear together.
    const bool hasReceiver = receiver && !receiver->isEmpty();
    if (conversationId >= 1 && !hasReceiver)
        body.append({QStringLiteral("conversation_id"), QJsonValue(conversationId)});
    else if (hasReceiver)
        body.append({QStringLiteral("receiver"), *receiver});
}

// Only a JSON true passes: 1, "true", null and a missing key all read as false.
bool isTrue(const QJsonValue& v)
{
    return v.isBool() && v.toBool();
}

// The server's own reason when it gave one, else the fixed text.
QString reasonOr(const QJsonObject& reply, const QString& fallback)
{
    // Trimming comes before the emptiness test, so an "error" made only of spaces still gives the
    // fixed text.
    const QString error = JsonRead::textOrEmpty(reply.value(QLatin1String("error"))).trimmed();
    return error.isEmpty() ? fallback : error;
}

// Elements that aren't objects are dropped without an error and the rest keep their order, so the
// result can be shorter than the array.
QList<QJsonObject> objectsOf(const QJsonArray& array)
{
    QList<QJsonObject> out;
    for (const QJsonValue& v : array)
        if (v.isObject())
            out << v.toObject();
    return out;
}

// The client, path and body are taken by reference and are used across a suspension, so they must
// outlive the task. Callers meet this by awaiting it at once with locals of their own frame and
// the constant paths; storing the task for later would leave the references dangling.
QCoro::Task<HttpResponse> postJson(ApiClient& client, const QString& path, const JsonMembers& body,
                                   RequestOptions options = {})
{
    const QByteArray json = orderedJsonObject(body);
    const QByteArray contentType("application/json");
    HttpResponse reply = co_await client.post(path, json, contentType, std::move(options));
    co_return reply;
}

RequestOptions withQuery(std::initializer_list<QPair<QString, QString>> items)
{
    RequestOptions options;
    for (const auto& [key, value] : items)
        options.query.addQueryItem(key, value);
    return options;
}

} // namespace

MessagesApi::MessagesApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

// Every operation copies the client first and never touches `this` after its first wait:
// the API may be replaced while a request runs.

QCoro::Task<QJsonObject> MessagesApi::send(Message message, std::optional<QDateTime> clientTs,
                                           std::optional<QString> linkPreviewUrl, std::optional<QString> receiver)
{
    const std::shared_ptr<ApiClient> client = m_client;
    // The text and the nonce always go out. The optional fields below are appended only when they
    // hold something, so the server sees a missing key rather than a null or an empty text.
    JsonMembers body{{QStringLiteral("message"), message.body}, {QStringLiteral("client_nonce"), message.clientNonce}};
    addTarget(body, message.conversationId, receiver);
    if (message.replyToId)
        body.append({QStringLiteral("reply_to_id"), QJsonValue(*message.replyToId)});
    if (linkPreviewUrl && !linkPreviewUrl->isEmpty())
        body.append({QStringLiteral("link_preview_url"), *linkPreviewUrl});
    if (clientTs)
        body.append({QStringLiteral("client_ts"), formatClientTs(*clientTs)});
    const HttpResponse reply = co_await postJson(*client, kSendPath, body);
    co_return requireMessageResult(reply, QStringLiteral("Falha ao enviar mensagem."));
}

QCoro::Task<QJsonObject> MessagesApi::uploadMedia(UploadMediaRequest request)
{
    const std::shared_ptr<ApiClient> client = m_client;
    // Measuring, opening and reading the file run on this pool, so a slow disk doesn't block the
    // thread that runs the coroutine.
    QThreadPool* disk = QThreadPool::globalInstance();

    // Local checks, before any request. -1: no such file.
    const auto measure = [path = request.filePath]() -> qint64 {
        // A directory isn't a file, so it also gives -1 and is reported as not found. A size of 0
        // stays distinct and gets its own message.
        const QFileInfo info(path);
        return info.isFile() ? info.size() : -1;
    };
    QFuture<qint64> measured = runOnWorker(disk, measure);
    const qint64 size = co_await measured;
    if (size < 0)
        throw MessageSendException(QStringLiteral("Arquivo local não encontrado."));
    if (size < 1)
        throw MessageSendException(QStringLiteral("Arquivo vazio."));
    // Other kinds, such as video and documents, have no size limit on this side.
    const bool capped = request.kind == QLatin1String("image") || request.kind == QLatin1String("audio");
    if (capped && size > kMaxImageOrAudioBytes) {
        const QString what = request.kind == QLatin1String("image") ? QStringLiteral("Imagem muito grande (máx. ")
                                                                     : QStringLiteral("Áudio muito grande (máx. ");
        // The limit is divided down to whole mebibytes: 10485760 / 1048576 gives "10 MB". A file
        // of exactly 10485760 bytes passes the test above and one byte more is refused.
        throw MessageSendException(what + QString::number(kMaxImageOrAudioBytes / (1024 * 1024)) + QStringLiteral(" MB)."));
    }

    // Start.
    JsonMembers start{{QStringLiteral("size"), QJsonValue(size)},
                      {QStringLiteral("kind"), request.kind},
                      {QStringLiteral("file_name"), request.fileName},
                      {QStringLiteral("mime"), request.mime},
                      {QStringLiteral("client_nonce"), request.clientNonce}};
    addTarget(start, request.conversationId, request.receiver);
    if (request.caption && !request.caption->isEmpty())
        start.append({QStringLiteral("caption"), *request.caption});
    // A duration given with any other kind is left out silently.
    if (request.kind == QLatin1String("audio") && request.audioDuration)
        start.append({QStringLiteral("audio_duration"), QJsonValue(*request.audioDuration)});
    if (request.replyToId)
        start.append({QStringLiteral("reply_to_id"), QJsonValue(*request.replyToId)});
    if (request.clientTs)
        start.append({QStringLiteral("client_ts"), formatClientTs(*request.clientTs)});
    RequestOptions starting = withQuery({{"action", "init"}});
    const HttpResponse started = co_await postJson(*client, kUploadPath, start, std::move(starting));
    const QJsonObject startReply = asMap(started);
    // A refusal status is a refusal, whatever the body says.
    if (!started.isSuccess() || !isTrue(startReply.value(QLatin1String("success"))))
        throw MessageSendException(reasonOr(startReply, QStringLiteral("Falha ao iniciar upload.")));
    const QString uploadId = JsonRead::textOrEmpty(startReply.value(QLatin1String("upload_id")));
    if (uploadId.isEmpty())
        throw MessageSendException(QStringLiteral("upload_id ausente na resposta do init."));
    // A chunk size that is missing or isn't a JSON number, even a text such as "4096", takes the
    // default. A number that yields no integer becomes 0 and is refused just below.
    const QJsonValue chunkValue = startReply.value(QLatin1String("chunk_size"));
    const qint64 chunkSize = chunkValue.isDouble() ? JsonRead::integer(chunkValue).value_or(0) : kDefaultChunkSize;
    // No part could ever be read: fail now rather than loop.
    if (chunkSize <= 0)
        throw MessageSendException(QStringLiteral("Falha ao iniciar upload."));

    // Parts, one after another. The file stays open for the loop and is closed on every
    // way out of it (it goes with this frame). Each pass either moves the offset forward
    // by at least one byte or fails, so the loop always ends.
    auto file = std::make_shared<QFile>(request.filePath);
    // Each worker job holds its own share of the file object, so the QFile can't be destroyed
    // under a job that is still running, even if this coroutine's frame is gone.
    const auto open = [file] { return file->open(QIODevice::ReadOnly); };
    QFuture<bool> opened = runOnWorker(disk, open);
    const bool isOpen = co_await opened;
    if (!isOpen)
        throw MessageSendException(QStringLiteral("Falha ao ler arquivo local."));
    qint64 offset = 0;
    int index = 0;
    // The bound is the size measured before the init step, the same one announced to the server,
    // so bytes appended to the file meanwhile are not sent.
    while (offset < size) {
        // The last part takes what is left: 2500000 bytes in chunks of 1048576 go as 1048576,
        // 1048576 and 402848. Only one part is held in memory at a time.
        const qint64 length = std::min(chunkSize, size - offset);
        const auto read = [file, offset, length]() -> QByteArray {
            // Seeking to the absolute offset makes each read independent of where the previous one
            // ended. A failed seek returns the same empty array as a failed read, and both end the
            // upload below.
            if (!file->seek(offset))
                return {};
            return file->read(length);
        };
        QFuture<QByteArray> reading = runOnWorker(disk, read);
        const QByteArray bytes = co_await reading;
        // This also catches a file that shrank after it was measured: reading past its new end
        // gives no bytes, and without this check the offset would stop moving.
        if (bytes.isEmpty())
            throw MessageSendException(QStringLiteral("Falha ao ler arquivo local."));

        RequestOptions part = withQuery({{"action", "part"}, {"upload_id", uploadId}, {"index", QString::number(index)}});
        // The length is that of the bytes really read, which can be less than the length asked
        // for.
        part.headers.append({QByteArrayLiteral("Content-Length"), QByteArray::number(bytes.size())});
        const QByteArray octets("application/octet-stream");
        const HttpResponse sent = co_await client->post(kUploadPath, bytes, octets, std::move(part));
        const QJsonObject partReply = asMap(sent);
        // Looser than the init step: a part is refused only by an explicit false or a failure
        // status. A successful status whose body lacks "success" counts as accepted.
        const QJsonValue success = partReply.value(QLatin1String("success"));
        const bool refused = success.isBool() && !success.toBool();
        if (!sent.isSuccess() || refused)
            throw MessageSendException(reasonOr(partReply, QStringLiteral("Falha ao enviar pedaço do arquivo.")));
        // Index and offset move only after the part was accepted. Nothing is kept between calls,
        // so an upload that fails here begins again from init and part 0 when called anew.
        ++index;
        offset += bytes.size(); // a short read: the next part continues where it stopped
    }
    // Closes the file before the last request, so it isn't held open while the server finishes.
    file->close();

    // Finish.
    const JsonMembers complete{{QStringLiteral("upload_id"), uploadId}};
    RequestOptions finishing = withQuery({{"action", "complete"}});
    const HttpResponse completed = co_await postJson(*client, kUploadPath, complete, std::move(finishing));
    co_return requireMessageResult(completed, QStringLiteral("Falha ao concluir upload."));
}

QCoro::Task<QList<QJsonObject>> MessagesApi::fetchMessages(qint64 conversationId, std::optional<qint64> beforeId,
                                                           std::optional<QString> contact, int limit)
{
    const std::shared_ptr<ApiClient> client = m_client;
    QUrlQuery query;
    // A contact takes precedence and the conversation id is then not sent at all.
    if (contact && !contact->isEmpty())
        query.addQueryItem(QStringLiteral("contact"), *contact);
    else
        query.addQueryItem(QStringLiteral("conversation_id"), QString::number(conversationId));
    // Ids below 1 can't mark a place in the server's history, so a negative temporary id asks for
    // the newest page too.
    if (!beforeId || *beforeId < 1)
        query.addQueryItem(QStringLiteral("tail"), QStringLiteral("1"));
    else
        query.addQueryItem(QStringLiteral("before_id"), QString::number(*beforeId));
    query.addQueryItem(QStringLiteral("page_size"), QString::number(limit));
    const HttpResponse reply = co_await client->get(kHistoryPath, query);
    co_return coerceList(reply.json);
}

QCoro::Task<void> MessagesApi::markDelivered(QList<qint64> ids)
{
    if (ids.isEmpty())
        co_return;
    const std::shared_ptr<ApiClient> client = m_client;
    QJsonArray list;
    for (qint64 id : ids)
        list.append(QJsonValue(id));
    const JsonMembers body{{QStringLiteral("ids"), list}};
    // The reply is dropped: a refused status passes unnoticed, and only an exception from the
    // client reaches the caller. The played and HTML-opened marks below behave the same way.
    co_await postJson(*client, kDeliveredPath, body);
}

QCoro::Task<void> MessagesApi::markPlayed(qint64 id)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const JsonMembers body{{QStringLiteral("id"), QJsonValue(id)}};
    co_await postJson(*client, kPlayedPath, body);
}

QCoro::Task<void> MessagesApi::markHtmlOpened(qint64 id)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const JsonMembers body{{QStringLiteral("id"), QJsonValue(id)}};
    co_await postJson(*client, kHtmlOpenedPath, body);
}

QCoro::Task<QJsonObject> MessagesApi::react(qint64 id, QString emoji)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const JsonMembers body{{QStringLiteral("id"), QJsonValue(id)}, {QStringLiteral("emoji"), emoji}};
    const HttpResponse reply = co_await postJson(*client, kReactPath, body);
    // The status isn't checked here, so callers must look at "success" in the map; a body that
    // isn't an object arrives as an empty map.
    co_return asMap(reply);
}

QCoro::Task<QJsonObject> MessagesApi::favorite(qint64 id, bool favorite)
{
    const std::shared_ptr<ApiClient> client = m_client;
    // The body carries the wanted state rather than a toggle. The key is "message_id" here, while
    // reactions and the marks above use "id".
    const JsonMembers body{{QStringLiteral("message_id"), QJsonValue(id)}, {QStringLiteral("favorite"), favorite}};
    const HttpResponse reply = co_await postJson(*client, kFavoritePath, body);
    co_return asMap(reply);
}

QCoro::Task<QList<QJsonObject>> MessagesApi::favoriteList(std::optional<qint64> conversationId, std::optional<QString> peer)
{
    const std::shared_ptr<ApiClient> client = m_client;
    QUrlQuery query;
    // The peer wins over the conversation. With neither, the query stays empty and the request is
    // not narrowed.
    if (peer && !peer->isEmpty())
        query.addQueryItem(QStringLiteral("peer"), *peer);
    else if (conversationId)
        query.addQueryItem(QStringLiteral("conversation_id"), QString::number(*conversationId));
    const HttpResponse reply = co_await client->get(kFavoritesPath, query);
    const QJsonValue favorites = asMap(reply).value(QLatin1String("favorites"));
    // A missing or differently typed "favorites" gives an empty list, so callers can't tell a
    // refusal from having no favourites.
    co_return favorites.isArray() ? objectsOf(favorites.toArray()) : QList<QJsonObject>{};
}

QCoro::Task<QJsonObject> MessagesApi::messageInfo(qint64 id)
{
    const std::shared_ptr<ApiClient> client = m_client;
    const QUrlQuery query{{QStringLiteral("message_id"), QString::number(id)}};
    const HttpResponse reply = co_await client->get(kInfoPath, query);
    co_return asMap(reply);
}

QJsonObject MessagesApi::asMap(const HttpResponse& response)
{
    return response.json.isObject() ? response.json.toObject() : QJsonObject{};
}

QJsonObject MessagesApi::requireMessageResult(const HttpResponse& response, const QString& fallback)
{
    const QJsonObject reply = asMap(response);
    const int status = response.statusCode;
    const QString error = JsonRead::textOrEmpty(reply.value(QLatin1String("error"))).trimmed();
    const std::optional<qint64> id = JsonRead::integer(reply.value(QLatin1String("id")));
    // All conditions must hold together: a 200 with "success" true but id 0 still throws, since
    // callers rely on a real server id.
    if (response.isSuccess() && isTrue(reply.value(QLatin1String("success"))) && id && *id > 0)
        return reply;
    // The status travels with the exception as well as in the fallback text. A 404 without a
    // reason reads "Falha ao enviar mensagem. (HTTP 404)", while an "error" of " blocked " gives
    // just "blocked".
    throw MessageSendException(error.isEmpty() ? fallback + QStringLiteral(" (HTTP %1)").arg(status) : error, status);
}

QList<QJsonObject> MessagesApi::coerceList(const QJsonValue& reply)
{
    if (reply.isArray())
        return objectsOf(reply.toArray());
    if (!reply.isObject())
        return {};
    const QJsonObject object = reply.toObject();
    // The first key present decides, even when its value is no list: a null "messages" falls
    // through to "data", but a "messages" holding an object gives an empty list and "data" is
    // never looked at.
    for (const char* key : {"messages", "data", "rows"}) {
        const QJsonValue v = object.value(QLatin1String(key));
        if (JsonRead::isPresent(v))
            return v.isArray() ? objectsOf(v.toArray()) : QList<QJsonObject>{};
    }
    return {};
}

QString MessagesApi::formatClientTs(const QDateTime& time)
{
    // Times here have millisecond precision, so the microsecond digits never appear.
    const QString format = QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz");
    // Only the UTC spec takes this branch: 7 ms past noon UTC ends in "T12:00:00.007Z".
    if (time.timeSpec() == Qt::UTC)
        return time.toString(format) + QLatin1Char('Z');
    // A time with another offset or zone is first converted to this device's local time. The text
    // carries no offset, so the missing "Z" is the only sign that it is local.
    return time.toLocalTime().toString(format);
}
