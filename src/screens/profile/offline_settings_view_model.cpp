/*
 * Binds the offline page to settings held by shared notifiers and runs the cache statistics, sync
 * and clear tasks. Setters hand a change to its owner, and the new state comes back through the
 * owner's signals or an invalidation, which ends in settingsChanged(). Statistics follow a
 * separate path: reloadStats() starts a numbered read, and the newest one alone may update the
 * page. A sync or a successful clear ends by calling reloadStats(). The coroutines can outlive the
 * page, so each checks a QPointer before it touches members after a suspension.
 */
#include "screens/profile/offline_settings_view_model.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/providers/async_value.h"
#include "core/providers/qml_services.h"
#include "core/result/error_cause.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database_provider.h"
#include "data/media/download_policy_repository.h"
#include "data/media/providers.h"
#include "data/settings/font_scale_provider.h"
#include "data/sync/sync_settings_providers.h"
#include "features/profile/domain/offline_settings_rules.h"
#include "services/sync/offline_sync_providers.h"

#include <QVariantMap>

namespace {

std::optional<DownloadMode> offlineSettingsMode(int mode)
{
    // The range test relies on the modes being consecutive, 0 to 2. A 3 from QML gives nullopt,
    // which persistPolicy() treats as nothing to change.
    if (mode < int(DownloadMode::always) || mode > int(DownloadMode::never))
        return std::nullopt;
    return DownloadMode(mode);
}

} // namespace

OfflineSettingsViewModel::OfflineSettingsViewModel(QObject* parent)
    : QObject(parent)
{
}

OfflineSettingsViewModel::~OfflineSettingsViewModel() = default;

void OfflineSettingsViewModel::componentComplete()
{
    m_container = QmlServices::container(this);
    if (!m_container)
        return;
    // The policy and the three stored settings are rebound separately, so saving a policy does not
    // reconnect the other notifiers.
    connect(m_container, &ProviderContainer::invalidated, this, [this](const QString& key) {
        // Read again once the invalidation has run its course.
        if (key == downloadPolicyProvider.key())
            QMetaObject::invokeMethod(this, &OfflineSettingsViewModel::bindPolicy, Qt::QueuedConnection);
        else if (key == fontScaleProvider.key() || key == syncWindowMonthsProvider.key() || key == pageSizeProvider.key())
            QMetaObject::invokeMethod(this, &OfflineSettingsViewModel::bindSettings, Qt::QueuedConnection);
    });
    bindSettings();
    bindPolicy();
    reloadStats();
}

void OfflineSettingsViewModel::bindSettings()
{
    if (!m_container)
        return;
    // Dropped before reading again: if the container returns the same notifier, a leftover
    // connection would emit settingsChanged() twice for one change.
    for (const QMetaObject::Connection& connection : std::as_const(m_settingConnections))
        disconnect(connection);
    m_settingConnections.clear();
    m_fontScale = m_container->read(fontScaleProvider);
    m_syncWindow = m_container->read(syncWindowMonthsProvider);
    m_pageSize = m_container->read(pageSizeProvider);
    // The raw pointers serve only this loop; the members assigned above own the notifiers.
    for (StoredSettingNotifier* notifier : std::initializer_list<StoredSettingNotifier*>{
             m_fontScale.get(), m_syncWindow.get(), m_pageSize.get()}) {
        m_settingConnections << connect(notifier, &StoredSettingNotifier::valueChanged, this,
                                        &OfflineSettingsViewModel::settingsChanged);
        m_settingConnections << connect(notifier, &StoredSettingNotifier::statusChanged, this,
                                        &OfflineSettingsViewModel::settingsChanged);
    }
    emit settingsChanged();
}

void OfflineSettingsViewModel::bindPolicy()
{
    if (!m_container)
        return;
    disconnect(m_policyConnection);
    m_policy = m_container->read(downloadPolicyProvider);
    m_policyConnection =
        connect(m_policy.get(), &AsyncValueBase::changed, this, &OfflineSettingsViewModel::settingsChanged);
    emit settingsChanged();
}

int OfflineSettingsViewModel::fontIndex() const
{
    // A scale of 1.0 stands in until the stored one has been read.
    const double scale = m_fontScale && !m_fontScale->isLoading() ? m_fontScale->value() : 1.0;
    return OfflineSettingsRules::fontOptionIndex(scale);
}

QString OfflineSettingsViewModel::fontLabel() const
{
    // Going through fontIndex() keeps the label on the same option as the slider.
    return OfflineSettingsRules::fontOptionLabel(OfflineSettingsRules::fontOptions().at(fontIndex()));
}

bool OfflineSettingsViewModel::policyLoaded() const
{
    // Looks for a value, not at the loading status, and guards each dereference of the policy in
    // this class.
    return m_policy && m_policy->value().has_value();
}

int OfflineSettingsViewModel::imageMode() const
{
    return policyLoaded() ? int(m_policy->value()->image) : int(DownloadMode::wifiOnly);
}

int OfflineSettingsViewModel::fileMode() const
{
    return policyLoaded() ? int(m_policy->value()->file) : int(DownloadMode::wifiOnly);
}

int OfflineSettingsViewModel::syncMonths() const
{
    return m_syncWindow && !m_syncWindow->isLoading() ? m_syncWindow->value() : SyncWindowNotifier::kDefault;
}

bool OfflineSettingsViewModel::syncWindowLoading() const
{
    // Also true before componentComplete() has attached the notifier.
    return !m_syncWindow || m_syncWindow->isLoading();
}

QVariantList OfflineSettingsViewModel::syncWindowOptions() const
{
    QVariantList options;
    for (int months : OfflineSettingsRules::syncWindowOptions())
        options << QVariantMap{{QStringLiteral("value"), months},
                               {QStringLiteral("label"), OfflineSettingsRules::syncWindowLabel(months)}};
    return options;
}

int OfflineSettingsViewModel::pageSize() const
{
    return m_pageSize && !m_pageSize->isLoading() ? m_pageSize->value() : PageSizeNotifier::kDefault;
}

QVariantList OfflineSettingsViewModel::pageSizeOptions() const
{
    QVariantList options;
    // The list depends on the current size, which is why it is notified while the sync window
    // options are constant.
    for (int size : OfflineSettingsRules::pageSizeOptions(pageSize()))
        options << size;
    return options;
}

QString OfflineSettingsViewModel::lastSyncText() const
{
    // The text is worked out when read and announced with statsChanged(), so it does not advance
    // by itself while the page stays open. With a container, the time comes from the clock
    // provider.
    if (!m_container)
        return OfflineSettingsRules::relativeSyncTime(m_stats.lastSync, QDateTime::currentDateTime());
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(m_container->read(clockProvider)->nowMs(), Qt::LocalTime);
    return OfflineSettingsRules::relativeSyncTime(m_stats.lastSync, now);
}

QString OfflineSettingsViewModel::messageCountText() const
{
    return OfflineSettingsRules::formatCount(m_stats.messageCount);
}

QString OfflineSettingsViewModel::sizeText() const
{
    return OfflineSettingsRules::formatBytes(m_stats.approximateBytes);
}

void OfflineSettingsViewModel::setFontPosition(double position)
{
    if (!m_fontScale)
        return;
    detached(m_fontScale->set(OfflineSettingsRules::fontOptionAt(position)), QStringLiteral("[settings] font scale"));
}

void OfflineSettingsViewModel::setImageMode(int mode)
{
    persistPolicy(mode, std::nullopt);
}

void OfflineSettingsViewModel::setFileMode(int mode)
{
    persistPolicy(std::nullopt, mode);
}

void OfflineSettingsViewModel::persistPolicy(std::optional<int> image, std::optional<int> file)
{
    // A loaded policy is required because the copy takes the mode that is not being changed from
    // it. For setImageMode(2), image becomes never and file is passed as nullopt.
    if (!m_container || !policyLoaded())
        return;
    const std::optional<DownloadMode> imageMode = image ? offlineSettingsMode(*image) : std::nullopt;
    const std::optional<DownloadMode> fileMode = file ? offlineSettingsMode(*file) : std::nullopt;
    if (!imageMode && !fileMode)
        return;
    const DownloadPolicy policy = m_policy->value()->copyWith(imageMode, fileMode);
    const std::shared_ptr<DownloadPolicyRepository> repository = m_container->read(downloadPolicyRepositoryProvider);
    // The lambda captures no view model, so the save can finish after the page closes; the
    // container is held weakly and tested after the wait.
    QPointer<ProviderContainer> container = m_container;
    auto persist = [repository, container, policy]() -> QCoro::Task<> {
        auto saving = repository->save(policy);
        co_await saving;
        // Invalidating after the save makes bindPolicy() read the stored policy. If the save
        // throws, this is skipped and the page keeps the old one.
        if (container)
            container->invalidate(downloadPolicyProvider);
    };
    detached(persist, QStringLiteral("[settings] download policy"));
}

void OfflineSettingsViewModel::setSyncMonths(int months)
{
    if (m_syncWindow)
        detached(m_syncWindow->set(months), QStringLiteral("[settings] sync window"));
}

void OfflineSettingsViewModel::setPageSize(int size)
{
    if (m_pageSize)
        detached(m_pageSize->set(size), QStringLiteral("[settings] page size"));
}

void OfflineSettingsViewModel::reloadStats()
{
    if (!m_container)
        return;
    // The earlier figures stay in m_stats during loading and after an error; only the state text
    // changes.
    m_statsState = QStringLiteral("loading");
    emit statsChanged();
    // Two quick calls start reads 1 and 2; when read 1 answers it finds the counter at 2 and drops
    // its result. The returned task can be ignored because a QCoro task starts at once and runs on
    // without its handle.
    loadStats(++m_statsGeneration);
}

QCoro::Task<> OfflineSettingsViewModel::loadStats(int generation)
{
    QPointer<OfflineSettingsViewModel> self(this);
    try {
        const std::shared_ptr<AppDatabase> db = m_container->read(appDatabaseProvider);
        auto reading = OfflineData::readStats(db);
        const OfflineStats stats = co_await reading;
        if (!self || generation != self->m_statsGeneration)
            co_return;
        m_stats = stats;
        m_statsState = QStringLiteral("data");
    } catch (...) {
        appLog().w(QStringLiteral("[offline] leitura das estatísticas falhou"), std::current_exception());
        // An outdated failure is logged but must not put "error" over the state of a newer read.
        if (!self || generation != self->m_statsGeneration)
            co_return;
        m_statsState = QStringLiteral("error");
    }
    emit statsChanged();
}

void OfflineSettingsViewModel::syncNow()
{
    // runSync() sets the flag before its first suspension, so a second tap is already refused
    // here.
    if (m_syncing || !m_container)
        return;
    runSync();
}

QCoro::Task<> OfflineSettingsViewModel::runSync()
{
    QPointer<OfflineSettingsViewModel> self(this);
    m_syncing = true;
    m_syncError.clear();
    emit syncChanged();
    // A local copy, since the members are out of reach if the page closes during the sync. The run
    // then still records its time.
    const QPointer<ProviderContainer> container = m_container;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<OfflineSyncService> sync = container->read(offlineSyncServiceProvider);
        const int months = syncMonths();
        // A month counts as 30 days, so a window of 3 months asks for 90 days. While the setting
        // loads, syncMonths() gives its default.
        auto syncing = sync->runFullSyncChecked(std::chrono::days(30) * months);
        co_await syncing;
        // Thrown into the catch below, so an interrupted run records no time.
        if (!container)
            throw AppException(QStringLiteral("sincronização interrompida"));
        const std::shared_ptr<AppDatabase> db = container->read(appDatabaseProvider);
        const qint64 now = container->read(clockProvider)->nowMs();
        // Reached only when the sync did not throw, so a failed run keeps the previous sync time.
        // An error while recording also counts as a failed run.
        auto recording = OfflineData::recordSync(db, now);
        co_await recording;
    } catch (...) {
        // Kept for use after the try block, where the page is known to exist and can show the
        // reason.
        failure = std::current_exception();
        appLog().w(QStringLiteral("[offline] sincronizar agora falhou"), failure);
    }
    if (!self)
        co_return;
    // Success and failure both pass here; otherwise the flag would block every later sync and
    // clear.
    m_syncing = false;
    if (failure)
        m_syncError = QStringLiteral("Falha ao sincronizar: ") + ErrorCause::messageOf(failure, QStringLiteral("erro desconhecido"));
    emit syncChanged();
    // Read after failures too, so the figures match what the cache holds now.
    reloadStats();
}

void OfflineSettingsViewModel::clearOfflineData()
{
    // Clearing is refused during a sync, which would be filling the same cache.
    if (m_syncing || !m_container)
        return;
    runClear();
}

QCoro::Task<> OfflineSettingsViewModel::runClear()
{
    QPointer<OfflineSettingsViewModel> self(this);
    try {
        const std::shared_ptr<AppDatabase> db = m_container->read(appDatabaseProvider);
        auto clearing = OfflineData::clear(db);
        co_await clearing;
    } catch (...) {
        // The transaction left the tables as they were.
        appLog().w(QStringLiteral("[offline] limpar dados offline falhou"), std::current_exception());
        co_return;
    }
    if (!self)
        co_return;
    // A failed clear has returned above, so neither the reload nor the notice follows it.
    reloadStats();
    emit notice(QStringLiteral("Dados offline removidos."));
}
