#pragma once

#include "core/errors/app_exception.h"
#include "features/profile/domain/profile.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <memory>

class ApiClient;
class HttpError;
struct HttpRequest;
struct RequestOptions;

/// (bytes sent, total bytes) of an upload.
using SendProgress = std::function<void(qint64 sent, qint64 total)>;

/// The profiles of "/api/profile.php": the signed-in user's own and other users', the own
/// display name and about text, and the own avatar and cover uploads.
///
/// Every request ends in one rule (`_send`): a status outside 2xx fails with the body's
/// trimmed "error" (or "Falha ao falar com o servidor (<status>)."); an empty body fails
/// with "Resposta vazia do servidor."; a failure of the HTTP client itself is logged and
/// fails with the body's "error", its "message", the client's own text or "Falha ao falar
/// com o servidor.". Each failure is a ServerException carrying the status (0 without one).
class ProfileApi {
public:
    explicit ProfileApi(std::shared_ptr<ApiClient> client);
    virtual ~ProfileApi();

    /// The signed-in user's profile.
    virtual QCoro::Task<Profile> getMine();
    /// Another user's profile, with the signed-in user's notes on them.
    virtual QCoro::Task<Profile> getByName(QString username);
    /// Saves the own display name and about text (both always sent).
    virtual QCoro::Task<> updateProfile(QString displayName, QString about);
    /// Uploads the file as the new avatar or cover and answers the new address, read from
    /// the own profile afterwards ("" when it has none).
    virtual QCoro::Task<QString> uploadAvatar(QString filePath, SendProgress progress);
    virtual QCoro::Task<QString> uploadCover(QString filePath, SendProgress progress);

    /// The server's base address, for the addresses of profiles.
    QString serverBase() const;
    std::shared_ptr<ApiClient> client() const { return m_client; }

    /// The largest file an upload reads.
    static constexpr qint64 kMaxUploadBytes = 64 * 1024 * 1024;

    /// The failure of a reply whose status is outside 2xx.
    static ServerException _mapErrorBody(const QJsonValue& body, int status);
    /// The failure of the HTTP client itself.
    static ServerException _mapHttpError(const HttpError& error);
    /// The file name an upload sends: the path's last segment, or "<field>.jpg".
    static QString uploadFileName(const QString& field, const QString& filePath);

protected:
    QCoro::Task<QJsonObject> _send(HttpRequest request, RequestOptions options);
    QCoro::Task<QString> _uploadImage(QString field, QString filePath, SendProgress progress);

private:
    std::shared_ptr<ApiClient> m_client;
};
