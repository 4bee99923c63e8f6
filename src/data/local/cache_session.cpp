#include "data/local/cache_session.h"

#include "core/logger/app_logger.h"
#include "data/local/app_database.h"
#include "data/local/cache_operations.h"
#include "data/local/cache_recovery.h"
#include "data/local/stores/interrupted_sends.h"
#include "data/local/stores/outbox_store.h"

namespace {

const QString kCacheOwnerPrefix = QStringLiteral("cache_owner:");


void keepOnlyUnsentMessages(CacheOperations& ops)
{
    // A send still waiting for its answer cannot record it any more (the session's engine
    // is gone, the cache is about to refuse writes): back in the queue, or it would show
    // "sending" until the next start. The same user's return drains it.
    ops.outbox().requeueUnconfirmed();
    ops.messages().removeServerRows();
    ops.conversations().removeAll();
    ops.contacts().removeAll();
    ops.syncState().removeAllButPrefixes(kCacheOwnerPrefix, InterruptedSends::keyPrefix());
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

// The copies of a damaged cache file hold messages of whoever used the cache then: they
// go with the rest of the data when it is emptied.
void removeDamagedCopies(CacheOperations& ops)
{
    CacheRecovery::removeDamagedCopies(QString::fromStdString(ops.database().getFilename()));
}

} // namespace

QString CacheSession::ownerKey(const QString& owner) { return kCacheOwnerPrefix + owner; }

QCoro::Task<std::optional<QString>> CacheSession::owner(std::shared_ptr<AppDatabase> db)
{
    auto reading = db->read([](CacheOperations& ops) -> std::optional<QString> {
        const std::optional<QString> key = ops.syncState().lastKeyWithPrefix(kCacheOwnerPrefix);
        if (!key)
            return std::nullopt;
        return key->mid(kCacheOwnerPrefix.size());
    });
    const std::optional<QString> found = co_await reading;
    co_return found;
}

QCoro::Task<> CacheSession::open(std::shared_ptr<AppDatabase> db, QString owner, bool clearFirst)
{
    auto opening = db->execute([owner, clearFirst](CacheOperations& ops) {
        ops.setQueryOnly(false);
        try {
            ops.inTransaction([&](CacheOperations& o) {
                if (clearFirst)
                    o.clearOfflineData();
                o.syncState().removeKeysWithPrefix(kCacheOwnerPrefix);
                o.syncState().insertKey(ownerKey(owner));
            });
        } catch (...) {
            // Nobody may write over data that could not be handed to this user.
            if (clearFirst)
                ops.setQueryOnly(true);
            throw;
        }
        if (clearFirst) {
            truncateJournal(ops);
            removeDamagedCopies(ops);
        }
    });
    co_await opening;
}

QCoro::Task<> CacheSession::close(std::shared_ptr<AppDatabase> db, bool keepUnsent)
{
    auto closing = db->execute([keepUnsent](CacheOperations& ops) {
        if (!keepUnsent)
            removeDamagedCopies(ops); // also when the tables cannot be emptied
        ops.setQueryOnly(false);
        try {
            if (keepUnsent)
                ops.inTransaction([](CacheOperations& o) { keepOnlyUnsentMessages(o); });
            else
                ops.clearOfflineData();
        } catch (...) {
            ops.setQueryOnly(true);
            throw;
        }
        truncateJournal(ops);
        ops.setQueryOnly(true);
    });
    co_await closing;
}
