/*
 * Holds a lease on one group's provider and turns its async value into an optional Group: read()
 * updates m_group on each change, then emits changed().
 */
#include "screens/groups/followed_group.h"

#include "core/text/sanitize.h"
#include "services/session/session_providers.h"
#include "shared/models/followed_async_value.h"

FollowedGroup::FollowedGroup(QObject* parent)
    : QObject(parent)
{
}

// Defined here because destroying the unique_ptr needs the full FollowedAsyncValue type, which the
// header only declares.
FollowedGroup::~FollowedGroup() = default;

void FollowedGroup::follow(ProviderContainer& container, qint64 conversationId)
{
    // The old follower goes first, since its callback reads the lease replaced on the next line.
    // Clearing m_group keeps the former group from showing under the new id.
    m_value.reset();
    m_lease = container.lease(groupProvider(conversationId));
    m_group.reset();
    m_value = std::make_unique<FollowedAsyncValue>(
        &container, groupProvider(conversationId), [this]() -> std::shared_ptr<AsyncValueBase> { return m_lease.get(); });
    connect(m_value.get(), &FollowedAsyncValue::changed, this, &FollowedGroup::read);
    read();
}

void FollowedGroup::read()
{
    const auto value = m_value ? std::static_pointer_cast<AsyncValue<Group>>(m_value->value()) : nullptr;
    if (value && value->hasValue())
        m_group = *value->value();
    else if (!value || value->hasError())
        m_group.reset();
    // While a reload runs the group read so far stays.
    emit changed();
}

bool FollowedGroup::isLoading() const
{
    return !m_group && m_value && m_value->isLoading();
}

QString FollowedGroup::loadError() const
{
    if (m_group || !m_value || !m_value->hasError())
        return {};
    return sanitizeForText(QStringLiteral("Bad state: ") + m_value->errorMessage());
}

void FollowedGroup::reload()
{
    if (m_value)
        m_value->refresh();
}
