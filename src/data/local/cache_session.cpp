#include "data/local/cache_session.h"

#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "data/local/cache_operations.h"
#include "data/local/stores/interrupted_sends.h"
#include "data/local/stores/outbox_store.h"

namespace {

const QString kCacheOwnerPrefix = QStringLiteral("cache_owner:");

void setCacheReadOnly(CacheOperations& ops, bool readOnly)
{
    ops.customStatement(readOnly ? QStringLiteral("PRAGMA query_only = 1") : QStringLiteral("PRAGMA query_only = 0"), {},
                        {});
}

void forgetCacheOwner(CacheOperations& ops)
{
    ops.customStatement(QStringLiteral("DELETE FROM \"sync_state\" WHERE substr(\"key\", 1, ?1) = ?2"),
                        {int(kCacheOwnerPrefix.size()), kCacheOwnerPrefix}, CacheTable::SyncState);
}

void keepOnlyUnsentMessages(CacheOperations& ops)
{
    // A send still waiting for its answer cannot record it any more (the session's engine
    // is gone, the cache is about to refuse writes): back in the queue, or it would show
    // "sending" until the next start. The same user's return drains it.
    ops.outbox().requeueUnconfirmed();
    ops.customStatement(QStringLiteral("DELETE FROM \"messages_cache\" WHERE \"id\" >= 0"), {}, CacheTable::MessagesCache);
    ops.customStatement(QStringLiteral("DELETE FROM \"conversations_cache\" WHERE 1"), {},
                        CacheTable::ConversationsCache);
    ops.customStatement(QStringLiteral("DELETE FROM \"contacts_cache\" WHERE 1"), {}, CacheTable::ContactsCache);
    const QString interrupted = InterruptedSends::keyPrefix();
    ops.customStatement(
        QStringLiteral("DELETE FROM \"sync_state\" WHERE substr(\"key\", 1, ?1) <> ?2 AND substr(\"key\", 1, ?3) <> ?4"),
        {int(kCacheOwnerPrefix.size()), kCacheOwnerPrefix, int(interrupted.size()), interrupted}, CacheTable::SyncState);
}

// What was deleted must not survive in the journal either (the deleted rows' pages in the
// file are zeroed as they are freed). A read of another connection may keep part of it
// for a while; that is logged, not a failure.
void truncateJournal(CacheOperations& ops)
{
    try {
        if (!ops.truncateJournal())
            appLog().w(QStringLiteral("[cache] the journal could not be emptied now: another connection is reading"));
    } catch (const std::exception& e) {
        appLog().w(QStringLiteral("[cache] the journal could not be emptied"), e);
    }
}

} // namespace

QString CacheSession::ownerKey(const QString& owner) { return kCacheOwnerPrefix + owner; }

QCoro::Task<std::optional<QString>> CacheSession::owner(std::shared_ptr<AppDatabase> db)
{
    auto reading = db->read([](CacheOperations& ops) -> std::optional<QString> {
        const QList<QVariantMap> rows =
            ops.customSelect(QStringLiteral("SELECT \"key\" FROM \"sync_state\" WHERE substr(\"key\", 1, ?1) = ?2 "
                                            "ORDER BY rowid DESC LIMIT 1"),
                             {int(kCacheOwnerPrefix.size()), kCacheOwnerPrefix});
        if (rows.isEmpty())
            return std::nullopt;
        return rows.first().value(QStringLiteral("key")).toString().mid(kCacheOwnerPrefix.size());
    });
    const std::optional<QString> found = co_await reading;
    co_return found;
}

QCoro::Task<> CacheSession::open(std::shared_ptr<AppDatabase> db, QString owner, bool clearFirst)
{
    auto opening = db->execute([owner, clearFirst](CacheOperations& ops) {
        setCacheReadOnly(ops, false);
        try {
            ops.inTransaction([&](CacheOperations& o) {
                if (clearFirst)
                    o.clearOfflineData();
                forgetCacheOwner(o);
                o.customStatement(QStringLiteral("INSERT INTO \"sync_state\" (\"key\") VALUES (?1)"), {ownerKey(owner)},
                                  CacheTable::SyncState);
            });
        } catch (...) {
            // Nobody may write over data that could not be handed to this user.
            if (clearFirst)
                setCacheReadOnly(ops, true);
            throw;
        }
        if (clearFirst)
            truncateJournal(ops);
    });
    co_await opening;
}

QCoro::Task<> CacheSession::close(std::shared_ptr<AppDatabase> db, bool keepUnsent)
{
    auto closing = db->execute([keepUnsent](CacheOperations& ops) {
        setCacheReadOnly(ops, false);
        try {
            if (keepUnsent)
                ops.inTransaction([](CacheOperations& o) { keepOnlyUnsentMessages(o); });
            else
                ops.clearOfflineData();
        } catch (...) {
            setCacheReadOnly(ops, true);
            throw;
        }
        truncateJournal(ops);
        setCacheReadOnly(ops, true);
    });
    co_await closing;
}
