#include "screens/conversations/conversation_list_refresh.h"

#include "core/errors/network_failure.h"
#include "features/conversations/data/conversations_repository.h"
#include "screens/conversations/conversation_list_sources.h"

#include <QPointer>

ConversationListRefresh::ConversationListRefresh(const ConversationListSources& sources, QObject* parent)
    : QObject(parent)
    , m_sources(sources)
{
}

void ConversationListRefresh::refresh()
{
    if (!m_sources.repository() || m_refreshing)
        return;
    runRefresh();
}

QCoro::Task<> ConversationListRefresh::runRefresh()
{
    QPointer<ConversationListRefresh> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_sources.repository();
    m_refreshing = true;
    emit refreshingChanged();
    QString failure;
    try {
        auto refreshing = repository->refresh();
        co_await refreshing;
    } catch (...) {
        failure = describeRefreshFailure(std::current_exception());
    }
    if (!self)
        co_return;
    self->m_refreshing = false;
    emit self->refreshingChanged();
    if (!failure.isEmpty())
        emit self->notice(failure);
}
