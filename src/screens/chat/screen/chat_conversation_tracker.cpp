#include "screens/chat/screen/chat_conversation_tracker.h"

#include "core/async/detached.h"
#include "core/providers/provider_container.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"
#include "services/session/session_providers.h"

namespace {

std::shared_ptr<ConversationsRepository> signedInConversations(ProviderContainer* container)
{
    if (!container)
        return nullptr;
    try {
        return container->read(conversationsRepositoryProvider);
    } catch (const std::exception&) {
        return nullptr; // nobody signed in
    }
}

ChatConversationInfo chatConversationInfo(const Conversation& conversation)
{
    ChatConversationInfo info;
    info.id = conversation.id;
    info.kind = conversation.type == ConversationType::group ? ChatConversationKind::group : ChatConversationKind::direct;
    info.title = conversation.title;
    info.peer = conversation.peer;
    info.avatarUrl = conversation.avatarUrl.value_or(QString());
    info.unreadCount = conversation.unreadCount;
    return info;
}

QCoro::Task<> chatMarkRead(std::shared_ptr<ConversationsRepository> conversations, qint64 id)
{
    auto marking = conversations->markRead(id);
    co_await marking;
}

} // namespace

ChatConversationTracker::ChatConversationTracker(QObject* parent)
    : QObject(parent)
{
}

ChatConversationTracker::~ChatConversationTracker()
{
    disconnect(m_publications);
}

void ChatConversationTracker::attach(ProviderContainer* container)
{
    m_container = container;
    const std::shared_ptr<ConversationsRepository> conversations = signedInConversations(container);
    if (!conversations)
        return;
    m_publications = connect(conversations.get(), &ConversationsRepository::conversationsChanged, this,
                             [this](const QList<Conversation>&) { emit published(); });
    conversations->watch();
}

std::optional<ChatConversationInfo> ChatConversationTracker::find() const
{
    const std::shared_ptr<ConversationsRepository> conversations = signedInConversations(m_container);
    if (!conversations)
        return std::nullopt;
    const std::optional<Conversation> found = conversations->lookupIgnorandoFiltro(m_conversationId);
    return found ? std::optional<ChatConversationInfo>(chatConversationInfo(*found)) : std::nullopt;
}

void ChatConversationTracker::lookUp()
{
    m_info = find();
}

bool ChatConversationTracker::becameKnown() const
{
    return !m_info && find();
}

void ChatConversationTracker::markRead()
{
    if (m_conversationId == 0)
        return;
    if (const std::shared_ptr<ConversationsRepository> conversations = signedInConversations(m_container))
        detached(chatMarkRead(conversations, m_conversationId), QStringLiteral("[chat] markRead"));
}
