#include "data/updater/windows_updater.h"

WindowsUpdater::WindowsUpdater(std::shared_ptr<ManifestClient> manifest)
    : m_manifest(std::move(manifest))
{
}

QCoro::Task<UpdatePeek> WindowsUpdater::peek()
{
    auto manifest = m_manifest;
    co_return co_await manifest->peek();
}
