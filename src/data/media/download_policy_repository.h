#pragma once

#include "core/providers/provider_container.h"
#include "data/media/download_policy.h"
#include "data/storage/secure_storage_service.h"

#include <QCoro/QCoroTask>

#include <memory>

// Loads and saves the download policy in the private settings store.
class DownloadPolicyRepository {
public:
    explicit DownloadPolicyRepository(std::shared_ptr<SecureStorageService> storage);

    /// The stored policy. Nothing stored, an empty text, a text that is not a JSON object,
    /// a mode that is not text, or a store that cannot be read: the default policy. Never
    /// fails.
    QCoro::Task<DownloadPolicy> load();
    /// Failures of the store reach the caller.
    QCoro::Task<void> save(DownloadPolicy policy);

private:
    std::shared_ptr<SecureStorageService> m_storage;
};

/// The repository, over the private settings store.
extern const Provider<DownloadPolicyRepository> downloadPolicyRepositoryProvider;
