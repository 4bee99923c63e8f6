#include "screens/contacts/contacts_follow.h"

ContactsFollow::ContactsFollow(std::function<void()> follow, QObject* parent)
    : QObject(parent)
    , m_follow(std::move(follow))
{
}

ContactsFollow::~ContactsFollow()
{
    drop();
}

void ContactsFollow::start(ProviderContainer& container, const QStringList& keys)
{
    connect(&container, &ProviderContainer::invalidated, this, [this, keys](const QString& key) {
        if (keys.contains(key))
            schedule();
    });
    run();
}

void ContactsFollow::schedule()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_scheduled = false;
            run();
        },
        Qt::QueuedConnection);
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
