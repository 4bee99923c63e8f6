/*
 * Reads a contact's profile through ProfileApi and saves the user's notes on the contact through
 * the HTTP client. Saving can fail in two ways: the client throws an HttpError, which saveNotes
 * translates, or a reply arrives and judgeNotesReply decides. Both prefer the server's own error
 * text to a fixed one.
 */
#include "features/profile/data/peer_profile_api.h"

#include "core/errors/http_error.h"
#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "data/http/api_client.h"

namespace {

/// The reply's "error" when it is a text with something in it.
std::optional<QString> notesErrorText(const QJsonValue& body)
{
    // toObject gives an empty object for any other JSON type, so such a body simply has no error.
    // Trimming serves the test alone; the text is returned as it came.
    const QJsonValue error = body.toObject().value(QLatin1String("error"));
    if (!error.isString() || EcmaText::trim(error.toString()).isEmpty())
        return std::nullopt;
    return error.toString();
}

} // namespace

PeerProfileApi::PeerProfileApi(std::shared_ptr<ApiClient> client, std::shared_ptr<ProfileApi> profileApi)
    : m_client(std::move(client))
    , m_profileApi(std::move(profileApi))
{
}

PeerProfileApi::~PeerProfileApi() = default;

QCoro::Task<Profile> PeerProfileApi::get(QString username)
{
    // Not a coroutine itself: the caller receives and awaits ProfileApi's own task.
    return m_profileApi->getByName(std::move(username));
}

void PeerProfileApi::judgeNotesReply(int status, const QJsonValue& body)
{
    const std::optional<QString> error = notesErrorText(body);
    if (status == 403)
        throw UnauthorizedException(error.value_or(QStringLiteral("Sem permissão para salvar notas deste contato.")), status);
    if (status >= 400)
        throw ServerException(error.value_or(QStringLiteral("Falha ao salvar notas.")), status);
    // A status below 400 does not yet mean success: an error text in the body still fails the
    // save.
    if (error)
        throw ServerException(*error, status);
    // Only a JSON true passes; 1, "true" or a missing "success" counts as an unexpected reply.
    const QJsonValue success = body.toObject().value(QLatin1String("success"));
    if (body.isObject() && success.isBool() && success.toBool())
        return;
    throw ServerException(QStringLiteral("Resposta inesperada ao salvar notas."), status);
}

QCoro::Task<> PeerProfileApi::saveNotes(QString username, QString notes)
{
    // Held locally so the client outlives the wait even if this object does not.
    const std::shared_ptr<ApiClient> client = m_client;
    const QByteArray body = orderedJsonObject({{QStringLiteral("contact"), username}, {QStringLiteral("notes"), notes}});
    const QString path = QStringLiteral("/api/profile.php");
    const QByteArray contentType = QByteArrayLiteral("application/json");
    HttpResponse response;
    try {
        QCoro::Task<HttpResponse> pending = client->post(path, body, contentType);
        response = co_await std::move(pending);
    } catch (const HttpError& failure) {
        appLog().w(QStringLiteral("PeerProfileApi.saveNotes falhou"), failure);
        // Without a reply the body is null, which yields no error text and so ends as a
        // NetworkException. So does a reply that carries no error text, whatever its status.
        const QJsonValue replyBody = failure.response() ? failure.response()->json : QJsonValue();
        const std::optional<QString> error = notesErrorText(replyBody);
        if (!error)
            throw NetworkException(QStringLiteral("Falha de conexão."));
        if (failure.statusCode() == 403)
            throw UnauthorizedException(*error, 403);
        throw ServerException(*error, failure.statusCode());
    }
    // Outside the try block, so what it throws reaches the caller as it is.
    judgeNotesReply(response.statusCode, response.json);
}
