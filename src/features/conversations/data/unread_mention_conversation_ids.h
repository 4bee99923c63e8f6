#pragma once

#include "data/local/cache_row_changes.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppDatabase;

/// The conversations holding an unread message that mentions the signed-in user, for the
/// sidebar's mention badge. With nobody signed in it is one empty set for good; otherwise
/// it follows the cache: unread messages of others whose text mentions `me`.
///
/// The whole set is read once, on the database worker; after that only the message rows
/// a committed write touched (as the cache's change hub names them) are read again, and a
/// change that names no rows reads the whole set again.
class UnreadMentionConversationIds : public QObject {
    Q_OBJECT
public:
    UnreadMentionConversationIds(std::shared_ptr<AppDatabase> db, QString me, QObject* parent = nullptr);
    ~UnreadMentionConversationIds() override;

    const QSet<qint64>& ids() const { return m_ids; }

signals:
    /// The set changed; also once when the first whole read arrives.
    void idsChanged(const QSet<qint64>& ids);

private:
    /// Mentioning messages: message id to conversation id.
    using Mentions = QHash<qint64, qint64>;

    void onTableChanged(CacheTable table, const CacheTableChanges& changes);
    /// Reads the given rows again; none: the whole set.
    void requestRead(std::optional<QList<qint64>> rows);
    QCoro::Task<> read(std::optional<QList<qint64>> rows);
    void apply(const std::optional<QList<qint64>>& rows, const Mentions& found);

    std::shared_ptr<AppDatabase> m_db;
    QString m_me;
    Mentions m_mentions;
    QSet<qint64> m_ids;
    bool m_hasValue = false;
    bool m_readAgainWhole = false; // a read failed: the next change reads everything
    QMetaObject::Connection m_hubConnection;
};
