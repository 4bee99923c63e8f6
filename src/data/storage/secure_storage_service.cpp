/*
 * Passes reads and writes through to a key-value store, with a fixed key behind each named
 * accessor. Setters that take an optional turn none into a removal. Only the session is
 * interpreted here, as JSON; other values travel as plain text whose form is up to their owners.
 */
#include "data/storage/secure_storage_service.h"

#include "data/storage/storage_keys.h"
#include "platform/storage/key_value_store_provider.h"

#include <QJsonDocument>
#include <QJsonParseError>

SecureStorageService::SecureStorageService(std::shared_ptr<KeyValueStore> store)
    : m_store(std::move(store))
{
}

QCoro::Task<std::optional<User>> SecureStorageService::getSessionUser()
{
    const std::optional<QString> text = co_await m_store->read(StorageKeys::sessionUser);
    // Empty text counts as no session and is not parsed.
    if (!text || text->isEmpty())
        co_return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    // Valid JSON is not enough: the text [1] parses without an error but is no object, so it gives
    // none.
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        co_return std::nullopt;
    // Only a decode error becomes no session; an exception from the read above still reaches the
    // caller.
    try {
        co_return User::fromJson(document.object());
    } catch (const UserDecodeError&) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> SecureStorageService::setSessionUser(std::optional<User> user)
{
    if (user)
        co_await m_store->write(StorageKeys::sessionUser, user->toJsonText());
    else
        co_await m_store->remove(StorageKeys::sessionUser);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getLastUsername()
{
    co_return co_await m_store->read(StorageKeys::lastUsername);
}

QCoro::Task<void> SecureStorageService::setLastUsername(QString username)
{
    co_await m_store->write(StorageKeys::lastUsername, username);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getFcmDeviceToken()
{
    co_return co_await m_store->read(StorageKeys::fcmDeviceToken);
}

QCoro::Task<void> SecureStorageService::setFcmDeviceToken(std::optional<QString> token)
{
    // None deletes the key instead of storing empty text, so a reader can tell a missing token
    // from a stored one.
    if (token)
        co_await m_store->write(StorageKeys::fcmDeviceToken, *token);
    else
        co_await m_store->remove(StorageKeys::fcmDeviceToken);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getDownloadPolicyJson()
{
    co_return co_await m_store->read(StorageKeys::downloadPolicy);
}

QCoro::Task<void> SecureStorageService::setDownloadPolicyJson(QString json)
{
    co_await m_store->write(StorageKeys::downloadPolicy, json);
}

// The key is used as given, so it must belong to the caller: a key of the typed accessors would
// overwrite their entry.
QCoro::Task<void> SecureStorageService::write(QString key, QString value)
{
    co_await m_store->write(key, value);
}

QCoro::Task<std::optional<QString>> SecureStorageService::read(QString key)
{
    co_return co_await m_store->read(key);
}

// The service shares ownership of the store it gets from the container.
const Provider<SecureStorageService> secureStorageServiceProvider("secureStorageServiceProvider", [](Ref& ref) {
    return std::make_shared<SecureStorageService>(ref.watch(keyValueStoreProvider));
});
