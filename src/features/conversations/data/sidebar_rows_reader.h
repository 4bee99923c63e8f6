#pragma once

#include "data/local/conversation_cache_row.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AppDatabase;

/// Keeps the conversations cache's rows in memory, by id, for the sidebar.
///
/// On `follow` it first reads the first rows in sidebar order (`kFirstPageRows`, a list
/// to show at once, however many rows the cache holds), then the table whole, then follows
/// the cache's change hub: each report reads again only the rows it names (off the UI
/// thread). Reads finish in the order they were asked and apply in that order. After each
/// one it says what changed: `rowsReplaced` (a first page or every row), `rowsChanged`
/// (rows read again that differ from before), or `readFailed` when neither the first page
/// nor the whole table could be read and nothing ever was.
class SidebarRowsReader : public QObject {
    Q_OBJECT
public:
    /// The rows read before all the others: more than a window shows, archived ones among them.
    static constexpr int kFirstPageRows = 100;

    /// `holdOwner` keeps whatever owns this reader alive while a read is under way.
    SidebarRowsReader(std::shared_ptr<AppDatabase> db, std::function<std::shared_ptr<const void>()> holdOwner);
    ~SidebarRowsReader() override;

    /// Subscribes to the cache and starts the first read, once. After a failed first read
    /// (`readFailure`) it reads the cache again.
    void follow();
    /// Ends the subscription; reads under way apply nothing. Final.
    void stop();

    const QHash<qint64, ConversationCacheRow>& rows() const { return m_rows; }
    /// The cached row of this conversation as last read, or null.
    const ConversationCacheRow* row(qint64 id) const;
    /// True once every row was read (not only the first page).
    bool loaded() const { return m_loaded; }
    /// True once a first page or every row was read, an empty table too.
    bool hasValue() const { return m_hasValue; }
    /// The text form of the failure while the rows were never read; none otherwise.
    const std::optional<QString>& readFailure() const { return m_readFailure; }

signals:
    /// The rows were read anew: `complete` when every row is in, false for the first page.
    void rowsReplaced(bool complete);
    /// These rows were read again and changed (a row no longer found was removed).
    void rowsChanged(const QList<qint64>& ids);
    void readFailed(const QString& failure);

private:
    /// What one read of the cache asks for: the first rows in sidebar order, every row, or
    /// the rows of some ids.
    enum class ReadKind { FirstPage, Whole, Rows };
    struct RowsRead {
        ReadKind kind = ReadKind::Rows;
        bool failed = false;
        QString failure; // the failure's text form
        QList<qint64> ids;
        QList<ConversationCacheRow> rows;
    };
    void requestRead(ReadKind kind, QList<qint64> ids);
    QCoro::Task<> read(quint64 number, ReadKind kind, QList<qint64> ids);
    void applyRead(const RowsRead& read);

    std::shared_ptr<AppDatabase> m_db;
    std::function<std::shared_ptr<const void>()> m_holdOwner;
    bool m_stopped = false;
    QHash<qint64, ConversationCacheRow> m_rows;
    bool m_subscribed = false;
    bool m_loaded = false;
    bool m_hasValue = false;
    std::optional<QString> m_readFailure;
    bool m_readAgainWhole = false;
    quint64 m_readsAsked = 0;
    quint64 m_readsApplied = 0;
    QHash<quint64, RowsRead> m_readsDone;
    QMetaObject::Connection m_hubConnection;
};
