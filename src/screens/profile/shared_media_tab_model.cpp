#include "screens/profile/shared_media_tab_model.h"

#include "core/errors/app_exception.h"
#include "core/providers/qml_services.h"
#include "core/result/error_cause.h"
#include "core/text/sanitize.h"
#include "features/profile/data/profile_providers.h"

#include <QPointer>

SharedMediaTabModel::SharedMediaTabModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

SharedMediaTabModel::~SharedMediaTabModel() = default;

void SharedMediaTabModel::componentComplete()
{
    if (m_api)
        return;
    if (ProviderContainer* container = QmlServices::container(this)) {
        try {
            setApi(container->read(sharedMediaApiProvider));
        } catch (const std::exception&) {
            m_errorText = QStringLiteral("Sem conexão.");
        }
    }
}

void SharedMediaTabModel::setApi(std::shared_ptr<SharedMediaApi> api)
{
    m_api = std::move(api);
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
    const SharedMediaTab next = tab == QLatin1String("links") ? SharedMediaTab::links
                                : tab == QLatin1String("docs") ? SharedMediaTab::docs
                                                               : SharedMediaTab::media;
    if (next == m_tab)
        return;
    m_tab = next;
    rebuildShown();
    emit tabChanged();
}

bool SharedMediaTabModel::hasMore() const
{
    // A media tab without a single image asks for nothing more.
    if (m_tab == SharedMediaTab::media && m_shown.isEmpty())
        return false;
    return m_cursor >= 1;
}

bool SharedMediaTabModel::shows(const SharedMediaItem& item) const
{
    return m_tab != SharedMediaTab::media || item.msgType == QLatin1String("image");
}

void SharedMediaTabModel::rebuildShown()
{
    beginResetModel();
    m_shown.clear();
    for (qsizetype i = 0; i < m_items.size(); ++i)
        if (shows(m_items[i]))
            m_shown.append(i);
    endResetModel();
}

int SharedMediaTabModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant SharedMediaTabModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_shown.size())
        return {};
    const SharedMediaItem& item = m_items[m_shown[index.row()]];
    const auto joined = [](QStringList parts) {
        parts.removeAll(QString());
        return parts.join(QStringLiteral(" · "));
    };
    switch (role) {
    case ItemIdRole: return item.id;
    case TitleRole:
        if (m_tab == SharedMediaTab::links)
            return item.firstUrl.isEmpty() ? QStringLiteral("Link") : sanitizeForText(item.firstUrl);
        return item.fileName.isEmpty() ? QStringLiteral("Ficheiro") : sanitizeForText(item.fileName);
    case MessageRole: return sanitizeForText(item.message);
    case DetailRole:
        if (m_tab == SharedMediaTab::docs)
            return joined({SharedMediaRules::formatBytes(item.fileSize), sanitizeForText(item.sender),
                           sanitizeForText(item.formattedTime)});
        return joined({sanitizeForText(item.sender), sanitizeForText(item.formattedTime)});
    case ImageUrlRole: return item.imageUrl(m_serverBase);
    default: return {};
    }
}

QHash<int, QByteArray> SharedMediaTabModel::roleNames() const
{
    return {{ItemIdRole, "itemId"},
            {TitleRole, "title"},
            {MessageRole, "message"},
            {DetailRole, "detail"},
            {ImageUrlRole, "imageUrl"}};
}

QStringList SharedMediaTabModel::imageUrls() const
{
    QStringList urls;
    for (const qsizetype i : m_shown)
        urls << m_items[i].imageUrl(m_serverBase);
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
    if (position >= maxExtent - kNearEndPx)
        load(false);
}

void SharedMediaTabModel::load(bool fromStart)
{
    if (m_loading || !m_api)
        return;
    if (!fromStart && m_cursor <= 0)
        return;
    m_loading = true;
    if (fromStart)
        m_errorText.clear();
    emit stateChanged();
    runLoad(fromStart, fromStart ? 0 : m_cursor);
}

QCoro::Task<> SharedMediaTabModel::runLoad(bool fromStart, qint64 cursor)
{
    QPointer<SharedMediaTabModel> self(this);
    const std::shared_ptr<SharedMediaApi> api = m_api;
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
    self->m_loadedOnce = true;
    if (!page) {
        if (fromStart)
            self->m_errorText = sanitizeForText(failure);
        emit self->stateChanged();
        co_return;
    }
    if (fromStart) {
        self->m_items = page->items;
        self->m_cursor = page->nextBeforeId;
        self->m_errorText.clear();
        self->rebuildShown();
    } else {
        QList<qsizetype> added;
        for (const SharedMediaItem& item : page->items) {
            self->m_items.append(item);
            if (self->shows(item))
                added.append(self->m_items.size() - 1);
        }
        if (!added.isEmpty()) {
            const int first = int(self->m_shown.size());
            self->beginInsertRows({}, first, first + int(added.size()) - 1);
            self->m_shown.append(added);
            self->endInsertRows();
        }
        self->m_cursor = page->nextBeforeId;
        self->m_errorText.clear();
    }
    emit self->stateChanged();
}
