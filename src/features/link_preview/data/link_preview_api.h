#pragma once

#include "core/time/clock.h"
#include "features/link_preview/domain/link_preview.h"

#include <QHash>
#include <QString>

#include <QCoro/QCoroTask>

#include <list>
#include <memory>
#include <optional>

class ApiClient;

/// Previews of web addresses from the chat server ("/api/link_preview.php"), with a cache
/// in memory. The cache key is the address trimmed and lower-cased; an entry, a preview
/// or a failure, is served for one hour after it was stored. The cache holds at most
/// `capacity` addresses: storing one more forgets the one used least recently.
class LinkPreviewApi {
public:
    static constexpr qint64 kEntryLifetimeMs = 60LL * 60 * 1000;
    static constexpr qsizetype kDefaultCapacity = 500;

    LinkPreviewApi(std::shared_ptr<ApiClient> client, std::shared_ptr<Clock> clock,
                   qsizetype capacity = kDefaultCapacity);

    /// The preview of the address, or none: an empty address, a reply that does not report
    /// success, a page the server found unavailable, or any failure of the request. Never
    /// fails. Two fetches of one key started together both ask the server; the later
    /// answer is the one kept.
    QCoro::Task<std::optional<LinkPreview>> fetch(QString address);

    /// How many addresses the cache holds now.
    qsizetype cachedCount() const { return m_cache->entries.size(); }

    /// Reads a reply of the server for `address`; none unless it reports success and an
    /// available page.
    static std::optional<LinkPreview> previewFromReply(const QJsonValue& body, const QString& address);

private:
    // Shared with the fetches in flight, so an answer that arrives after this object went
    // is stored nowhere harmful.
    struct Cache {
        struct Entry {
            qint64 storedAtMs = 0;
            std::optional<LinkPreview> preview;
            std::list<QString>::iterator use; // position in `uses`
        };
        qsizetype capacity = kDefaultCapacity;
        QHash<QString, Entry> entries;
        std::list<QString> uses; // least recently used first

        /// The entry of the key when it is younger than the lifetime (and marks it used).
        const Entry* fresh(const QString& key, qint64 nowMs);
        void store(const QString& key, std::optional<LinkPreview> preview, qint64 nowMs);
    };

    std::shared_ptr<ApiClient> m_client;
    std::shared_ptr<Clock> m_clock;
    std::shared_ptr<Cache> m_cache;
};
