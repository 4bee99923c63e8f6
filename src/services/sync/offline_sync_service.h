#pragma once

#include "data/sync/offline_sync_progress.h"
#include "features/conversations/domain/conversation.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class AppDatabase;
class ConversationsRepository;
class MessagesRepository;
class OpenSession;
class ProviderContainer;

/// Fills the cache so that every conversation of the sidebar reads without a network: it
/// refreshes the sidebar, then fetches the newest page of messages of each conversation in
/// the sidebar's order, one after another, records when each was synced, and publishes its
/// progress.
///
/// Single flight: a run asked for while one runs waits for that run and starts nothing.
/// Start-up runs it when the session is already signed in; the WebSocket event router runs
/// it after a reconnect.
///
/// A run works on the objects of the session scope open when it starts (handed in when
/// the scope opens); while none is open a run does nothing and falls short. The service
/// itself outlives the sessions: what listens to its progress keeps listening across a
/// sign-out and the next sign-in.
class OfflineSyncService : public QObject, public std::enable_shared_from_this<OfflineSyncService> {
    Q_OBJECT
public:
    /// 90 days.
    static constexpr std::chrono::seconds kDefaultWindow{7776000};

    OfflineSyncService(ProviderContainer& container, std::shared_ptr<OpenSession> session, QObject* parent = nullptr);
    ~OfflineSyncService() override;

    /// Runs a full sync, or waits for the one running (a cancelled one is waited for and
    /// followed by a run of its own). The window only appears in the
    /// completion log: every conversation's newest page is fetched whatever it is. Fails
    /// only for an error outside the per-conversation work (after the run has finished and
    /// published its last progress); a conversation that fails is logged and counted.
    QCoro::Task<> runFullSync(std::chrono::seconds window = kDefaultWindow);

    /// As runFullSync, but fails (an AppException with the reason) unless the run it ran or
    /// waited for refreshed the sidebar and every conversation and was not cancelled.
    QCoro::Task<> runFullSyncChecked(std::chrono::seconds window = kDefaultWindow);

    /// The latest progress (at first: nothing, not running).
    const OfflineSyncProgress& progress() const { return m_progress; }
    bool isRunning() const { return m_running.has_value(); }

    /// Stops a running loop before its next conversation and ends the progress stream.
    void dispose();
    /// Stops a running loop before its next conversation; the progress stream goes on and
    /// the next run starts afresh.
    void cancel();

    /// The conversation's title; else, for a direct one, its peer ("dm" without one), for
    /// a group "group:<id>".
    static QString _labelFor(const Conversation& conversation);

signals:
    /// Every progress value, while the service is not disposed.
    void progressChanged(const OfflineSyncProgress& progress);

private:
    QCoro::Task<> run(std::chrono::seconds window);
    QCoro::Task<QList<Conversation>> sidebarConversations(std::shared_ptr<AppDatabase> db,
                                                          std::shared_ptr<ConversationsRepository> sidebar,
                                                          std::shared_ptr<MessagesRepository> messages);
    QCoro::Task<> _markSynced(std::shared_ptr<AppDatabase> db, QString targetKey);
    void publish(const OfflineSyncProgress& progress);

    QPointer<ProviderContainer> m_container;
    const std::shared_ptr<OpenSession> m_session;
    OfflineSyncProgress m_progress;
    bool m_cancelled = false;
    bool m_closed = false;
    std::optional<QFuture<void>> m_running;
    /// Why the last finished run fell short; none when it did all its work.
    std::optional<QString> m_lastShortfall;
    std::optional<QString> m_shortfall;
};
