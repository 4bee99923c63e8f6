/*
 * Shows the user's broadcast lists as rows of a keyed model and lets the page ask for a new read.
 * A follower of broadcastListsProvider reports each change to readLists(), which ends a running
 * refresh, replaces the rows when the value is settled, and emits listsChanged for all the state
 * properties together.
 */
#include "screens/broadcast/broadcast_lists_view_model.h"

#include "core/providers/qml_services.h"
#include "core/text/sanitize.h"
#include "features/broadcast/data/broadcast_providers.h"
#include "shared/models/followed_async_value.h"
#include "shared/models/keyed_map_list.h"

BroadcastListsViewModel::BroadcastListsViewModel(QObject* parent)
    : QObject(parent)
    , m_lists(keyed_map_list::create({"key", "listId", "title", "subtitle"}, this))
{
}

BroadcastListsViewModel::~BroadcastListsViewModel() = default;

void BroadcastListsViewModel::componentComplete()
{
    ProviderContainer* container = QmlServices::container(this);
    if (!container)
        return;
    QPointer<ProviderContainer> guarded(container);
    m_followed = new FollowedAsyncValue(
        container, broadcastListsProvider,
        [guarded]() -> std::shared_ptr<AsyncValueBase> {
            return guarded ? std::shared_ptr<AsyncValueBase>(guarded->read(broadcastListsProvider)) : nullptr;
        },
        this);
    connect(m_followed, &FollowedAsyncValue::changed, this, &BroadcastListsViewModel::readLists);
    // The first state comes from this direct call and does not wait for a changed signal.
    readLists();
}

void BroadcastListsViewModel::readLists()
{
    const auto value = m_followed ? std::static_pointer_cast<AsyncValue<QList<BroadcastList>>>(m_followed->value()) : nullptr;
    // A settled value ends the refresh whether it brought lists or an error, which lets refresh()
    // run again.
    if (value && !value->isLoading())
        m_refreshing = false;
    // Stays empty when the value holds no lists, so a settled failure without a value clears the
    // model below. The key is the id as text, for example "42" for id 42, because the model is
    // keyed by QString.
    QList<QVariantMap> rows;
    if (value && value->hasValue()) {
        for (const BroadcastList& list : *value->value())
            rows << QVariantMap{{QStringLiteral("key"), QString::number(list.id)},
                                {QStringLiteral("listId"), list.id},
                                {QStringLiteral("title"), sanitizeForText(list.title)},
                                {QStringLiteral("subtitle"), QStringLiteral("%1 membros").arg(list.size())}};
    }
    // While a refresh loads, the rows read before stay.
    if (!value || !value->isLoading())
        m_lists->setRows(std::move(rows));
    emit listsChanged();
}

bool BroadcastListsViewModel::loading() const
{
    // A refresh is reported through refreshing instead, so the two indicators are not on together.
    return !m_refreshing && m_followed && m_followed->isLoading();
}

QString BroadcastListsViewModel::errorText() const
{
    if (!m_followed || !m_followed->hasError())
        return {};
    return sanitizeForText(QStringLiteral("Bad state: ") + m_followed->errorMessage());
}

bool BroadcastListsViewModel::empty() const
{
    // Requires a value, so a first load or a failed one does not pass for an empty page.
    return m_followed && m_followed->value() && m_followed->value()->hasValue() && m_lists->count() == 0;
}

void BroadcastListsViewModel::refresh()
{
    if (!m_followed || m_refreshing)
        return;
    // Set before the provider is asked, so that a change raised during refresh() already finds the
    // flag, and a second pull returns early.
    m_refreshing = true;
    emit listsChanged();
    m_followed->refresh();
}

KeyedListModelBase* BroadcastListsViewModel::lists() const
{
    return m_lists;
}
