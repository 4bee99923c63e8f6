#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;

/// The cache's side of a session boundary: whose data the cache holds, and whether it may
/// be written at all.
///
/// The owner is the user name the cache was filled for, kept in the cache itself (a
/// sync_state row), so another user's sign-in finds it even when the settings store
/// cannot tell who signed in last. Between the end of a session (sign-out or expiry) and
/// the next sign-in the connection is read-only: a write from a source that has not
/// stopped yet fails instead of bringing the signed-out user's rows back.
class CacheSession {
public:
    /// The recorded owner; none for a cache filled before owners were recorded, or emptied.
    static QCoro::Task<std::optional<QString>> owner(std::shared_ptr<AppDatabase> db);

    /// Opens the cache to `owner`'s writes: empties it first when `clearFirst` (the copies of
    /// a damaged cache file go too), then records the owner, all in one job.
    static QCoro::Task<> open(std::shared_ptr<AppDatabase> db, QString owner, bool clearFirst);

    /// Ends the session's data in one job: every table is emptied, except, when
    /// `keepUnsent`, the messages that never reached the server (local ids) and the owner
    /// they belong to; those still waiting for an answer are queued again in the same
    /// transaction, so the owner's next session sends them. Without `keepUnsent` the copies
    /// of a damaged cache file are removed too. The connection stays read-only until
    /// `open`, also when this fails.
    static QCoro::Task<> close(std::shared_ptr<AppDatabase> db, bool keepUnsent);

    /// The sync_state key that records `owner`.
    static QString ownerKey(const QString& owner);
};
