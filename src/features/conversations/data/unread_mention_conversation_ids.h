#pragma once

#include "data/local/cache_query_watch.h"
#include "data/local/message_cache_row.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

class AppDatabase;

/// The conversations holding an unread message that mentions the signed-in user, for the
/// sidebar's mention badge. With nobody signed in it is one empty set for good; otherwise
/// it follows the cache: unread messages of others whose text mentions `me`.
class UnreadMentionConversationIds : public QObject {
    Q_OBJECT
public:
    UnreadMentionConversationIds(std::shared_ptr<AppDatabase> db, QString me, QObject* parent = nullptr);
    ~UnreadMentionConversationIds() override;

    const QSet<qint64>& ids() const { return m_ids; }

    /// The ids of the candidates whose text really mentions `me`.
    static QSet<qint64> mentionedIn(const QList<MessageCacheRow>& candidates, const QString& me);

signals:
    void idsChanged(const QSet<qint64>& ids);

private:
    std::shared_ptr<AppDatabase> m_db;
    QString m_me;
    QSet<qint64> m_ids;
    std::unique_ptr<CacheQueryWatch<QList<MessageCacheRow>>> m_watch;
};
