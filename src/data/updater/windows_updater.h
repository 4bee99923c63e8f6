#pragma once

#include "data/updater/manifest_client.h"

#include <QCoro/QCoroTask>

#include <memory>

/// The one entry to the self-updater: for now the version check against the manifest the
/// chat server publishes.
class WindowsUpdater {
public:
    explicit WindowsUpdater(std::shared_ptr<ManifestClient> manifest);
    virtual ~WindowsUpdater() = default;

    /// Fetches the manifest and tells whether its version is newer than the running one.
    virtual QCoro::Task<UpdatePeek> peek();

private:
    std::shared_ptr<ManifestClient> m_manifest;
};
