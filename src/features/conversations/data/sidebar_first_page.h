#pragma once

#include "data/local/cached_items.h"
#include "data/local/conversation_cache_row.h"

#include <QMetaObject>

#include <memory>
#include <mutex>
#include <optional>

class AppDatabase;

/// The sidebar's first rows read ahead. Start-up starts the read on the cache's worker as
/// soon as it knows a session is saved, well before the conversation list is built; the
/// sidebar's rows model takes them when it starts following the cache (SidebarRowsModel),
/// so the list built on it has its first rows at once and draws them in its first frame.
///
/// The rows are handed over only when the read has ended by then and no change to the
/// conversations table has been reported since it began (a change reported later reaches
/// the model, which follows the change hub from that moment); otherwise the model reads
/// them itself, as it does without a read ahead. Nothing ever waits for this read.
class SidebarFirstPage {
public:
    using Rows = CachedItems<ConversationCacheRow>;

    explicit SidebarFirstPage(std::shared_ptr<AppDatabase> db);
    ~SidebarFirstPage();
    SidebarFirstPage(const SidebarFirstPage&) = delete;
    SidebarFirstPage& operator=(const SidebarFirstPage&) = delete;

    /// Starts the read (once; the read opens the cache when it is not open yet).
    void start();
    bool started() const { return m_started; }
    /// True once the rows are read (and not taken yet).
    bool ready() const;
    /// The rows read, for a model following `db`. Asked once: a later call, a call while the
    /// read still runs or after it failed, after a change to the table, or for another
    /// database gives none.
    std::optional<Rows> take(const std::shared_ptr<AppDatabase>& db);

private:
    // Filled on the cache's worker, taken on the owner's thread.
    struct Result {
        mutable std::mutex mutex;
        std::optional<Rows> rows;
    };

    std::shared_ptr<AppDatabase> m_db;
    std::shared_ptr<Result> m_result;
    QMetaObject::Connection m_changes;
    bool m_started = false;
    bool m_changed = false;
    bool m_asked = false;
};
