#pragma once

#include "core/providers/provider_container.h"
#include "core/user/user.h"
#include "platform/storage/key_value_store.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The only door to the private settings store: typed accessors for the saved session,
// the last user name, the push token and the download policy, and a plain read and write
// for the settings that own their keys (see StorageKeys). Nothing is cached here; every
// call goes to the store. Failures of the store reach the caller, except that a saved
// session that cannot be decoded reads as no session.
class SecureStorageService {
public:
    explicit SecureStorageService(std::shared_ptr<KeyValueStore> store);

    QCoro::Task<std::optional<User>> getSessionUser();
    /// Saves the user, or deletes the saved session when given none.
    QCoro::Task<void> setSessionUser(std::optional<User> user);

    QCoro::Task<std::optional<QString>> getLastUsername();
    QCoro::Task<void> setLastUsername(QString username);

    QCoro::Task<std::optional<QString>> getFcmDeviceToken();
    /// Saves the token, or deletes it when given none.
    QCoro::Task<void> setFcmDeviceToken(std::optional<QString> token);

    QCoro::Task<std::optional<QString>> getDownloadPolicyJson();
    QCoro::Task<void> setDownloadPolicyJson(QString json);

    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<std::optional<QString>> read(QString key);

private:
    std::shared_ptr<KeyValueStore> m_store;
};

/// One service per container, over the platform's store.
extern const Provider<SecureStorageService> secureStorageServiceProvider;
