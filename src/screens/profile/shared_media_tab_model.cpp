/*
 * Lists the media, links or documents shared with a contact, loaded page by page. reload() and
 * scrolled() both go through load(), which admits one request at a time, and runLoad() stores the
 * fetched items and the cursor for the next page. showItems() then turns the raw items into tiles
 * for the current tab; a tab change repeats that step on the items already held.
 */
#include "screens/profile/shared_media_tab_model.h"

#include "core/errors/app_exception.h"
#include "core/providers/qml_services.h"
#include "core/result/error_cause.h"
#include "core/text/sanitize.h"
#include "features/profile/data/profile_providers.h"

#include <QPointer>

namespace {

// In the order of SharedMediaTabModel::Role.
QList<KeyedListModel<SharedMediaTile, qint64>::Role> sharedMediaTileRoles()
{
    using R = const SharedMediaTile&;
    return {
        {"itemId", [](R t) { return QVariant(t.itemId); }},
        {"title", [](R t) { return QVariant(t.title); }},
        {"message", [](R t) { return QVariant(t.message); }},
        {"detail", [](R t) { return QVariant(t.detail); }},
        {"imageUrl", [](R t) { return QVariant(t.imageUrl); }},
    };
}

} // namespace

SharedMediaTabModel::SharedMediaTabModel(QObject* parent)
    : KeyedListModel([](const SharedMediaTile& tile) { return tile.itemId; }, sharedMediaTileRoles(), parent)
{
}

SharedMediaTabModel::~SharedMediaTabModel() = default;

void SharedMediaTabModel::componentComplete()
{
    // An API given through setApi() beforehand is kept, and the container is not asked.
    if (m_api)
        return;
    if (ProviderContainer* container = QmlServices::container(this)) {
        try {
            setApi(container->read(sharedMediaApiProvider));
        } catch (const std::exception&) {
            // Without an API load() returns at once, so this text has to be set here.
            m_errorText = QStringLiteral("Sem conexão.");
        }
    }
}

void SharedMediaTabModel::setApi(std::shared_ptr<SharedMediaApi> api)
{
    m_api = std::move(api);
    // Kept because tileOf() needs it to build image addresses, so the API must be set before tiles
    // are made.
    m_serverBase = m_api ? m_api->serverBase() : QString();
}

void SharedMediaTabModel::setContact(const QString& contact)
{
    if (contact == m_contact)
        return;
    m_contact = contact;
    emit contactChanged();
}

void SharedMediaTabModel::setTab(const QString& tab)
{
    // Any name other than "links" or "docs" selects media.
    const SharedMediaTab next = tab == QLatin1String("links") ? SharedMediaTab::links
                                : tab == QLatin1String("docs") ? SharedMediaTab::docs
                                                               : SharedMediaTab::media;
    if (next == m_tab)
        return;
    m_tab = next;
    showItems();
    emit tabChanged();
}

bool SharedMediaTabModel::hasMore() const
{
    // A media tab without a single image asks for nothing more.
    if (m_tab == SharedMediaTab::media && rowCount() == 0)
        return false;
    // A cursor below 1 means there is no further page, which is also the state before the first
    // load.
    return m_cursor >= 1;
}

bool SharedMediaTabModel::shows(const SharedMediaItem& item) const
{
    return m_tab != SharedMediaTab::media || item.msgType == QLatin1String("image");
}

void SharedMediaTabModel::showItems()
{
    QList<SharedMediaTile> tiles;
    for (const SharedMediaItem& item : std::as_const(m_items))
        if (shows(item))
            tiles.append(tileOf(item));
    setRows(std::move(tiles));
}

SharedMediaTile SharedMediaTabModel::tileOf(const SharedMediaItem& item) const
{
    const auto joined = [](QStringList parts) {
        // Empty parts go first, so no stray separator appears: "", "12 KB" and "10:30" become "12
        // KB · 10:30".
        parts.removeAll(QString());
        return parts.join(QStringLiteral(" · "));
    };
    SharedMediaTile tile;
    tile.itemId = item.id;
    if (m_tab == SharedMediaTab::links)
        tile.title = item.firstUrl.isEmpty() ? QStringLiteral("Link") : sanitizeForText(item.firstUrl);
    else
        tile.title = item.fileName.isEmpty() ? QStringLiteral("Ficheiro") : sanitizeForText(item.fileName);
    tile.message = sanitizeForText(item.message);
    if (m_tab == SharedMediaTab::docs)
        tile.detail = joined({SharedMediaRules::formatBytes(item.fileSize), sanitizeForText(item.sender),
                              sanitizeForText(item.formattedTime)});
    else
        tile.detail = joined({sanitizeForText(item.sender), sanitizeForText(item.formattedTime)});
    tile.imageUrl = item.imageUrl(m_serverBase);
    return tile;
}

QStringList SharedMediaTabModel::imageUrls() const
{
    // One entry per row in row order, so a row's position is also the index of its image.
    QStringList urls;
    for (const SharedMediaTile& tile : rows())
        urls << tile.imageUrl;
    return urls;
}

void SharedMediaTabModel::reload()
{
    load(true);
}

void SharedMediaTabModel::scrolled(double position, double maxExtent)
{
    if (!hasMore() || m_loading)
        return;
    // Asks for the next page shortly before the end, once the position is within kNearEndPx of it.
    if (position >= maxExtent - kNearEndPx)
        load(false);
}

void SharedMediaTabModel::load(bool fromStart)
{
    // A call during a running load is dropped, not queued; this includes reload().
    if (m_loading || !m_api)
        return;
    if (!fromStart && m_cursor <= 0)
        return;
    m_loading = true;
    if (fromStart)
        m_errorText.clear();
    emit stateChanged();
    // Cursor 0 requests the first page; a further page continues from the stored cursor.
    runLoad(fromStart, fromStart ? 0 : m_cursor);
}

QCoro::Task<> SharedMediaTabModel::runLoad(bool fromStart, qint64 cursor)
{
    // The model may be destroyed during the fetch, so its members are used after the await only
    // through this checked pointer.
    QPointer<SharedMediaTabModel> self(this);
    const std::shared_ptr<SharedMediaApi> api = m_api;
    // Stays empty if the fetch throws, which is how failure is told apart from a page without
    // items.
    std::optional<SharedMediaPage> page;
    QString failure;
    try {
        QCoro::Task<SharedMediaPage> fetching = api->fetch(m_contact, m_tab, cursor);
        page = co_await std::move(fetching);
    } catch (const AppException& error) {
        failure = error.message();
    } catch (...) {
        failure = ErrorCause::describeException(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_loading = false;
    // Set after a failure as well: it says that an attempt has ended, not that items arrived.
    self->m_loadedOnce = true;
    if (!page) {
        // Only a failed reload shows its error. A failed further page keeps the rows and the
        // cursor, so the next scroll near the end tries the same page again.
        if (fromStart)
            self->m_errorText = sanitizeForText(failure);
        emit self->stateChanged();
        co_return;
    }
    if (fromStart) {
        // The old items are replaced only now, after success, so a failed reload leaves the
        // previous list in place.
        self->m_items = page->items;
        self->m_cursor = page->nextBeforeId;
        self->m_errorText.clear();
        self->showItems();
    } else {
        self->m_items.append(page->items);
        self->showItems(); // the new page's rows go in at the end, in one insert
        self->m_cursor = page->nextBeforeId;
        self->m_errorText.clear();
    }
    emit self->stateChanged();
}
