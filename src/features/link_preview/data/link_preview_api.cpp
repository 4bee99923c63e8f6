/*
 * Fetches link previews through a cache that remembers failures as well as previews. fetch turns
 * the address into a key and serves a fresh entry; otherwise it asks the server, lets
 * previewFromReply judge the reply and stores the outcome. The cache pairs a hash of entries with
 * a list of keys in order of use, and both must hold the same keys.
 */
#include "features/link_preview/data/link_preview_api.h"

#include "core/text/ecma_text.h"
#include "data/http/api_client.h"

#include <QJsonObject>
#include <QUrlQuery>

LinkPreviewApi::LinkPreviewApi(std::shared_ptr<ApiClient> client, std::shared_ptr<Clock> clock, qsizetype capacity)
    : m_client(std::move(client))
    , m_clock(std::move(clock))
    , m_cache(std::make_shared<Cache>())
{
    // At least 1, so that store has room for the entry it inserts.
    m_cache->capacity = std::max<qsizetype>(1, capacity);
}

std::optional<LinkPreview> LinkPreviewApi::previewFromReply(const QJsonValue& body, const QString& address)
{
    if (!body.isObject())
        return std::nullopt;
    const QJsonObject reply = body.toObject();
    if (reply.value(QStringLiteral("success")) != QJsonValue(true))
        return std::nullopt;
    const QJsonValue available = reply.value(QStringLiteral("available"));
    // Either the number 0 or false marks the page unavailable; a reply without "available" passes.
    if (available.isDouble() ? available.toDouble() == 0 : available == QJsonValue(false))
        return std::nullopt;
    LinkPreview preview = LinkPreview::fromJson(reply);
    const QJsonValue url = reply.value(QStringLiteral("url"));
    if (url.isUndefined() || url.isNull())
        preview.url = address;
    return preview;
}

QCoro::Task<std::optional<LinkPreview>> LinkPreviewApi::fetch(QString address)
{
    const QString key = EcmaText::toLowerCase(EcmaText::trim(address));
    if (key.isEmpty())
        co_return std::nullopt;

    // Local copies keep the cache and clock alive across the await, where this object may be
    // destroyed, so no member is touched after it.
    const std::shared_ptr<Cache> cache = m_cache;
    const std::shared_ptr<Clock> clock = m_clock;
    if (const Cache::Entry* entry = cache->fresh(key, clock->nowMs())) {
        const std::optional<LinkPreview> preview = entry->preview;
        co_return preview;
    }

    const std::shared_ptr<ApiClient> client = m_client;
    std::optional<LinkPreview> preview;
    try {
        QUrlQuery query;
        // The server gets the address as the caller gave it; the trimmed, lower-cased form serves
        // only as the cache key.
        query.addQueryItem(QStringLiteral("url"), address);
        auto asking = client->get(QStringLiteral("/api/link_preview.php"), query);
        const HttpResponse reply = co_await asking;
        preview = previewFromReply(reply.json, address);
    } catch (...) {
        // No connection, a time-out, a server error: remembered like an empty answer.
        preview.reset();
    }
    // The clock is read again, so the lifetime counts from the answer and not from the start of
    // the request.
    cache->store(key, preview, clock->nowMs());
    co_return preview;
}

const LinkPreviewApi::Cache::Entry* LinkPreviewApi::Cache::fresh(const QString& key, qint64 nowMs)
{
    const auto it = entries.find(key);
    // An entry aged exactly 3,600,000 ms is already expired. It is not removed here, so it still
    // counts in cachedCount until it is overwritten or evicted.
    if (it == entries.end() || nowMs - it->storedAtMs >= kEntryLifetimeMs)
        return nullptr;
    // Moves the key to the most recently used end; splice keeps list iterators valid, so the
    // entry's `use` needs no update.
    uses.splice(uses.end(), uses, it->use);
    return &*it;
}

void LinkPreviewApi::Cache::store(const QString& key, std::optional<LinkPreview> preview, qint64 nowMs)
{
    auto it = entries.find(key);
    if (it != entries.end()) {
        uses.splice(uses.end(), uses, it->use);
    } else {
        // Makes room before inserting: with 500 of 500 held, the front key goes, leaving 499, and
        // the new one makes 500 again.
        while (entries.size() >= capacity && !uses.empty()) {
            entries.remove(uses.front());
            uses.pop_front();
        }
        // The key must be in the list first, because the new entry takes the iterator to that last
        // node.
        uses.push_back(key);
        it = entries.insert(key, Entry{0, std::nullopt, std::prev(uses.end())});
    }
    it->storedAtMs = nowMs;
    it->preview = std::move(preview);
}
