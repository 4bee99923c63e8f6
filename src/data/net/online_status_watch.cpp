/*
 * Finds the provider container, reads the status from it and mirrors that status into a property
 * for views. Completion or attach() sets the container, an invalidation of the provider runs
 * follow() again, and follow() swaps the watched status; setOnline() signals only real changes.
 */
#include "data/net/online_status_watch.h"

#include "core/logger/app_logger.h"
#include "core/providers/qml_services.h"
#include "data/net/providers.h"

OnlineStatusWatch::OnlineStatusWatch(QObject* parent)
    : QObject(parent)
{
}

OnlineStatusWatch::~OnlineStatusWatch() = default;

void OnlineStatusWatch::componentComplete()
{
    // A container already given through attach() is kept.
    if (!m_container)
        attach(QmlServices::container(this));
}

void OnlineStatusWatch::attach(ProviderContainer* container)
{
    if (!container || m_container == container)
        return;
    m_container = container;
    connect(container, &ProviderContainer::invalidated, this, [this](const QString& key) {
        if (key == isOnlineProvider.key())
            follow();
    });
    follow();
}

void OnlineStatusWatch::follow()
{
    // The old status is let go first; without a container the last belief stays.
    disconnect(m_statusConnection);
    m_status.reset();
    if (!m_container)
        return;
    try {
        m_status = m_container->read(isOnlineProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[rede] estado da ligação indisponível"), LoggedError(error));
        // An unreadable provider counts as online.
        setOnline(true);
        return;
    }
    m_statusConnection = connect(m_status.get(), &OnlineStatus::onlineChanged, this, [this](bool online) { setOnline(online); });
    setOnline(m_status->online());
}

void OnlineStatusWatch::setOnline(bool online)
{
    if (online == m_online)
        return;
    m_online = online;
    emit onlineChanged();
}
