/*
 * Tells the chat server which push token this device has and withdraws it again, over one path
 * where the HTTP method tells the two apart. Registering posts the token and, once it is accepted,
 * remembers it in memory and then in storage. Revoking takes the remembered token, or else the
 * stored one, and clears both.
 */
#include "data/push/push_register_service.h"

#include "core/json/ordered_json.h"
#include "core/logger/app_logger.h"
#include "data/http/api_client.h"
#include "data/storage/secure_storage_service.h"

namespace {

const QString kPath = QStringLiteral("/api/native_fcm_register.php");

} // namespace

PushRegisterService::PushRegisterService(std::shared_ptr<ApiClient> client, std::shared_ptr<SecureStorageService> storage,
                                         QString platform)
    : m_client(std::move(client))
    , m_storage(std::move(storage))
    , m_platform(std::move(platform))
{
}

QString PushRegisterService::currentPlatform()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
    return QStringLiteral("macos");
#elif defined(Q_OS_ANDROID)
    return QStringLiteral("android");
#elif defined(Q_OS_IOS)
    return QStringLiteral("ios");
#elif defined(Q_OS_LINUX)
    return QStringLiteral("linux");
#else
    // Other systems give their kernel's name, lowered to match the fixed names above.
    return QSysInfo::kernelType().toLower();
#endif
}

QCoro::Task<> PushRegisterService::register_(std::optional<QString> token)
{
    // Until a first success m_lastRegistered holds nothing and equals no token, so the token is
    // sent; afterwards the same token is skipped until revoke resets it.
    if (!token || token->isEmpty() || token == m_lastRegistered)
        co_return;
    // Keeps the service alive across the waits, since members are used after them; it must
    // therefore be owned by a shared_ptr.
    const auto self = shared_from_this();
    try {
        const QByteArray body = orderedJsonObject(
            {{QStringLiteral("token"), *token},
             {QStringLiteral("platform"), m_platform},
             {QStringLiteral("push_render"), m_platform == u"android" ? QStringLiteral("app") : QStringLiteral("system")}});
        QCoro::Task<HttpResponse> sending = m_client->post(kPath, body, QByteArrayLiteral("application/json"));
        const HttpResponse reply = co_await std::move(sending);
        if (!reply.isSuccess()) {
            // A refusal is not a registration: the token stays unregistered and unsaved.
            AppLogger::instance().w(QStringLiteral("FCM register failed"),
                                    QStringLiteral("the server answered with status %1").arg(reply.statusCode));
            co_return;
        }
        // Memory is set before the write, so a token whose storing fails still counts as
        // registered for this run.
        m_lastRegistered = token;
        QCoro::Task<> storing = m_storage->setFcmDeviceToken(token);
        co_await std::move(storing);
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("FCM register failed"), std::current_exception());
    }
}

QCoro::Task<> PushRegisterService::revoke()
{
    const auto self = shared_from_this();
    try {
        std::optional<QString> token = m_lastRegistered;
        if (!token) {
            QCoro::Task<std::optional<QString>> reading = m_storage->getFcmDeviceToken();
            token = co_await std::move(reading);
        }
        if (!token || token->isEmpty())
            co_return;
        // The inner try keeps a failed request from skipping the clearing below; the reply's
        // status is not looked at either.
        try {
            HttpRequest request;
            request.method = "DELETE";
            request.path = kPath;
            request.body = orderedJsonObject({{QStringLiteral("token"), *token}});
            request.setHeader("Content-Type", "application/json");
            QCoro::Task<HttpResponse> sending = m_client->send(std::move(request));
            co_await std::move(sending);
        } catch (...) {
            AppLogger::instance().w(QStringLiteral("FCM revoke failed"), std::current_exception());
        }
        // Reset before the wait, so a failed clearing of the store still leaves memory without a
        // token.
        m_lastRegistered.reset();
        QCoro::Task<> clearing = m_storage->setFcmDeviceToken(std::nullopt);
        co_await std::move(clearing);
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("FCM revoke failed"), std::current_exception());
    }
}
