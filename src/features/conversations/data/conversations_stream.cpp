/*
 * Mirrors the repository's published list for views: the constructor takes the current list, later
 * ones are stored and forwarded, and connecting to either list signal starts a refresh unless the
 * repository is closed.
 */
#include "features/conversations/data/conversations_stream.h"

#include "core/async/detached.h"
#include "features/conversations/data/conversations_repository.h"

#include <QMetaMethod>

ConversationsStream::ConversationsStream(std::shared_ptr<ConversationsRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_closed(m_repository->isDisposed())
{
    // Gives the first value; the connections below bring only what is published afterwards.
    m_conversations = m_repository->watch();
    connect(m_repository.get(), &ConversationsRepository::conversationsUpdated, this,
            [this](const QList<Conversation>& conversations, const ConversationsDelta& delta) {
                // Stored before both signals, so a slot that calls conversations() sees the list
                // it was sent.
                m_conversations = conversations;
                emit conversationsUpdated(m_conversations, delta);
                emit conversationsChanged(m_conversations);
            });
    connect(m_repository.get(), &ConversationsRepository::readFailed, this, &ConversationsStream::failed);
    connect(m_repository.get(), &ConversationsRepository::closed, this, [this] {
        m_closed = true;
        emit closed();
    });
}

ConversationsStream::~ConversationsStream() = default;

bool ConversationsStream::hasValue() const
{
    return m_repository->hasValue();
}

std::optional<QString> ConversationsStream::failure() const
{
    return m_repository->readFailure();
}

void ConversationsStream::connectNotify(const QMetaMethod& signal)
{
    const bool listens = signal == QMetaMethod::fromSignal(&ConversationsStream::conversationsChanged)
        || signal == QMetaMethod::fromSignal(&ConversationsStream::conversationsUpdated);
    // Qt calls this during connect, which cannot wait for the fetch. A view connecting to both
    // signals starts two refreshes.
    if (listens && !m_closed)
        detached(m_repository->refresh(), QStringLiteral("[conversas] refresh ao assinar a lista"));
}
