/*
 * Drives the message endpoints' client against a fake chat server in the same process, checking
 * both the bytes it sends and the way it reads replies. Before a test, init() builds a rig holding
 * the server and the provider container; the client is read from that container, its coroutines
 * are run to the end by awaitTask, and the server's request log and stored messages are then
 * inspected. Some tests replace an endpoint's handler or inject a fault to produce replies the
 * fake would not give by itself. Message ids and log positions are written as plain numbers, which
 * works only because the server starts empty for a test.
 */
#include "core/json/ordered_json.h"
#include "core/time/local_time_zone.h"
#include "data/http/sessionless_api_client_provider.h"
#include "features/chat/data/messages_api.h"
#include "features/chat/data/messages_api_provider.h"
#include "support/fake_server/server_test_rig.h"
#include "support/harness/await_task.h"
#include "support/harness/test_main.h"
#include "support/harness/test_metatypes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <functional>


namespace {

// JSON written with single quotes, for readability.
QByteArray j(const char* text)
{
    // Each single quote becomes a double one, so the text passed in cannot hold an apostrophe as
    // content. Accented letters keep their source bytes, which lets the result be compared with a
    // request body byte for byte.
    QByteArray json(text);
    json.replace('\'', '"');
    return json;
}

// Text that does not parse, or whose root is not an object, gives an empty object. Lookups in it
// then yield undefined values instead of failing here.
QJsonObject replyObject(const QByteArray& json)
{
    return QJsonDocument::fromJson(json).object();
}

// Runs the task to its end and turns a refused send into its message. No exception gives nullopt,
// which never equals an expected text. Other exception types, HttpError among them, pass through,
// so a transport failure cannot be mistaken for a refusal.
template <typename T>
std::optional<QString> sendErrorOf(QCoro::Task<T> task)
{
    try {
        (void)awaitTask(std::move(task));
    } catch (const MessageSendException& e) {
        return e.message();
    }
    return std::nullopt;
}

// The server stores one message per nonce, so a test that wants several stored messages must pass
// a different nonce for each.
Message textMessage(qint64 conversationId, const QString& nonce = QStringLiteral("n-1"))
{
    Message m;
    m.conversationId = conversationId;
    m.body = QStringLiteral("olá");
    m.clientNonce = nonce;
    return m;
}

// A file of the given size whose bytes tell their own offset apart (mod 251).
QString writeFile(const QTemporaryDir& dir, const QString& name, qint64 size)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // An empty path is the only sign of failure. No assertion is made here, so the caller's upload
    // would be what fails.
    if (!file.open(QIODevice::WriteOnly))
        return {};
    // Writing in 64 KiB blocks keeps memory small for the 50 MB case. With size 0 the loop does
    // not run, but opening has already created the empty file.
    QByteArray block(64 * 1024, Qt::Uninitialized);
    for (qint64 at = 0; at < size; at += block.size()) {
        const qint64 n = std::min<qint64>(block.size(), size - at);
        // The value comes from the offset in the whole file, not in the block. Byte 65536 opens
        // the second block and holds 65536 % 251 = 25, not 0. Since 251 does not divide the block
        // or part sizes, a swapped or repeated part shows up as different bytes.
        for (qint64 i = 0; i < n; ++i)
            block[i] = char((at + i) % 251);
        file.write(block.constData(), n);
    }
    return path;
}

// Must use the same formula as writeFile, as tests compare this with what the server put together
// from the parts.
QByteArray expectedBytes(qint64 size)
{
    QByteArray out(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        out[i] = char(i % 251);
    return out;
}

} // namespace

// The client of the message endpoints, against the fake chat server.
class TestMessagesApi : public QObject {
    Q_OBJECT

    std::unique_ptr<ServerTestRig> m_rig;
    // Borrowed from m_rig and valid only from init() to cleanup().
    FakeChatServer* m_server = nullptr;
    // Belongs to the test object, not to the rig, so files written by one test are still there in
    // the next. Opening for writing truncates them, which makes reusing a name harmless.
    QTemporaryDir m_dir;

    // Read from the container at every call, so the reference is current even after a provider was
    // invalidated. Do not keep it across an invalidation.
    MessagesApi& api() { return *m_rig->container->read(messagesApiProvider); }
    FakeMessagesState& state() { return m_server->state().messages; }

    // A valid request that tests then adjust. The nonce is fixed, so two uploads made from it
    // within one test count as the same message for the server.
    UploadMediaRequest upload(const QString& path, const QString& kind = QStringLiteral("file"))
    {
        UploadMediaRequest r;
        r.filePath = path;
        r.kind = kind;
        r.fileName = QStringLiteral("relatorio.bin");
        r.mime = QStringLiteral("application/octet-stream");
        r.clientNonce = QStringLiteral("nonce-up");
        r.conversationId = 7;
        return r;
    }

private slots:
    // Qt Test calls this before every test function and again for every data row, so rows share no
    // server state and stored ids start again at 1.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_rig = std::make_unique<ServerTestRig>();
        m_server = m_rig->server.get();
    }
    // Takes the server down along with the rig, leaving m_server dangling until the next init().
    void cleanup() { m_rig.reset(); }

    // ------------------------------------------------------------------ send

    void sendNamesTheConversation_data()
    {
        QTest::addColumn<qint64>("conversationId");
        QTest::addColumn<std::optional<QString>>("receiver");
        QTest::addColumn<QByteArray>("body");
        using R = std::optional<QString>;
        // Exactly one target key is sent: with both given, the receiver is written and the id 12
        // is left out.
        QTest::newRow("receiver wins over the id") << qint64(12) << R("ana")
                                                   << QByteArray(j("{'message':'olá','client_nonce':'n-1','receiver':'ana'}"));
        QTest::newRow("id alone") << qint64(12) << R()
                                  << QByteArray(j("{'message':'olá','client_nonce':'n-1','conversation_id':12}"));
        // An empty receiver counts as no receiver, so the id is used just as in the row above.
        QTest::newRow("empty receiver") << qint64(12) << R("")
                                        << QByteArray(j("{'message':'olá','client_nonce':'n-1','conversation_id':12}"));
        QTest::newRow("no id, receiver") << qint64(0) << R("ana")
                                         << QByteArray(j("{'message':'olá','client_nonce':'n-1','receiver':'ana'}"));
    }
    void sendNamesTheConversation()
    {
        QFETCH(qint64, conversationId);
        QFETCH(std::optional<QString>, receiver);
        QFETCH(QByteArray, body);
        // The link preview is an empty string here rather than nullopt, and the expected bodies
        // have no link_preview_url, so empty is treated as absent.
        const QJsonObject reply = awaitTask(api().send(textMessage(conversationId), std::nullopt, QString(), receiver));
        QVERIFY(reply.value("id").toInteger() > 0);
        // Compared as raw bytes, so key order and the lack of whitespace are part of what is
        // checked, not just the values.
        QCOMPARE(m_server->requestsTo("/api/send.php").last().body, body);
        QCOMPARE(m_server->requestsTo("/api/send.php").last().header("Content-Type"), QByteArray("application/json"));
    }

    void sendOptionalKeysInOrder()
    {
        Message m = textMessage(5);
        m.replyToId = 40;
        // 1700000000123 ms after the epoch is 2023-11-14 22:13:20.123 UTC. The odd milliseconds
        // prove that they are not dropped on the way to client_ts.
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
        awaitTask(api().send(m, utc, QStringLiteral("https://example.org/a"), std::nullopt));
        QCOMPARE(m_server->requestsTo("/api/send.php").last().body,
                 QByteArray(j("{'message':'olá','client_nonce':'n-1','conversation_id':5,'reply_to_id':40,"
                            "'link_preview_url':'https://example.org/a','client_ts':'2023-11-14T22:13:20.123Z'}")));
    }

    void sendWithoutAnyTargetIsRefused()
    {
        // Id 0 stands for no conversation. The client does not stop the call itself: the request
        // reaches the server, and the refusal surfaces as a MessageSendException.
        QCOMPARE(sendErrorOf(api().send(textMessage(0))), QString("Destinatário ausente."));
        // The key has to be missing altogether, not sent as 0.
        QVERIFY(!replyObject(m_server->requestsTo("/api/send.php").last().body).contains("conversation_id"));
    }

    void clientTimeForms()
    {
        // 45 milliseconds must come out as .045, so the fraction is padded to three digits. A UTC
        // time ends in Z.
        const QDateTime utc = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45), Qt::UTC);
        QCOMPARE(MessagesApi::formatClientTs(utc), QString("2024-03-05T14:07:09.045Z"));
        // Local time is written with the same digits and no suffix, so the expected text holds
        // whatever zone the machine runs in.
        const QDateTime local = QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 45), Qt::LocalTime);
        QCOMPARE(MessagesApi::formatClientTs(local), QString("2024-03-05T14:07:09.045"));
        // Another zone is written as the same instant in local time.
        QCOMPARE(MessagesApi::formatClientTs(utc.toOffsetFromUtc(3600)), MessagesApi::formatClientTs(utc.toLocalTime()));
        // A time read from the cache carries the system's zone by name: written as the local
        // time, with no offset.
        const QDateTime cached = LocalTimeZone::fromMSecsSinceEpoch(local.toMSecsSinceEpoch());
        QCOMPARE(MessagesApi::formatClientTs(cached), QString("2024-03-05T14:07:09.045"));
    }

    void sendReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: accepted
        // An id given as text is accepted, and the reply reaches the caller unchanged, with '81'
        // still a string.
        QTest::newRow("id as text") << 200 << QByteArray(j("{'success':true,'id':'81'}")) << QString();
        QTest::newRow("201") << 201 << QByteArray(j("{'success':true,'id':9}")) << QString();
        // Status 200 and success true are not enough: a send counts only with a positive id. The
        // fallback text carries the HTTP status, here 200.
        QTest::newRow("id 0") << 200 << QByteArray(j("{'success':true,'id':0}"))
                              << QString("Falha ao enviar mensagem. (HTTP 200)");
        QTest::newRow("no id") << 200 << QByteArray(j("{'success':true}")) << QString("Falha ao enviar mensagem. (HTTP 200)");
        // success must be the JSON value true; the string 'true' is a refusal even beside a valid
        // id.
        QTest::newRow("success as text") << 200 << QByteArray(j("{'success':'true','id':3}"))
                                         << QString("Falha ao enviar mensagem. (HTTP 200)");
        // The server's own reason replaces the fallback text, without its outer spaces and without
        // the status.
        QTest::newRow("error trimmed") << 400 << QByteArray(j("{'success':false,'error':'  Você foi bloqueado.  '}"))
                                       << QString("Você foi bloqueado.");
        QTest::newRow("403 without error") << 403 << QByteArray("{}") << QString("Falha ao enviar mensagem. (HTTP 403)");
        // A reason that is blank after trimming is treated as missing, so the fallback with its
        // status is used.
        QTest::newRow("blank error") << 409 << QByteArray(j("{'error':'   '}")) << QString("Falha ao enviar mensagem. (HTTP 409)");
        // The status is decisive too: 404 refuses although the body alone would pass as a success.
        QTest::newRow("refusal status with success") << 404 << QByteArray(j("{'success':true,'id':5}"))
                                                     << QString("Falha ao enviar mensagem. (HTTP 404)");
        QTest::newRow("not JSON") << 200 << QByteArray("ok") << QString("Falha ao enviar mensagem. (HTTP 200)");
    }
    void sendReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // Status and body are captured by value because the server keeps the handler beyond this
        // statement.
        m_server->handle("/api/send.php", [status, body](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(body, status, body.startsWith('{') ? "application/json" : "text/plain");
        });
        if (error.isEmpty()) {
            const QJsonObject reply = awaitTask(api().send(textMessage(3)));
            // Whole objects are compared, so the client may not add, drop or convert keys.
            QCOMPARE(reply, replyObject(body));
        } else {
            QCOMPARE(sendErrorOf(api().send(textMessage(3))), error);
        }
    }

    void serverFailureIsTheTransportError()
    {
        // A 502 surfaces as HttpError, while the 4xx rows of sendReplies give a
        // MessageSendException. Callers can thus tell an unreachable service from a refused
        // message.
        m_server->injectFault("/api/send.php", {.status = 502});
        try {
            awaitTask(api().send(textMessage(3)));
            QFAIL("no error");
        } catch (const HttpError& e) {
            QCOMPARE(e.kind(), HttpErrorKind::BadResponse);
            QCOMPARE(e.statusCode(), 502);
        }
    }

    void repeatedNonceStoresOneMessage()
    {
        // Sending twice with one nonce is what a retry looks like: the second call succeeds and
        // returns the first message's id, with nothing new stored.
        const QJsonObject first = awaitTask(api().send(textMessage(3, "same")));
        const QJsonObject again = awaitTask(api().send(textMessage(3, "same")));
        QCOMPARE(again.value("id"), first.value("id"));
        QCOMPARE(state().messages.size(), 1);
        // Another nonce with the same text is a new message, so it is the nonce and not the
        // content that decides.
        awaitTask(api().send(textMessage(3, "other")));
        QCOMPARE(state().messages.size(), 2);
    }

    // ------------------------------------------------------------------ upload

    void uploadGoesInPartsThenCompletes()
    {
        // 2500000 bytes in parts of 1000000 need three parts: two full ones and one of 500000.
        // With the init and complete steps that makes the five requests expected below.
        state().chunkSize = 1000000;
        const QString path = writeFile(m_dir, "a.bin", 2500000);
        UploadMediaRequest request = upload(path, "video");
        request.caption = QStringLiteral("legenda");
        request.replyToId = 11;
        const QJsonObject reply = awaitTask(api().uploadMedia(request));

        const QList<FakeRequest> steps = m_server->requestsTo("/api/upload_chunk.php");
        QCOMPARE(steps.size(), 5);
        QCOMPARE(steps[0].queryValue("action"), QString("init"));
        QCOMPARE(steps[0].body, QByteArray(j("{'size':2500000,'kind':'video','file_name':'relatorio.bin',"
                                           "'mime':'application/octet-stream','client_nonce':'nonce-up',"
                                           "'conversation_id':7,'caption':'legenda','reply_to_id':11}")));
        const QList<qint64> lengths{1000000, 1000000, 500000};
        for (int i = 0; i < 3; ++i) {
            // Step 0 is the init, so part i is found at i + 1 in the log.
            const FakeRequest& part = steps[i + 1];
            // Collected as a list to check the order of the query keys and that there are no
            // others.
            QStringList keys;
            for (const auto& [k, v] : part.query.queryItems())
                keys << k;
            QCOMPARE(keys, QStringList({"action", "upload_id", "index"}));
            QCOMPARE(part.queryValue("action"), QString("part"));
            QCOMPARE(part.queryValue("index"), QString::number(i));
            // The length is announced per part, so the last one must say 500000 and not the full
            // chunk size.
            QCOMPARE(part.header("Content-Length"), QByteArray::number(lengths[i]));
            QCOMPARE(part.header("Content-Type"), QByteArray("application/octet-stream"));
            QCOMPARE(part.body.size(), lengths[i]);
        }
        QCOMPARE(steps[4].queryValue("action"), QString("complete"));
        // The id handed out at the start has to travel through the parts to the final step; it is
        // what ties them together on the server.
        QCOMPARE(replyObject(steps[4].body).value("upload_id").toString(), steps[1].queryValue("upload_id"));

        const qint64 id = reply.value("id").toInteger();
        QVERIFY(id > 0);
        // Comparing the joined file catches parts that are lost, repeated or out of order. The
        // second part starts at offset 1000000, where the pattern holds 16 and not 0.
        QCOMPARE(state().filesById.value(id).bytes, expectedBytes(2500000));
        QCOMPARE(state().find(id)->value("caption").toString(), QString("legenda"));
    }

    void uploadWithoutChunkSizeUsesOneMebibyte()
    {
        // With no chunk size set on the server, the client falls back to 1048576 bytes. 2200000
        // bytes then make two full parts and a rest of 102848, so again five requests.
        state().chunkSize.reset();
        const QString path = writeFile(m_dir, "b.bin", 2200000);
        awaitTask(api().uploadMedia(upload(path)));
        const QList<FakeRequest> steps = m_server->requestsTo("/api/upload_chunk.php");
        QCOMPARE(steps.size(), 5);
        QCOMPARE(steps[1].body.size(), 1048576);
        QCOMPARE(steps[2].body.size(), 1048576);
        QCOMPARE(steps[3].body.size(), 2200000 - 2 * 1048576);
    }

    void uploadLocalChecks_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<qint64>("size"); // -1: no file
        QTest::addColumn<QString>("error"); // empty: uploaded
        QTest::newRow("missing") << "image" << qint64(-1) << "Arquivo local não encontrado.";
        QTest::newRow("empty") << "file" << qint64(0) << "Arquivo vazio.";
        // The cap is inclusive: 10 * 1024 * 1024 = 10485760 bytes pass and one byte more is
        // refused.
        QTest::newRow("image at the cap") << "image" << qint64(10485760) << QString();
        QTest::newRow("image above the cap") << "image" << qint64(10485761) << "Imagem muito grande (máx. 10 MB).";
        QTest::newRow("audio above the cap") << "audio" << qint64(10485761) << "Áudio muito grande (máx. 10 MB).";
        // 50000000 bytes are far above the cap for images and audio, which shows that it does not
        // apply to video.
        QTest::newRow("large video") << "video" << qint64(50 * 1000 * 1000) << QString();
    }
    void uploadLocalChecks()
    {
        QFETCH(QString, kind);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        // Large parts keep the number of requests low: at 8388608 bytes each, the 50000000 byte
        // video takes six.
        state().chunkSize = 8 * 1024 * 1024;
        // A negative size means that the file is never written, so the path points at nothing.
        // Size 0 still creates a file, as missing and empty have separate errors.
        const QString path = size < 0 ? m_dir.filePath("missing.bin") : writeFile(m_dir, kind + ".bin", size);
        if (error.isEmpty()) {
            const QJsonObject reply = awaitTask(api().uploadMedia(upload(path, kind)));
            QCOMPARE(state().filesById.value(reply.value("id").toInteger()).bytes.size(), size);
        } else {
            QCOMPARE(sendErrorOf(api().uploadMedia(upload(path, kind))), error);
            // Local checks come before the init step, so a bad file causes no traffic and leaves
            // no half-open upload on the server.
            QVERIFY(m_server->requestsTo("/api/upload_chunk.php").isEmpty());
        }
    }

    void uploadAudioSendsItsDuration()
    {
        UploadMediaRequest request = upload(writeFile(m_dir, "v.m4a", 1000), "audio");
        request.audioDuration = 12;
        // Id 0 with a receiver addresses a person: the init body below has receiver in the place
        // where conversation_id would be.
        request.conversationId = 0;
        request.receiver = QStringLiteral("ana");
        request.clientTs = QDateTime::fromMSecsSinceEpoch(1700000000123, Qt::UTC);
        awaitTask(api().uploadMedia(request));
        // The first logged request is the init. It alone carries the message's details, and its
        // bytes fix the key order, with audio_duration and client_ts at the end.
        QCOMPARE(m_server->requestsTo("/api/upload_chunk.php").first().body,
                 QByteArray(j("{'size':1000,'kind':'audio','file_name':'relatorio.bin','mime':'application/octet-stream',"
                            "'client_nonce':'nonce-up','receiver':'ana','audio_duration':12,"
                            "'client_ts':'2023-11-14T22:13:20.123Z'}")));
    }

    void uploadStartReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // A missing or empty upload id has its own message, since without it no part could be
        // addressed.
        QTest::newRow("empty upload id") << 200 << QByteArray(j("{'success':true,'upload_id':''}"))
                                         << "upload_id ausente na resposta do init.";
        QTest::newRow("no upload id") << 200 << QByteArray(j("{'success':true}")) << "upload_id ausente na resposta do init.";
        // An absent chunk size has a default, but one that is present must be usable. Zero, a
        // negative number and 0.5 are refused before cutting the file into parts.
        QTest::newRow("chunk size 0") << 200 << QByteArray(j("{'success':true,'upload_id':'u1','chunk_size':0}"))
                                      << "Falha ao iniciar upload.";
        QTest::newRow("negative chunk size") << 200 << QByteArray(j("{'success':true,'upload_id':'u1','chunk_size':-4}"))
                                             << "Falha ao iniciar upload.";
        QTest::newRow("fractional chunk size") << 200 << QByteArray(j("{'success':true,'upload_id':'u1','chunk_size':0.5}"))
                                               << "Falha ao iniciar upload.";
        QTest::newRow("refused with reason") << 200 << QByteArray(j("{'success':false,'error':'Cota excedida.'}"))
                                             << "Cota excedida.";
        QTest::newRow("refused") << 400 << QByteArray(j("{'success':false}")) << "Falha ao iniciar upload.";
        // As with send, a refusal status outweighs a body that claims success. Unlike send, the
        // fallback text here carries no HTTP status.
        QTest::newRow("refusal status with success") << 403 << QByteArray(j("{'success':true,'upload_id':'u1'}"))
                                                     << "Falha ao iniciar upload.";
    }
    void uploadStartReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        // This handler gives the same reply whatever the action, so if the client went on after a
        // bad start, the extra requests would show in the log.
        m_server->handle("/api/upload_chunk.php", [status, body](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(body, status, "application/json");
        });
        QCOMPARE(sendErrorOf(api().uploadMedia(upload(writeFile(m_dir, "c.bin", 3000)))), error);
        QCOMPARE(m_server->requestsTo("/api/upload_chunk.php").size(), 1); // no part ever
    }

    void uploadPartReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error"); // empty: accepted
        // Part replies are read leniently: only an explicit success of false or a refusal status
        // stops the upload. An empty object or plain text with status 200 counts as accepted.
        QTest::newRow("no success key") << 200 << QByteArray("{}") << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("ok") << QString();
        QTest::newRow("refused with reason") << 200 << QByteArray(j("{'success':false,'error':'Disco cheio.'}"))
                                             << "Disco cheio.";
        QTest::newRow("refused") << 200 << QByteArray(j("{'success':false}")) << "Falha ao enviar pedaço do arquivo.";
        QTest::newRow("refusal status") << 413 << QByteArray("{}") << "Falha ao enviar pedaço do arquivo.";
    }
    void uploadPartReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_server->handle("/api/upload_chunk.php", [status, body](const FakeRequest& r, FakeServerState&) {
            const QString action = r.queryValue("action");
            // The space and the plus sign in the upload id must be escaped in the query, or the
            // server would read back another id. Parts of 1000 split the 2500 byte file into
            // three.
            if (action == "init")
                return FakeResponse::json(QJsonObject{{"success", true}, {"upload_id", "u 1+2"}, {"chunk_size", 1000}});
            if (action == "part")
                return FakeResponse::text(body, status, body.startsWith('{') ? "application/json" : "text/plain");
            // Whatever is neither init nor part is the complete step.
            return FakeResponse::json(QJsonObject{{"success", true}, {"id", 55}});
        });
        const QString path = writeFile(m_dir, "d.bin", 2500);
        // Bound before the upload starts but read only afterwards, when the log holds the requests
        // made in between.
        const QList<FakeRequest>& log = m_server->requests();
        if (error.isEmpty()) {
            QCOMPARE(awaitTask(api().uploadMedia(upload(path))).value("id").toInt(), 55);
            QCOMPARE(log.size(), 5);
            // Checked in both places where the id travels: decoded from the query of a part, and
            // as plain JSON text in the complete body.
            QCOMPARE(log[1].queryValue("upload_id"), QString("u 1+2"));
            QCOMPARE(replyObject(log[4].body).value("upload_id").toString(), QString("u 1+2"));
        } else {
            QCOMPARE(sendErrorOf(api().uploadMedia(upload(path))), error);
            QCOMPARE(log.size(), 2); // the start and the one refused part: no retry, no "complete"
        }
    }

    void fileThatShrinksMidUploadFails()
    {
        // The start step cuts the file down: the second part is a short read that the
        // third continues, which then finds nothing left to read.
        state().chunkSize = 1000000;
        const QString path = writeFile(m_dir, "e.bin", 2500000);
        bool cut = false;
        // cut is captured by reference, so this handler may be called only while the test function
        // is running.
        m_server->handle("/api/upload_chunk.php", [path, &cut](const FakeRequest& r, FakeServerState&) {
            const QString action = r.queryValue("action");
            if (action == "init") {
                // By now the client has announced 2500000 bytes. Cutting to 1500000 leaves one
                // full part and 500000 bytes for the second, and the third part has nothing to
                // send.
                QFile::resize(path, 1500000);
                cut = true;
                return FakeResponse::json(QJsonObject{{"success", true}, {"upload_id", "u9"}, {"chunk_size", 1000000}});
            }
            return FakeResponse::json(QJsonObject{{"success", true}});
        });
        QCOMPARE(sendErrorOf(api().uploadMedia(upload(path))), QString("Falha ao ler arquivo local."));
        QVERIFY(cut);
        const QList<FakeRequest> steps = m_server->requestsTo("/api/upload_chunk.php");
        // The init and two parts. The failed read ends the upload, so no empty part and no
        // complete step is sent for a file that is not whole.
        QCOMPARE(steps.size(), 3);
        QCOMPARE(steps[1].body.size(), 1000000);
        QCOMPARE(steps[2].body.size(), 500000);
        // A short part still has its regular index.
        QCOMPARE(steps[2].queryValue("index"), QString("1"));
        // The file was closed: it can be removed and written again.
        QVERIFY(QFile::remove(path));
    }

    void completeRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        // The final reply is judged like that of a send: it needs a positive id, and the fallback
        // text includes the status.
        QTest::newRow("id 0") << 200 << QByteArray(j("{'success':true,'id':0}")) << "Falha ao concluir upload. (HTTP 200)";
        QTest::newRow("reason") << 400 << QByteArray(j("{'success':false,'error':' Upload incompleto. '}"))
                                << "Upload incompleto.";
    }
    void completeRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        m_server->handle("/api/upload_chunk.php", [status, body](const FakeRequest& r, FakeServerState&) {
            // The init reply names no chunk size, so the 10 byte file goes as a single part of the
            // default size.
            if (r.queryValue("action") == "init")
                return FakeResponse::json(QJsonObject{{"success", true}, {"upload_id", "u1"}});
            if (r.queryValue("action") == "part")
                return FakeResponse::json(QJsonObject{{"success", true}});
            return FakeResponse::text(body, status, "application/json");
        });
        QCOMPARE(sendErrorOf(api().uploadMedia(upload(writeFile(m_dir, "f.bin", 10)))), error);
    }

    void repeatedUploadOfOneNonceStoresOneMessage()
    {
        const QString path = writeFile(m_dir, "g.bin", 5000);
        const qint64 first = awaitTask(api().uploadMedia(upload(path))).value("id").toInteger();
        // Both uploads use the fixed nonce of upload(). The second one is given the id of the
        // first message instead of creating another.
        const qint64 again = awaitTask(api().uploadMedia(upload(path))).value("id").toInteger();
        QCOMPARE(again, first);
        QCOMPARE(state().messages.size(), 1);
    }

    void uploadedImageIsServedUnderTheServersName()
    {
        const QString path = writeFile(m_dir, "foto.jpg", 4000);
        UploadMediaRequest request = upload(path, "image");
        request.fileName = QStringLiteral("foto.jpg");
        const QJsonObject reply = awaitTask(api().uploadMedia(request));
        const QString name = reply.value("file_name").toString();
        // The stored name ends with the given one but differs from it, so the name for fetching
        // the image has to come from the reply and not from the request.
        QVERIFY(name.endsWith("foto.jpg") && name != "foto.jpg");
        QCOMPARE(state().uploadedFiles.value("chat_images/" + name).bytes, expectedBytes(4000));
    }

    // ------------------------------------------------------------------ history

    void historyQuery_data()
    {
        QTest::addColumn<std::optional<qint64>>("beforeId");
        QTest::addColumn<std::optional<QString>>("contact");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("query");
        using B = std::optional<qint64>;
        using C = std::optional<QString>;
        // Without a position the newest page is asked for with tail=1. A position replaces tail by
        // before_id; the two are not sent together.
        QTest::newRow("newest") << B() << C() << 50 << "conversation_id=4&tail=1&page_size=50";
        // A position of 0 means none, so it asks for the newest page instead of sending
        // before_id=0.
        QTest::newRow("before 0") << B(0) << C() << 50 << "conversation_id=4&tail=1&page_size=50";
        QTest::newRow("older") << B(77) << C() << 30 << "conversation_id=4&before_id=77&page_size=30";
        // A contact takes the place of the conversation id, 4 in this test, while an empty contact
        // is ignored.
        QTest::newRow("contact") << B() << C("ana") << 50 << "contact=ana&tail=1&page_size=50";
        QTest::newRow("empty contact") << B(9) << C("") << 30 << "conversation_id=4&before_id=9&page_size=30";
    }
    void historyQuery()
    {
        QFETCH(std::optional<qint64>, beforeId);
        QFETCH(std::optional<QString>, contact);
        QFETCH(int, limit);
        QFETCH(QString, query);
        awaitTask(api().fetchMessages(4, beforeId, contact, limit));
        QCOMPARE(m_server->requestsTo("/api/get_messages.php").last().query.toString(), query);
    }

    void historyReplyShapes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QList<int>>("ids");
        // Entries that are not objects are skipped and the rest keep their order: the bare 2 is
        // dropped, leaving 1 and 3.
        QTest::newRow("list") << 200 << QByteArray(j("[{'id':1},2,{'id':3}]")) << QList<int>{1, 3};
        QTest::newRow("messages") << 200 << QByteArray(j("{'messages':[{'id':4}]}")) << QList<int>{4};
        QTest::newRow("data") << 200 << QByteArray(j("{'data':[{'id':5},'x']}")) << QList<int>{5};
        QTest::newRow("rows") << 200 << QByteArray(j("{'rows':[{'id':6}]}")) << QList<int>{6};
        // A null value counts as a missing key, so the search moves on to data.
        QTest::newRow("null messages, then data") << 200 << QByteArray(j("{'messages':null,'data':[{'id':7}]}"))
                                                  << QList<int>{7};
        // A key that is present with another type ends the search: the empty object under messages
        // gives no rows, even though data holds a list.
        QTest::newRow("messages not a list") << 200 << QByteArray(j("{'messages':{},'data':[{'id':8}]}")) << QList<int>{};
        QTest::newRow("none") << 200 << QByteArray(j("{'success':true}")) << QList<int>{};
        // A refusal yields an empty list, not an exception, so the caller cannot tell it from a
        // conversation without messages.
        QTest::newRow("refused") << 403 << QByteArray(j("{'error':'Sem acesso.'}")) << QList<int>{};
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QList<int>{};
    }
    void historyReplyShapes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QList<int>, ids);
        m_server->handle("/api/get_messages.php", [status, body](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(body, status, body.startsWith('<') ? "text/html" : "application/json");
        });
        QList<int> got;
        for (const QJsonObject& m : awaitTask(api().fetchMessages(4)))
            got << m.value("id").toInt();
        QCOMPARE(got, ids);
    }

    void historyPagesThroughTheFake()
    {
        // The five messages get ids 1 to 5 on the fresh server. Their nonces n0 to n4 must differ,
        // or they would be stored as one.
        for (int i = 0; i < 5; ++i)
            awaitTask(api().send(textMessage(3, QString("n%1").arg(i))));
        awaitTask(api().send(textMessage(0, "dm"), std::nullopt, std::nullopt, QStringLiteral("ana")));
        // A page of two from the end holds ids 4 and 5, oldest first.
        const QList<QJsonObject> newest = awaitTask(api().fetchMessages(3, std::nullopt, std::nullopt, 2));
        QCOMPARE(newest.size(), 2);
        QCOMPARE(newest[0].value("id").toInt(), 4);
        QCOMPARE(newest[1].value("id").toInt(), 5);
        // before_id is exclusive: asking before 4 gives 1, 2 and 3. The oldest id of one page can
        // therefore be passed on to get the next.
        const QList<QJsonObject> older = awaitTask(api().fetchMessages(3, 4, std::nullopt, 30));
        QCOMPARE(older.size(), 3);
        // The contact is matched without regard to case, and the conversation id 0 plays no part.
        const QList<QJsonObject> dm = awaitTask(api().fetchMessages(0, std::nullopt, QStringLiteral("ANA")));
        QCOMPARE(dm.size(), 1);
        QCOMPARE(dm[0].value("conversation_id").toInt(), 0);
        QCOMPARE(dm[0].value("receiver").toString(), QString("ana"));
        // Nobody has signed in here, so the fake uses its default author.
        QCOMPARE(dm[0].value("sender").toString(), QString("eu"));
    }

    void signedInUserIsTheAuthor()
    {
        m_server->state().auth.addAccount(FakeAccount{.name = "Bia", .password = "segredo"});
        // The login goes through the rig's own client, yet the message sent afterwards has the
        // account as its author, so the two must share the session. The name matches without
        // regard to case, and the author appears as spelled in the account.
        const HttpResponse login = awaitTask(m_rig->api().post(
            "/api/auth.php", orderedJsonObject({{"action", "login"}, {"name", "bia"}, {"password", "segredo"}}),
            "application/json"));
        QCOMPARE(login.json.toObject().value("success").toBool(), true);
        const qint64 id = awaitTask(api().send(textMessage(3))).value("id").toInteger();
        QCOMPARE(state().find(id)->value("sender").toString(), QString("Bia"));
    }

    // ------------------------------------------------------------------ receipts

    void receipts()
    {
        // An empty list returns without a request, as there is nothing to report.
        awaitTask(api().markDelivered({}));
        QVERIFY(m_server->requestsTo("/api/mark_delivered.php").isEmpty());
        awaitTask(api().markDelivered({3, 9}));
        QCOMPARE(m_server->requestsTo("/api/mark_delivered.php").last().body, QByteArray(j("{'ids':[3,9]}")));
        QCOMPARE(state().delivered, QList<qint64>({3, 9}));
        awaitTask(api().markPlayed(4));
        QCOMPARE(m_server->requestsTo("/api/message_played.php").last().body, QByteArray(j("{'id':4}")));
        awaitTask(api().markHtmlOpened(5));
        QCOMPARE(m_server->requestsTo("/api/message_html_opened.php").last().body, QByteArray(j("{'id':5}")));
        QCOMPARE(state().played, QList<qint64>{4});
        QCOMPARE(state().htmlOpened, QList<qint64>{5});

        // Refusals are not read; server failures reach the caller.
        m_server->injectFault("/api/message_played.php", {.status = 404});
        // Completing without an exception is the whole check here: a 404 on a receipt is ignored,
        // while the 503 below is thrown.
        awaitTask(api().markPlayed(4));
        m_server->injectFault("/api/message_played.php", {.status = 503});
        QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(api().markPlayed(4)));
    }

    // ------------------------------------------------------------------ reactions, favourites, info

    void reactAndFavorite()
    {
        // The first message on a fresh server has id 1, which the literal bodies below rely on.
        const qint64 id = awaitTask(api().send(textMessage(3))).value("id").toInteger();
        QJsonObject reply = awaitTask(api().react(id, QStringLiteral("👍")));
        QCOMPARE(m_server->requestsTo("/api/react.php").last().body, QByteArray(j("{'id':1,'emoji':'👍'}")));
        QCOMPARE(reply.value("success").toBool(), true);
        QCOMPARE(reply.value("my_reaction").toString(), QString("👍"));
        QCOMPARE(reply.value("reactions").toArray().first().toObject().value("count").toInt(), 1);
        // An empty emoji takes the user's reaction back.
        reply = awaitTask(api().react(id, QString()));
        // isNull() is false for a missing key, so the server must send my_reaction as an explicit
        // null.
        QVERIFY(reply.value("my_reaction").isNull());
        QVERIFY(reply.value("reactions").toArray().isEmpty());

        reply = awaitTask(api().favorite(id, true));
        // This endpoint names the id message_id, whereas the reaction body calls it id.
        QCOMPARE(m_server->requestsTo("/api/message_favorite.php").last().body,
                 QByteArray(j("{'message_id':1,'favorite':true}")));
        QCOMPARE(reply.value("favorited").toBool(), true);

        // A refusal reads as a map without "success".
        reply = awaitTask(api().react(999, QStringLiteral("x")));
        QCOMPARE(reply.value("success").toBool(), false);
        QCOMPARE(reply.value("error").toString(), QString("Mensagem não encontrada."));
    }

    void favoriteListQuery_data()
    {
        QTest::addColumn<std::optional<qint64>>("conversationId");
        QTest::addColumn<std::optional<QString>>("peer");
        QTest::addColumn<QString>("query");
        using I = std::optional<qint64>;
        using P = std::optional<QString>;
        // The peer takes precedence over the conversation, and an empty peer counts as none. With
        // neither, the query is empty and no filter is sent.
        QTest::newRow("peer wins") << I(3) << P("ana") << "peer=ana";
        QTest::newRow("conversation") << I(3) << P("") << "conversation_id=3";
        QTest::newRow("nothing") << I() << P() << "";
    }
    void favoriteListQuery()
    {
        QFETCH(std::optional<qint64>, conversationId);
        QFETCH(std::optional<QString>, peer);
        QFETCH(QString, query);
        awaitTask(api().favoriteList(conversationId, peer));
        QCOMPARE(m_server->requestsTo("/api/message_favorites.php").last().query.toString(), query);
    }

    void favoriteListReplies()
    {
        const qint64 a = awaitTask(api().send(textMessage(3, "a"))).value("id").toInteger();
        // A message in another conversation that is not marked, so the list for conversation 4
        // must come back empty.
        awaitTask(api().send(textMessage(4, "b")));
        awaitTask(api().favorite(a, true));
        const QList<QJsonObject> list = awaitTask(api().favoriteList(3));
        QCOMPARE(list.size(), 1);
        QCOMPARE(list[0].value("id").toInteger(), a);
        QVERIFY(awaitTask(api().favoriteList(4)).isEmpty());

        // Stricter than the history: the rows must be a list under favorites. A bare list, which
        // fetchMessages accepts, gives nothing here.
        for (const QByteArray& body : {QByteArray(j("{'favorites':{}}")), QByteArray(j("[{'id':1}]"))}) {
            m_server->handle("/api/message_favorites.php", [body](const FakeRequest&, FakeServerState&) {
                return FakeResponse::text(body, 200, "application/json");
            });
            QVERIFY(awaitTask(api().favoriteList(3)).isEmpty());
        }
        m_server->handle("/api/message_favorites.php", [](const FakeRequest&, FakeServerState&) {
            return FakeResponse::text(j("{'favorites':[{'id':1},7,'x',{'id':2}]}"), 200, "application/json");
        });
        // The number and the string among the rows are skipped, leaving the two objects.
        QCOMPARE(awaitTask(api().favoriteList(3)).size(), 2);
    }

    void messageInfoThroughItsProvider()
    {
        const qint64 id =
            awaitTask(api().send(textMessage(0, "i"), std::nullopt, std::nullopt, QStringLiteral("ana"))).value("id").toInteger();
        awaitTask(api().react(id, QStringLiteral("❤")));
        // The lease keeps the provider's entry alive, and with it the loaded result, for as long
        // as sheet exists.
        auto sheet = m_rig->container->lease(messageInfoProvider(id));
        auto value = sheet.get();
        const QJsonObject info = awaitTask(value->result());
        QCOMPARE(m_server->requestsTo("/api/message_info.php").last().query.toString(), QString("message_id=%1").arg(id));
        QVERIFY(value->hasValue());
        QCOMPARE(info.value("msg_type").toString(), QString("text"));
        QCOMPARE(info.value("recipients").toArray().first().toObject().value("user_name").toString(), QString("ana"));
        QCOMPARE(info.value("reactions_detail").toArray().first().toObject().value("emoji").toString(), QString("❤"));

        // Leased again while held: no new request. Closed and opened again: asked again.
        QCOMPARE(m_rig->container->lease(messageInfoProvider(id)).get(), value);
        QCOMPARE(m_server->requestsTo("/api/message_info.php").size(), 1);
        // Dropping the last lease removes the entry from the container. The local value does not
        // keep it there.
        sheet.reset();
        QVERIFY(!m_rig->container->exists(messageInfoProvider(id)));
        sheet = m_rig->container->lease(messageInfoProvider(id));
        awaitTask(sheet.get()->result());
        QCOMPARE(m_server->requestsTo("/api/message_info.php").size(), 2);

        // A refused id reads as a map without "success"; a server failure is the provider's error.
        QCOMPARE(awaitTask(m_rig->container->lease(messageInfoProvider(424242)).get()->result()).value("success").toBool(),
                 false);
        m_server->injectFault("/api/message_info.php", {.status = 500});
        // Held in a variable, unlike the lease above, because the failed value is examined again
        // after the exception.
        auto failingSheet = m_rig->container->lease(messageInfoProvider(5));
        auto failing = failingSheet.get();
        QVERIFY_THROWS_EXCEPTION(HttpError, awaitTask(failing->result()));
        QVERIFY(failing->hasError());
    }

    void providerFollowsTheHttpClient()
    {
        auto first = m_rig->container->read(messagesApiProvider);
        // The message client is built on this HTTP client provider. Invalidating it drops the
        // dependent entry as well, and the next read creates a new object, so a stale client is
        // not handed out.
        m_rig->container->invalidate(sessionlessApiClientProvider);
        QVERIFY(!m_rig->container->exists(messagesApiProvider));
        QVERIFY(m_rig->container->read(messagesApiProvider) != first);
    }
};

// The test class is declared in a .cpp file, so the generated meta-object code has to be included
// below; without it the Q_OBJECT parts would not link and the slots would not be found.
KOVA_TEST_GUILESS_MAIN(TestMessagesApi)
#include "tst_messages_api.moc"
