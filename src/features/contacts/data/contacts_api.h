#pragma once

#include "core/errors/app_exception.h"
#include "core/errors/http_error.h"
#include "data/http/http_request.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

/// The user's contacts and contact requests at the server ("/api/contacts.php").
///
/// Every call fails with a ServerException carrying the server's own text when it gave
/// one: the exchange failed (no connection, a time-out, a status of 500 or more), or the
/// server refused the request with any status outside 200..299. A row list reads only the
/// objects of its array; anything else there is skipped.
class ContactsApi {
public:
    explicit ContactsApi(std::shared_ptr<ApiClient> client);

    /// The user's contacts, or the users matching `query` (trimmed; all contacts when blank).
    QCoro::Task<QList<QJsonObject>> list(std::optional<QString> query = std::nullopt);
    /// Contact requests the user received.
    QCoro::Task<QList<QJsonObject>> pendingIncoming();
    /// Contact requests the user sent.
    QCoro::Task<QList<QJsonObject>> pendingSent();
    /// Asks `contact` to become a contact; the note goes as given when it is not empty.
    QCoro::Task<> add(QString contact, std::optional<QString> note);
    QCoro::Task<> accept(QString requester);
    QCoro::Task<> decline(QString requester);

    /// One request; gives the reply's JSON object. A reply without a body fails with
    /// "Resposta vazia do servidor." (status 500); a body that is not a JSON object fails
    /// with a JsonTypeError.
    QCoro::Task<QJsonObject> _send(HttpRequest request);

    /// The failure of a refused exchange: the reply's "error" text, else its "message" text,
    /// else the client's own message, else "Falha ao falar com o servidor.". The status code
    /// (0 without a reply) is the exception's detail.
    static ServerException _mapHttpError(int statusCode, const QJsonValue& body, const QString& clientMessage);
    static ServerException _mapHttpError(const HttpError& error);

    /// The base address of the server the client talks to.
    QUrl baseUrl() const;

private:
    static QList<QJsonObject> objectsOf(const QJsonValue& value);

    std::shared_ptr<ApiClient> m_client;
};
