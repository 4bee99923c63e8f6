#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;
class SecureStorageService;

/// Registers the device's push token at the chat server and revokes it. The last token
/// registered is kept in memory and under "fcm_device_token" in the settings store.
/// Nothing fails towards the caller: failures are logged.
class PushRegisterService : public std::enable_shared_from_this<PushRegisterService> {
public:
    PushRegisterService(std::shared_ptr<ApiClient> client, std::shared_ptr<SecureStorageService> storage,
                        QString platform = currentPlatform());

    /// Registers the token unless it is empty or the one registered last. Only a reply with
    /// a status of 200..299 counts as registered; the token is then remembered and stored.
    QCoro::Task<> register_(std::optional<QString> token);
    /// Revokes the token registered last (or, after a restart, the stored one) and forgets
    /// it, whether the server took the revocation or not. Without a token nothing is sent.
    QCoro::Task<> revoke();

    const std::optional<QString>& lastRegistered() const { return m_lastRegistered; }

    /// The operating system's name in lower case: "linux", "windows", "macos"...
    static QString currentPlatform();

private:
    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<SecureStorageService> m_storage;
    QString m_platform;
    std::optional<QString> m_lastRegistered;
};
