#include "features/conversations/data/conversations_stream.h"

#include "core/async/detached.h"
#include "features/conversations/data/conversations_repository.h"

#include <QMetaMethod>

ConversationsStream::ConversationsStream(std::shared_ptr<ConversationsRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_closed(m_repository->isDisposed())
{
    m_conversations = m_repository->watch();
    connect(m_repository.get(), &ConversationsRepository::conversationsChanged, this,
            [this](const QList<Conversation>& conversations) {
                m_conversations = conversations;
                emit conversationsChanged(m_conversations);
            });
    connect(m_repository.get(), &ConversationsRepository::closed, this, [this] {
        m_closed = true;
        emit closed();
    });
}

ConversationsStream::~ConversationsStream() = default;

void ConversationsStream::connectNotify(const QMetaMethod& signal)
{
    if (signal == QMetaMethod::fromSignal(&ConversationsStream::conversationsChanged) && !m_closed)
        detached(m_repository->refresh(), QStringLiteral("[conversas] refresh ao assinar a lista"));
}
