#include "screens/conversations/conversation_list_sources.h"

#include "core/logger/app_logger.h"
#include "core/text/sanitize.h"
#include "core/time/clock.h"
#include "core/time/clock_provider.h"
#include "features/contacts/data/contact_names.h"
#include "features/contacts/data/contacts_providers.h"
#include "features/conversations/data/conversations_providers.h"
#include "services/session/session_providers.h"

#include <utility>

ConversationListSources::ConversationListSources(QObject* parent)
    : QObject(parent)
{
}

ConversationListSources::~ConversationListSources()
{
    unbind();
}

void ConversationListSources::attach(ProviderContainer* container)
{
    unbind();
    disconnect(m_invalidations);
    m_container = container;
    if (!container)
        return;
    m_invalidations = connect(container, &ProviderContainer::invalidated, this, [this](const QString& key) {
        static const QSet<QString> followed{conversationsRepositoryProvider.key(), conversationsStreamProvider.key(),
                                            customListsStreamProvider.key(), activeCustomListIdProvider.key(),
                                            unreadMentionConversationIdsProvider.key(), contactNicknamesProvider.key(),
                                            acceptedContactsProvider.key()};
        if (!followed.contains(key) || m_rebindQueued)
            return;
        m_rebindQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_rebindQueued = false;
                unbind();
                bind();
            },
            Qt::QueuedConnection);
    });
    bind();
}

void ConversationListSources::retry()
{
    // Every follower of the stream, this one included, binds again to a new stream.
    if (m_container)
        m_container->invalidate(conversationsStreamProvider);
}

void ConversationListSources::bind()
{
    ProviderContainer* container = m_container;
    if (!container)
        return;
    try {
        m_clock = container->read(clockProvider);
        m_repository = container->read(conversationsRepositoryProvider);
        m_listsStream = container->read(customListsStreamProvider);
        m_activeStream = container->read(activeCustomListIdProvider);
        m_mentions = container->read(unreadMentionConversationIdsProvider);
        m_names.reset(contactNamesFor(*container, nullptr));
        m_stream = container->read(conversationsStreamProvider);
    } catch (...) {
        appLog().w(QStringLiteral("[conversas] lista sem os dados da barra lateral"), std::current_exception());
        unbind();
        return;
    }

    m_lists = m_listsStream->lists();
    m_activeListId = m_activeStream->value();
    const std::optional<QString> failure = m_stream->failure();
    // A stream built again (the session scope rebuilt once the saved session is confirmed,
    // a retry) reads the cache anew; the rows shown stay until that read lands, so the
    // list never empties and fills again.
    m_awaitingFirstRead = !m_conversations.isEmpty() && !m_stream->hasValue() && !failure;
    if (!m_awaitingFirstRead)
        m_conversations = m_stream->conversations();
    m_connections << connect(m_listsStream.get(), &CustomListsStream::listsChanged, this, [this](const QList<CustomList>& lists) {
        m_lists = lists;
        emit listsChanged();
    });
    m_connections << connect(m_activeStream.get(), &ActiveCustomListIdStream::valueChanged, this,
                             [this](std::optional<qint64> id) {
                                 m_activeListId = id;
                                 emit activeListChanged();
                             });
    m_mentionIds = m_mentions->ids();
    m_connections << connect(m_mentions.get(), &UnreadMentionConversationIds::idsChanged, this,
                             [this](const QSet<qint64>& ids) {
                                 // The first answer of the cache is most often the set already known.
                                 if (ids == m_mentionIds)
                                     return;
                                 m_mentionIds = ids;
                                 emit rowsStale();
                             });
    m_connections << connect(m_names.get(), &ContactNames::changed, this, [this] { emit rowsStale(); });
    m_connections << connect(m_stream.get(), &ConversationsStream::failed, this, [this](const QString& failure) {
        if (std::exchange(m_awaitingFirstRead, false)) {
            m_conversations = m_stream->conversations();
            emit conversationsUpdated(ConversationsDelta::everything());
        }
        setFailure(sanitizeForText(failure));
        setLoading(false);
    });
    // Listening starts a refresh of the sidebar. Loading ends with the first read of the
    // cache, an empty sidebar too, whether the refresh reaches the server or not.
    m_connections << connect(m_stream.get(), &ConversationsStream::conversationsUpdated, this,
                             [this](const QList<Conversation>& conversations, const ConversationsDelta& delta) {
                                 if (m_awaitingFirstRead && !m_stream->hasValue())
                                     return; // the first read brings these along
                                 m_conversations = conversations;
                                 if (m_stream->hasValue()) {
                                     setFailure(std::nullopt);
                                     setLoading(false);
                                 }
                                 // The earlier rows give way to the read's as a whole list.
                                 emit conversationsUpdated(std::exchange(m_awaitingFirstRead, false)
                                                               ? ConversationsDelta::everything()
                                                               : delta);
                             });
    setFailure(failure ? std::optional<QString>(sanitizeForText(*failure)) : std::nullopt);
    setLoading(!m_stream->hasValue() && !failure && !m_awaitingFirstRead);
    emit bound();
}

void ConversationListSources::unbind()
{
    for (const QMetaObject::Connection& connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_stream.reset();
    m_listsStream.reset();
    m_activeStream.reset();
    m_mentions.reset();
    m_names.reset();
    m_repository.reset();
}

void ConversationListSources::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void ConversationListSources::setFailure(std::optional<QString> failure)
{
    if (failure == m_failure)
        return;
    m_failure = std::move(failure);
    emit failureChanged();
}

std::optional<Conversation> ConversationListSources::conversationById(qint64 id) const
{
    for (const Conversation& c : m_conversations)
        if (c.id == id)
            return c;
    return std::nullopt;
}

std::optional<CustomList> ConversationListSources::listById(qint64 id) const
{
    for (const CustomList& list : m_lists)
        if (list.id() == id)
            return list;
    return std::nullopt;
}

bool ConversationListSources::hasNicknames() const
{
    return m_names && m_names->hasNicknames();
}

QString ConversationListSources::nicknameOf(const Conversation& c) const
{
    if (!m_names || !c.peer)
        return {};
    return m_names->nickname(*c.peer).value_or(QString());
}

std::optional<QString> ConversationListSources::displayOverrideOf(const Conversation& c) const
{
    if (!m_names || !c.peer)
        return std::nullopt;
    return m_names->listedNickname(*c.peer);
}

bool ConversationListSources::hasUnreadMention(qint64 conversationId) const
{
    return m_mentions && m_mentions->ids().contains(conversationId);
}
