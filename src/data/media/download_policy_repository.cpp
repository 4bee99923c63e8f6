/*
 * Turns the JSON text kept by the secure storage service into a DownloadPolicy and back. Reading
 * treats the stored policy as optional: a failed read or unusable JSON ends in a default one.
 * Writing lets errors through.
 */
#include "data/media/download_policy_repository.h"

#include <QJsonDocument>
#include <QJsonParseError>

DownloadPolicyRepository::DownloadPolicyRepository(std::shared_ptr<SecureStorageService> storage)
    : m_storage(std::move(storage))
{
}

QCoro::Task<DownloadPolicy> DownloadPolicyRepository::load()
{
    // The coroutine holds its own reference, so the service outlives the suspension even if the
    // repository is destroyed meanwhile.
    const std::shared_ptr<SecureStorageService> storage = m_storage;
    std::optional<QString> text;
    try {
        text = co_await storage->getDownloadPolicyJson();
    } catch (...) {
        text.reset();
    }
    if (!text || text->isEmpty())
        co_return DownloadPolicy{};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    // Valid JSON such as [1] passes the parser but is no object, so it also gives the default.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        co_return DownloadPolicy{};
    try {
        co_return DownloadPolicy::fromJson(document.object());
    } catch (const DownloadPolicyDecodeError&) {
    }
    co_return DownloadPolicy{};
}

QCoro::Task<void> DownloadPolicyRepository::save(DownloadPolicy policy)
{
    const std::shared_ptr<SecureStorageService> storage = m_storage;
    co_await storage->setDownloadPolicyJson(QString::fromUtf8(policy.toJsonText()));
}

const Provider<DownloadPolicyRepository> downloadPolicyRepositoryProvider("downloadPolicyRepositoryProvider", [](Ref& ref) {
    return std::make_shared<DownloadPolicyRepository>(ref.watch(secureStorageServiceProvider));
});
