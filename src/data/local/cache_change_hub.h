#pragma once

#include "data/local/cache_row_changes.h"

#include <QObject>

#include <coroutine>
#include <memory>

/// Row-level change notifications of one cache database.
///
/// The database worker posts the rows each committed job touched (a job that fails or
/// rolls back posts nothing); the hub gathers everything posted during one turn of its
/// thread's event loop and then emits, once per table that changed, the inserted,
/// updated and deleted keys. A burst of writes thus becomes one notification per table,
/// and a row written many times in it is named once.
///
/// The hub lives on the thread that created its database. Notifications of a job are
/// emitted before the awaiting caller of that job resumes.
class CacheChangeHub : public QObject {
    Q_OBJECT
public:
    explicit CacheChangeHub(QObject* parent = nullptr);
    ~CacheChangeHub() override;

    /// Any thread: adds the changes of one committed job to the pending turn.
    void post(const CacheChangeSet& changes);
    /// Any thread: adds the changes of one committed job, then resumes `awaiting` in the
    /// thread of `context` (see callbackContextForCurrentThread) once they are delivered.
    /// When that is the hub's own thread, both go in one hand-off, so it wakes once for them.
    void postThenResume(const CacheChangeSet& changes, QObject* context, std::coroutine_handle<> awaiting);

signals:
    /// One table's changes of one turn. Emitted in table order (conversations, messages,
    /// contacts, outbox, sync state), then `changed` once.
    void tableChanged(CacheTable table, const CacheTableChanges& changes);
    /// The tables of this turn's `tableChanged` signals.
    void changed(CacheTables tables);

private:
    struct Shared;
    /// Adds the changes; true when a delivery must be posted for them.
    static bool merge(Shared& shared, const CacheChangeSet& changes);
    static void deliverFrom(Shared& shared);
    void deliver();

    std::shared_ptr<Shared> m_shared;
};
