/*
 * Refreshes the sidebar and then each cached conversation of the open session, one after another,
 * and publishes progress on the way. runFullSync admits one run at a time and does the bookkeeping
 * around run, which does the work. Failures of single steps do not stop a run: the first reason is
 * kept in m_shortfall and copied to m_lastShortfall at the end, where runFullSyncChecked turns it
 * into an exception. Cancelling is cooperative, through a flag that is tested between steps.
 */
#include "services/sync/offline_sync_service.h"

#include "core/errors/app_exception.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/result/error_cause.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "data/local/sync_state_companion.h"
#include "features/chat/data/messages_repository.h"
#include "features/conversations/data/conversations_repository.h"
#include "services/session/open_session.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <stdexcept>

OfflineSyncService::OfflineSyncService(ProviderContainer& container, std::shared_ptr<OpenSession> session, QObject* parent)
    : QObject(parent)
    , m_container(&container)
    , m_session(std::move(session))
{
}

OfflineSyncService::~OfflineSyncService() = default;

// Without a run in progress this changes nothing. A fetch already started is not interrupted by
// the flag; the loop sees it before the next conversation.
void OfflineSyncService::cancel()
{
    if (m_running)
        m_cancelled = true;
}

// Once m_closed is set, a run that is still winding down updates m_progress but emits no more
// signals.
void OfflineSyncService::dispose()
{
    m_cancelled = true;
    m_closed = true;
}

// The title wins when there is one. Without it, a direct conversation shows its peer, or "dm" if
// the peer is unknown, and group 42 shows "group:42".
QString OfflineSyncService::_labelFor(const Conversation& conversation)
{
    if (!conversation.title.isEmpty())
        return conversation.title;
    if (conversation.type == ConversationType::dm)
        return conversation.peer && !conversation.peer->isEmpty() ? *conversation.peer : QStringLiteral("dm");
    return QStringLiteral("group:") + QString::number(conversation.id);
}

QCoro::Task<> OfflineSyncService::runFullSyncChecked(std::chrono::seconds window)
{
    auto self = shared_from_this();
    auto running = runFullSync(window);
    co_await running;
    // Reads the copy left by the last finished run, since m_shortfall is cleared whenever a new
    // run starts. A partly failed or cancelled run thus throws here, although runFullSync itself
    // returned normally.
    if (m_lastShortfall) {
        const QString reason = *m_lastShortfall;
        throw AppException(reason);
    }
}

void OfflineSyncService::publish(const OfflineSyncProgress& progress)
{
    m_progress = progress;
    if (!m_closed)
        emit progressChanged(progress);
}

// A caller that arrives during a live run waits for that run and returns without starting another
// or receiving its exception. The object must be owned by a shared pointer, because self keeps it
// alive across the suspensions.
QCoro::Task<> OfflineSyncService::runFullSync(std::chrono::seconds window)
{
    auto self = shared_from_this();
    while (m_running) {
        // A cancelled run belongs to a session that ended: wait for it, then run afresh.
        const bool joiningACancelledRun = m_cancelled;
        // The future is copied because the ending run resets m_running. The cancelled flag was
        // sampled before the wait for a similar reason: the next run clears it. If two callers
        // wait out a cancelled run, the first to resume starts a new one and the second, looping,
        // joins it.
        QFuture<void> running = *m_running;
        co_await running;
        if (!joiningACancelledRun)
            co_return;
    }
    QPromise<void> completion;
    completion.start();
    m_running = completion.future();
    m_cancelled = false;
    m_shortfall.reset();

    // The exception is held back until the state below is settled; rethrowing it at once would
    // leave m_running set and the waiting callers never released.
    std::exception_ptr failure;
    try {
        auto running = run(window);
        co_await running;
    } catch (...) {
        failure = std::current_exception();
        if (!m_shortfall)
            m_shortfall = ErrorCause::messageOf(failure, QStringLiteral("erro desconhecido"));
    }
    // An earlier failure keeps its place as the reason; the interruption is reported only when
    // nothing else went wrong.
    if (m_cancelled && !m_shortfall)
        m_shortfall = QStringLiteral("sincronização interrompida");
    m_lastShortfall = m_shortfall;
    publish(m_progress.finished());
    // Reset before the promise finishes, so that a waiter that resumes finds no run in progress
    // and can start its own.
    m_running.reset();
    completion.finish();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> OfflineSyncService::run(std::chrono::seconds window)
{
    if (!m_container)
        throw std::runtime_error("the provider container is gone");
    AppLogger& log = AppLogger::instance();
    // The shared pointers taken from this snapshot keep the repositories alive for the whole run,
    // even if the session closes meanwhile.
    const std::shared_ptr<const SessionObjects> session = m_session->objects();
    if (!session) {
        // Between a session's end and the next sign-in there is nobody to sync for: the run
        // ends as an interrupted one.
        log.i(QStringLiteral("[offline-sync] no session is open; nothing to sync"));
        m_cancelled = true;
        co_return;
    }
    const std::shared_ptr<ConversationsRepository> sidebar = session->sidebar;
    const std::shared_ptr<MessagesRepository> messages = session->messages;
    const std::shared_ptr<AppDatabase> db = m_container->read(appDatabaseProvider);

    // A failed refresh is recorded as the shortfall, but the run goes on with the conversations
    // already in the cache.
    try {
        auto refreshing = sidebar->refresh();
        co_await refreshing;
    } catch (...) {
        log.w(QStringLiteral("[offline-sync] sidebar refresh failed; using stale cache"), std::current_exception());
        if (!m_shortfall)
            m_shortfall = ErrorCause::messageOf(std::current_exception(), QStringLiteral("erro desconhecido"));
    }

    auto reading = sidebarConversations(db, sidebar, messages);
    const QList<Conversation> conversations = co_await reading;
    const int total = int(conversations.size());
    publish(OfflineSyncProgress{total, 0, std::nullopt, true});
    if (conversations.isEmpty() || m_cancelled)
        co_return;

    int done = 0;
    for (const Conversation& conversation : conversations) {
        if (m_cancelled)
            break;
        const QString label = _labelFor(conversation);
        const QString targetKey = conversation.targetKey();
        try {
            if (conversation.type == ConversationType::group) {
                auto fetching = messages->refresh(conversation.id);
                co_await fetching;
            } else if (conversation.peer && !conversation.peer->isEmpty()) {
                auto fetching = messages->refreshByPeer(*conversation.peer);
                co_await fetching;
            }
            auto recording = _markSynced(db, targetKey);
            co_await recording;
        } catch (...) {
            log.w(QStringLiteral("[offline-sync] failed for ") + targetKey, std::current_exception());
            if (!m_shortfall)
                m_shortfall = ErrorCause::messageOf(std::current_exception(), QStringLiteral("erro desconhecido"));
        }
        // A failed conversation counts as processed too, so the count still reaches the total.
        // With three conversations and no cancellation, the last field is true after the first and
        // second and false after the third.
        ++done;
        publish(OfflineSyncProgress{total, done, label, !m_cancelled && done < total});
    }
    // The window is in seconds and 86400 make a day, so 15552000 is logged as 180d.
    log.d(QStringLiteral("[offline-sync] done (window=%1d, processed=%2/%3, cancelled=%4)")
              .arg(window.count() / 86400)
              .arg(done)
              .arg(total)
              .arg(m_cancelled ? QStringLiteral("true") : QStringLiteral("false")));
}

QCoro::Task<QList<Conversation>> OfflineSyncService::sidebarConversations(std::shared_ptr<AppDatabase> db,
                                                                          std::shared_ptr<ConversationsRepository> sidebar,
                                                                          std::shared_ptr<MessagesRepository> messages)
{
    // Every cached conversation, read after the refresh has written the sidebar: neither
    // the sidebar's first (possibly not yet loaded) list nor the active custom list's
    // narrower one.
    auto reading = db->execute([](CacheOperations& ops) { return ops.conversations().all(); });
    const QList<ConversationCacheRow> rows = co_await reading;
    QList<Conversation> conversations;
    conversations.reserve(rows.size());
    for (const ConversationCacheRow& row : rows) {
        Conversation c;
        c.id = row.id;
        c.type = conversationTypeFromText(row.type);
        c.title = row.title;
        c.lastMessageAt = lastMessageTimeFromMs(row.lastMsgTs);
        c.isPinned = row.isPinned;
        // The sidebar's known peer is tried first; only when it is absent or empty does the
        // messages engine resolve it, one row at a time.
        if (c.type == ConversationType::dm) {
            c.peer = sidebar->peerFor(row.id);
            if (!c.peer || c.peer->isEmpty()) {
                auto resolving = messages->_resolveDmPeer(row.id);
                c.peer = co_await resolving;
            }
        }
        conversations.append(std::move(c));
    }
    co_return ConversationsRepository::sortPinnedFirst(std::move(conversations));
}

// Stores the time of this sync under the conversation's key, replacing an earlier record. A failed
// write is logged and swallowed here, so it does not count as a shortfall of the run.
QCoro::Task<> OfflineSyncService::_markSynced(std::shared_ptr<AppDatabase> db, QString targetKey)
{
    // The page may have arrived after the session ended, with the next user signed in by
    // now: a cancelled run writes nothing.
    if (m_cancelled)
        co_return;
    try {
        // The container can be gone by the time a page has arrived; the system time in
        // milliseconds then takes the place of the provided clock.
        const qint64 now = m_container ? m_container->read(clockProvider)->nowMs() : QDateTime::currentMSecsSinceEpoch();
        auto record = [targetKey, now](CacheOperations& ops) {
            SyncStateCompanion row = SyncStateCompanion::insert(targetKey);
            row.lastSyncTs = now;
            ops.insertOnConflictUpdate(row);
        };
        auto writing = db->execute(record);
        co_await writing;
    } catch (...) {
        AppLogger::instance().w(QStringLiteral("[offline-sync] failed to persist lastFullSyncTs for ") + targetKey,
                                std::current_exception());
    }
}
