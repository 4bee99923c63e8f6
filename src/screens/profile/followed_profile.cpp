/*
 * Keeps a screen on the current profile value while the provider replaces the object behind it. An
 * invalidation queues read(), which swaps in the new value object and its connection; follow()
 * then copies the profile out and emits changed(). After stop(), or once the container is gone,
 * read() does nothing.
 */
#include "screens/profile/followed_profile.h"

FollowedProfile::FollowedProfile(ProviderContainer* container, const Provider<AsyncValue<Profile>>& provider,
                                 QObject* parent)
    : QObject(parent)
    , m_container(container)
    , m_provider(&provider)
{
    if (!m_container)
        return;
    connect(m_container, &ProviderContainer::invalidated, this, [this](const QString& key) {
        // Read again once the invalidation has run its course.
        if (key == m_provider->key() && !m_stopped)
            QMetaObject::invokeMethod(this, &FollowedProfile::read, Qt::QueuedConnection);
    });
    read();
    // Tried once: if the second read fails too, the error stays for the screen to show.
    if (m_value && m_value->hasError()) {
        m_container->invalidate(*m_provider);
        read();
    }
}

void FollowedProfile::refresh()
{
    if (m_container)
        m_container->invalidate(*m_provider); // announces `invalidated`, which reads again
}

void FollowedProfile::stop()
{
    m_stopped = true;
}

void FollowedProfile::read()
{
    if (!m_container || m_stopped)
        return;
    std::shared_ptr<AsyncValue<Profile>> value;
    try {
        value = m_container->read(*m_provider);
    } catch (const std::exception& error) {
        value = std::make_shared<AsyncValue<Profile>>();
        value->setError(QString::fromUtf8(error.what()));
    }
    // The same object is already connected; connecting it again would run follow() twice for each
    // change.
    if (value == m_value)
        return;
    disconnect(m_valueConnection);
    m_value = std::move(value);
    m_valueConnection = connect(m_value.get(), &AsyncValueBase::changed, this, [this] { follow(); });
    follow();
}

void FollowedProfile::follow()
{
    // A value with neither result nor error leaves the last profile in place.
    if (m_value && m_value->hasValue())
        m_profile = m_value->value();
    else if (m_value && m_value->hasError())
        m_profile.reset();
    emit changed();
}
