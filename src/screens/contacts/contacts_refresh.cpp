/*
 * Starts repository reloads as detached coroutines; the visible one raises the refreshing flag
 * around the wait and then calls the callback, even after a failed result.
 */
#include "screens/contacts/contacts_refresh.h"

#include "core/async/detached.h"
#include "features/contacts/data/contacts_repository.h"

#include <QPointer>

void ContactsRefresh::run(std::shared_ptr<ContactsRepository> repository, const QString& tag, std::function<void()> then)
{
    detached(reload(std::move(repository), std::move(then)), tag);
}

void ContactsRefresh::runQuietly(const std::shared_ptr<ContactsRepository>& repository)
{
    detached(repository->refresh(), QStringLiteral("[contatos] refresh ao abrir"));
}

QCoro::Task<> ContactsRefresh::reload(std::shared_ptr<ContactsRepository> repository, std::function<void()> then)
{
    // This object can be destroyed during the wait, so the guard is checked before any member is
    // touched again; the callback is skipped in that case.
    QPointer<ContactsRefresh> self(this);
    setRefreshing(true);
    QCoro::Task<Result<void>> refreshing = repository->refresh();
    co_await refreshing; // a failure leaves the lists as they are
    if (!self)
        co_return;
    self->setRefreshing(false);
    if (then)
        then();
}

void ContactsRefresh::setRefreshing(bool refreshing)
{
    if (refreshing == m_refreshing)
        return;
    m_refreshing = refreshing;
    emit refreshingChanged();
}
