/*
 * Reads profiles, saves the own display name and about text, and uploads images, all through one
 * endpoint. Each operation builds a request and passes it to `_send`, which turns client failures,
 * error statuses and unusable bodies into exceptions and otherwise yields a JSON object. Profile
 * reads parse that object together with the server's base address. An upload first reads the file
 * on a worker thread, posts it, then reads the own profile to learn the new address.
 */
#include "features/profile/data/profile_api.h"

#include "core/async/run_on_worker.h"
#include "core/json/json_type_error.h"
#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "data/http/api_client.h"
#include "data/http/multipart_form.h"

#include <QCoro/QCoroFuture>
#include <QFile>
#include <QThreadPool>

namespace {

const QString kProfilePath = QStringLiteral("/api/profile.php");

/// The bytes of a file to upload, read on a worker thread.
QByteArray readUploadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Não foi possível ler o arquivo."));
    // Checked before reading, so a file known to be too large is refused without loading it. The
    // limit itself passes: 67108864 bytes are accepted, 67108865 are not.
    if (file.size() > ProfileApi::kMaxUploadBytes)
        throw AppException(QStringLiteral("Arquivo grande demais para enviar."));
    // Asks for one byte past the limit, so a file that grew after the size check shows up as too
    // large, while memory use stays bounded.
    QByteArray bytes = file.read(ProfileApi::kMaxUploadBytes + 1);
    if (bytes.size() > ProfileApi::kMaxUploadBytes)
        throw AppException(QStringLiteral("Arquivo grande demais para enviar."));
    // An empty result from read() can mean an empty file or a failure; the error state tells them
    // apart.
    if (file.error() != QFileDevice::NoError)
        throw AppException(QStringLiteral("Não foi possível ler o arquivo."));
    return bytes;
}

} // namespace

ProfileApi::ProfileApi(std::shared_ptr<ApiClient> client)
    : m_client(std::move(client))
{
}

ProfileApi::~ProfileApi() = default;

QString ProfileApi::serverBase() const
{
    return m_client ? m_client->baseUrl().toString() : QString();
}

QCoro::Task<Profile> ProfileApi::getMine()
{
    // Taken before the first suspension: once the reply arrives, only locals are used.
    const QString base = serverBase();
    HttpRequest request;
    request.path = kProfilePath;
    QCoro::Task<QJsonObject> pending = _send(std::move(request), {});
    const QJsonObject reply = co_await std::move(pending);
    co_return Profile::fromJson(reply, base);
}

QCoro::Task<Profile> ProfileApi::getByName(QString username)
{
    const QString base = serverBase();
    HttpRequest request;
    request.path = kProfilePath;
    // Encoded first because QUrlQuery leaves a '+' as it is, and form decoding reads that as a
    // space: "a+b" is added as "a%2Bb".
    request.query.addQueryItem(QStringLiteral("contact"), QString::fromLatin1(QUrl::toPercentEncoding(username)));
    QCoro::Task<QJsonObject> pending = _send(std::move(request), {});
    const QJsonObject reply = co_await std::move(pending);
    co_return Profile::fromJson(reply, base);
}

QCoro::Task<> ProfileApi::updateProfile(QString displayName, QString about)
{
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = kProfilePath;
    // Both keys, in this order.
    request.body = orderedJsonObject({{QStringLiteral("display_name"), displayName}, {QStringLiteral("about"), about}});
    request.setHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    QCoro::Task<QJsonObject> pending = _send(std::move(request), {});
    // The reply's object is dropped, but the wait is needed for a failure to reach the caller.
    co_await std::move(pending);
}

QCoro::Task<QString> ProfileApi::uploadAvatar(QString filePath, SendProgress progress)
{
    return _uploadImage(QStringLiteral("avatar"), std::move(filePath), std::move(progress));
}

QCoro::Task<QString> ProfileApi::uploadCover(QString filePath, SendProgress progress)
{
    return _uploadImage(QStringLiteral("cover"), std::move(filePath), std::move(progress));
}

QString ProfileApi::uploadFileName(const QString& field, const QString& filePath)
{
    // Takes what follows the last '/': "/tmp/a.png" gives "a.png", while "/tmp/" gives empty text
    // and so "avatar.jpg" for the field "avatar".
    const QString segment = filePath.section(QLatin1Char('/'), -1);
    return segment.isEmpty() ? field + QStringLiteral(".jpg") : segment;
}

// Uses this object again after the file is read and after the upload is answered, so the caller
// must keep it alive until the end, as ProfileRepository::runUpload does with its own pointer.
QCoro::Task<QString> ProfileApi::_uploadImage(QString field, QString filePath, SendProgress progress)
{
    // The lambda copies the path, so the worker thread holds no reference into this coroutine's
    // frame.
    QFuture<QByteArray> reading = runOnWorker(QThreadPool::globalInstance(), [filePath] { return readUploadFile(filePath); });
    const QByteArray content = co_await reading;

    MultipartForm form;
    form.addFile(field, uploadFileName(field, filePath), content);
    HttpRequest request;
    request.method = QByteArrayLiteral("POST");
    request.path = kProfilePath;
    request.body = form.body();
    request.setHeader(QByteArrayLiteral("Content-Type"), form.contentType());
    RequestOptions options;
    options.onSendProgress = std::move(progress);
    QCoro::Task<QJsonObject> pending = _send(std::move(request), std::move(options));
    co_await std::move(pending);

    // The address comes from a second request, not from the upload's reply. When that request
    // fails, the call fails although the image was already accepted.
    QCoro::Task<Profile> reading2 = getMine();
    const Profile mine = co_await std::move(reading2);
    // Any field other than "avatar" selects the cover address.
    const std::optional<QString> url = field == QLatin1String("avatar") ? mine.avatarUrl : mine.coverUrl;
    const QString answer = url.value_or(QStringLiteral(""));
    co_return answer;
}

QCoro::Task<QJsonObject> ProfileApi::_send(HttpRequest request, RequestOptions options)
{
    // A local copy keeps the client alive while the reply is pending, even if this object goes
    // away.
    const std::shared_ptr<ApiClient> client = m_client;
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->send(std::move(request), std::move(options));
        response = co_await std::move(pending);
    } catch (const HttpError& error) {
        appLog().w(QStringLiteral("ProfileApi falhou"), error);
        throw _mapHttpError(error);
    }
    // The status is judged before the body, so an error reply with an empty body still reports its
    // own status and not the 500 used below.
    if (!response.isSuccess())
        throw _mapErrorBody(response.json, response.statusCode);
    // A null JSON value counts as an empty reply too. The exception carries 500 in place of the
    // success status that was received.
    if (response.body.trimmed().isEmpty() || response.json.isNull())
        throw ServerException(QStringLiteral("Resposta vazia do servidor."), 500);
    // Refused explicitly, because toObject() would turn an array or a text into an empty object
    // and hide the mismatch.
    if (!response.json.isObject())
        throw JsonTypeError(QStringLiteral("body"), QStringLiteral("an object"), response.json);
    co_return response.json.toObject();
}

ServerException ProfileApi::_mapErrorBody(const QJsonValue& body, int status)
{
    // toObject() gives an empty object for anything else, so a null or non-object body falls
    // through to the text with the status, for example "Falha ao falar com o servidor (404).".
    const QJsonValue error = body.toObject().value(QLatin1String("error"));
    if (error.isString()) {
        const QString trimmed = EcmaText::trim(error.toString());
        // An error made only of whitespace counts as absent.
        if (!trimmed.isEmpty())
            return ServerException(trimmed, status);
    }
    return ServerException(QStringLiteral("Falha ao falar com o servidor (%1).").arg(status), status);
}

ServerException ProfileApi::_mapHttpError(const HttpError& error)
{
    // Without a response there is no body to look into, and the choice falls to the client's own
    // text.
    const QJsonObject body = error.response() ? error.response()->json.toObject() : QJsonObject();
    const QJsonValue text = body.value(QLatin1String("error"));
    const QJsonValue message = body.value(QLatin1String("message"));
    QString chosen;
    // A field counts only when it is a JSON string: with "error" 5 and "message" "x", the message
    // is chosen.
    if (text.isString())
        chosen = text.toString();
    else if (message.isString())
        chosen = message.toString();
    else if (!error.message().isEmpty())
        chosen = error.message();
    else
        chosen = QStringLiteral("Falha ao falar com o servidor.");
    return ServerException(chosen, error.statusCode());
}
