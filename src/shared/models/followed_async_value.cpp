/*
 * Holds the value its reader last gave, passes on that value's change signal and reads again when
 * the container invalidates the same key. refresh() only invalidates; the new read comes through
 * that connection.
 */
#include "shared/models/followed_async_value.h"

// The provider is kept by address for refresh(), so it must outlive this object.
FollowedAsyncValue::FollowedAsyncValue(ProviderContainer* container, const ProviderBase& provider, Reader reader,
                                       QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_provider(&provider)
    , m_key(provider.key())
    , m_reader(std::move(reader))
{
    if (!m_container)
        return;
    connect(m_container, &ProviderContainer::invalidated, this, [this](const QString& key) {
        // Read again once the invalidation has run its course.
        if (key == m_key)
            QMetaObject::invokeMethod(this, &FollowedAsyncValue::read, Qt::QueuedConnection);
    });
    read();
    if (m_value && m_value->hasError()) {
        m_container->invalidate(provider);
        read();
    }
}

void FollowedAsyncValue::refresh()
{
    if (!m_container)
        return;
    m_container->invalidate(*m_provider);
}

void FollowedAsyncValue::read()
{
    if (!m_container)
        return;
    std::shared_ptr<AsyncValueBase> value;
    try {
        value = m_reader();
    } catch (const std::exception&) {
        // A reader that throws leaves no value, which isLoading() reports as loading.
        value.reset();
    }
    if (value == m_value)
        return;
    // Other holders may keep the old value alive, and its changes must no longer be announced
    // here.
    disconnect(m_valueConnection);
    m_value = std::move(value);
    if (m_value)
        m_valueConnection = connect(m_value.get(), &AsyncValueBase::changed, this, &FollowedAsyncValue::changed);
    emit changed();
}
