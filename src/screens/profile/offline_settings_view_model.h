#pragma once

#include "features/profile/data/offline_data.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>

class AsyncValueBase;
class FontScaleNotifier;
class PageSizeNotifier;
class ProviderContainer;
class SyncWindowNotifier;
template <typename T>
class AsyncValue;
struct DownloadPolicy;

/// The offline data page ("/settings/offline"): it shows and sets the font size, the
/// download policy, the sync window and the page size (all owned elsewhere), reads the
/// cache statistics, and runs "Sincronizar agora" and "Limpar dados offline".
class OfflineSettingsViewModel : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)

    Q_PROPERTY(int fontIndex READ fontIndex NOTIFY settingsChanged)
    Q_PROPERTY(QString fontLabel READ fontLabel NOTIFY settingsChanged)
    Q_PROPERTY(bool policyLoaded READ policyLoaded NOTIFY settingsChanged)
    /// DownloadMode positions: 0 always, 1 Wi-Fi only, 2 never.
    Q_PROPERTY(int imageMode READ imageMode NOTIFY settingsChanged)
    Q_PROPERTY(int fileMode READ fileMode NOTIFY settingsChanged)
    Q_PROPERTY(int syncMonths READ syncMonths NOTIFY settingsChanged)
    Q_PROPERTY(bool syncWindowLoading READ syncWindowLoading NOTIFY settingsChanged)
    /// [{value, label}] for the months offered.
    Q_PROPERTY(QVariantList syncWindowOptions READ syncWindowOptions CONSTANT)
    Q_PROPERTY(int pageSize READ pageSize NOTIFY settingsChanged)
    Q_PROPERTY(QVariantList pageSizeOptions READ pageSizeOptions NOTIFY settingsChanged)
    /// "loading", "error" or "data".
    Q_PROPERTY(QString statsState READ statsState NOTIFY statsChanged)
    Q_PROPERTY(QString lastSyncText READ lastSyncText NOTIFY statsChanged)
    Q_PROPERTY(QString messageCountText READ messageCountText NOTIFY statsChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY statsChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncChanged)
    /// "Falha ao sincronizar: <reason>" after a failed run, until the next run starts.
    Q_PROPERTY(QString syncError READ syncError NOTIFY syncChanged)

public:
    explicit OfflineSettingsViewModel(QObject* parent = nullptr);
    ~OfflineSettingsViewModel() override;

    int fontIndex() const;
    QString fontLabel() const;
    bool policyLoaded() const;
    int imageMode() const;
    int fileMode() const;
    int syncMonths() const;
    bool syncWindowLoading() const;
    QVariantList syncWindowOptions() const;
    int pageSize() const;
    QVariantList pageSizeOptions() const;
    QString statsState() const { return m_statsState; }
    QString lastSyncText() const;
    QString messageCountText() const;
    QString sizeText() const;
    bool syncing() const { return m_syncing; }
    QString syncError() const { return m_syncError; }

    /// The slider moved: the option at the nearest stop becomes the font scale.
    Q_INVOKABLE void setFontPosition(double position);
    Q_INVOKABLE void setImageMode(int mode);
    Q_INVOKABLE void setFileMode(int mode);
    Q_INVOKABLE void setSyncMonths(int months);
    Q_INVOKABLE void setPageSize(int size);
    /// Runs the full sync and records its time when it succeeded; ignored while one runs.
    Q_INVOKABLE void syncNow();
    /// Empties the message cache (the user has confirmed), keeping what is not yet sent.
    Q_INVOKABLE void clearOfflineData();
    /// Reads the statistics again.
    Q_INVOKABLE void reloadStats();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void settingsChanged();
    void statsChanged();
    void syncChanged();
    /// A short message for the snack bar.
    void notice(const QString& text);

private:
    void bindSettings();
    void bindPolicy();
    void persistPolicy(std::optional<int> image, std::optional<int> file);
    QCoro::Task<> loadStats(int generation);
    QCoro::Task<> runSync();
    QCoro::Task<> runClear();

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<FontScaleNotifier> m_fontScale;
    std::shared_ptr<SyncWindowNotifier> m_syncWindow;
    std::shared_ptr<PageSizeNotifier> m_pageSize;
    std::shared_ptr<AsyncValue<DownloadPolicy>> m_policy;
    QList<QMetaObject::Connection> m_settingConnections;
    QMetaObject::Connection m_policyConnection;

    QString m_statsState = QStringLiteral("loading");
    OfflineStats m_stats;
    int m_statsGeneration = 0;
    bool m_syncing = false;
    QString m_syncError;
};
