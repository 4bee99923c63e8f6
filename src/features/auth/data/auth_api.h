#pragma once

#include "core/errors/http_error.h"
#include "core/json/ordered_json.h"
#include "data/http/api_client.h"

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>

// The client of the server's authentication endpoint "/api/auth.php".
//
// The status is a GET; every other action is a POST whose JSON body starts with
// "action". Replies below 500 are read whatever their status (4xx included): the meaning
// is in their fields. A reply that is not a JSON object fails with ServerException
// "Resposta inválida do servidor."; failures of the HTTP client are turned into the
// application's exceptions by _mapHttpError; anything else passes through unchanged.
class AuthApi {
public:
    static inline const QString kPath = QStringLiteral("/api/auth.php");

    explicit AuthApi(std::shared_ptr<ApiClient> client);

    /// The session as the server sees it ("loggedIn", "user", ...).
    QCoro::Task<QJsonObject> getStatus();
    QCoro::Task<QJsonObject> login(QString name, QString password);
    /// Creates an account; `registerUser` because `register` is reserved in C++.
    QCoro::Task<QJsonObject> registerUser(QString firstName, QString lastName, QString name, QString password,
                                          QString passwordConfirm);
    /// The reply's "available" when it is a JSON boolean, else false.
    QCoro::Task<bool> checkUsername(QString name);
    /// First step of a password reset: may this user choose a new password?
    QCoro::Task<QJsonObject> forgotCheck(QString name);
    /// Second step; the reply is not examined.
    QCoro::Task<void> forgotReset(QString name, QString newPassword);
    /// The reply is not examined. Not given up with the session it ends.
    QCoro::Task<void> logout();

    /// Sends the fields, in their order, as a JSON object and answers the reply map.
    QCoro::Task<QJsonObject> _post(OrderedJsonMembers fields, RequestOptions options = {});
    /// A JSON object reply as it is; anything else throws ServerException.
    static QJsonObject _asMap(const HttpResponse& response);
    /// The application's exception for a failed exchange (see the .cpp for the rules).
    static std::exception_ptr _mapHttpError(const HttpError& error);

private:
    std::shared_ptr<ApiClient> m_client;
};
