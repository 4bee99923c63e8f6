/*
 * Reruns a callback when named providers are invalidated, swapping the connections of the previous
 * run for those of the new one.
 */
#include "screens/contacts/contacts_follow.h"

ContactsFollow::ContactsFollow(std::function<void()> follow, QObject* parent)
    : QObject(parent)
    , m_follow(std::move(follow))
{
}

ContactsFollow::~ContactsFollow()
{
    // Kept connections may join other objects, so Qt would not remove them along with this one.
    drop();
}

void ContactsFollow::start(ProviderContainer& container, const QStringList& keys)
{
    connect(&container, &ProviderContainer::invalidated, this, [this, keys](const QString& key) {
        if (keys.contains(key))
            m_rerun.request();
    });
    run();
}

void ContactsFollow::run()
{
    drop();
    m_follow();
}

void ContactsFollow::drop()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_kept))
        disconnect(connection);
    m_kept.clear();
}
