#pragma once

#include "data/local/cached_list_model.h"
#include "features/conversations/data/sidebar_rows_source.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;
class SidebarFirstPage;

/// The sidebar's rows over the conversations cache, for one session: every row, in the
/// sidebar's order by the cached flags, kept current from the cache's change hub.
///
/// On `follow` it reads the first rows (`kFirstPageRows`, a list to show at once, however
/// many rows the cache holds), then at once every other row, then each change the hub
/// reports reads again only the rows it names (off the UI thread), in the order asked.
/// After each read it says what changed: `rowsReplaced` (a page came in: the first rows or
/// every row), `rowsChanged` (rows whose cached values differ, or that came or went), or
/// `readFailed` when neither the first rows nor the whole table could be read and nothing
/// ever was. A row written again as it was is no change.
///
/// Not a view's model: the repository builds its published list from it. Every row is
/// kept (no item is dropped).
class SidebarRowsModel final : public CachedListModel<SidebarRowsSource> {
    Q_OBJECT
public:
    /// The rows read before all the others: more than a window shows, archived ones among them.
    static constexpr int kFirstPageRows = 100;

    explicit SidebarRowsModel(std::shared_ptr<AppDatabase> db, QObject* parent = nullptr);
    ~SidebarRowsModel() override;

    /// Starts following the cache, once. After a failed first read (`readFailure`) it reads
    /// the cache again.
    void follow();
    /// The first rows read ahead at start-up: `follow` takes them, when they can be taken,
    /// instead of reading the first rows itself (then they are in when it returns).
    void setFirstPageReadAhead(std::shared_ptr<SidebarFirstPage> readAhead);
    /// Stops following the cache; reads under way apply nothing. Final.
    void stop();

    /// The cached row of this conversation as last read, or null.
    const ConversationCacheRow* row(qint64 id) const;
    /// True once every row was read (not only the first ones).
    bool loaded() const { return m_hasValue && isComplete(); }
    /// True once a page was read, an empty table too.
    bool hasValue() const { return m_hasValue; }
    /// The text form of the failure while the rows were never read; none otherwise.
    const std::optional<QString>& readFailure() const { return m_readFailure; }

signals:
    /// A page came in: `complete` when every row is in, false for the first rows alone.
    void rowsReplaced(bool complete);
    /// These rows were read again and changed, came or went.
    void rowsChanged(const QList<qint64>& ids);
    void readFailed(const QString& failure);

protected:
    QVariant itemData(const ConversationCacheRow&, int) const override { return {}; }
    void applyChanges(const CacheTableChanges& changes) override;
    void readApplied(bool page) override;

private:
    void noteRows(int first, int last, bool always);
    void onError();
    void readFromTheTop(int pageSize);

    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<SidebarFirstPage> m_readAhead;
    bool m_following = false;
    bool m_stopped = false;
    bool m_hasValue = false;
    bool m_readAgainWhole = false;
    std::optional<QString> m_readFailure;
    QHash<qint64, size_t> m_reported; // each row's hash as last reported
    QList<qint64> m_changed;          // rows changed by the read being applied
};
