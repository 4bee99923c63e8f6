/*
 * Fills a set of callbacks through which the chat screen reaches conversations, the event router
 * and calls. The callbacks look their service up when they are invoked, so one set of links keeps
 * working when the signed-in user changes. Without a conversations repository they degrade
 * quietly: no info, no connection, nothing marked. Starting a call reports its failure as text in
 * the result instead.
 */
#include "app/chat_screen_links_override.h"

#include "features/calls/data/calls_providers.h"
#include "features/calls/data/calls_repository.h"
#include "screens/chat/screen/chat_screen_links.h"
#include "features/conversations/data/conversations_providers.h"
#include "features/conversations/data/conversations_repository.h"
#include "services/ws/ws_event_router.h"
#include "services/ws/ws_event_router_provider.h"

namespace {

// Takes the shared pointer by value, so the coroutine's frame keeps the repository alive until the
// marking ends.
QCoro::Task<> chatLinksMarkRead(std::shared_ptr<ConversationsRepository> conversations, qint64 id)
{
    if (!conversations)
        co_return;
    auto marking = conversations->markRead(id);
    co_await marking;
}

ChatConversationInfo chatLinksInfo(const Conversation& conversation)
{
    ChatConversationInfo info;
    info.id = conversation.id;
    // Every type other than group is shown as direct.
    info.kind = conversation.type == ConversationType::group ? ChatConversationKind::group
                                                            : ChatConversationKind::direct;
    info.title = conversation.title;
    info.peer = conversation.peer;
    info.avatarUrl = conversation.avatarUrl.value_or(QString());
    info.unreadCount = conversation.unreadCount;
    return info;
}

// A filled error means failure, and the route then stays empty. The container is needed only
// before the wait; afterwards the local shared pointer keeps the calls repository alive.
QCoro::Task<ChatCallStart> chatLinksStartCall(QPointer<ProviderContainer> owner, qint64 id, bool video,
                                              std::optional<QString> peer)
{
    ChatCallStart started;
    if (!owner) {
        started.error = QStringLiteral("sessão encerrada");
        co_return started;
    }
    const std::shared_ptr<CallsRepository> calls = owner->read(callsRepositoryProvider);
    auto ringing = calls->ring(id, video ? CallKind::Video : CallKind::Audio, peer);
    const Result<Call> result = co_await ringing;
    if (result.isOk()) {
        // Call 42 opens "/call/active/42"; the call itself travels along in extra.
        started.route = QStringLiteral("/call/active/%1").arg(result.value().id);
        started.extra = QVariant::fromValue(result.value());
    } else {
        started.error = result.error();
    }
    co_return started;
}

} // namespace

void installChatScreenLinks(ProviderContainer& container)
{
    // The conversation list follows the signed-in user: it is read at each use.
    container.overrideWithFactory(chatScreenLinksProvider, [](Ref& ref) {
        ProviderContainer* owner = &ref.container();
        const auto conversations = [owner]() -> std::shared_ptr<ConversationsRepository> {
            try {
                // The read throws when the repository cannot be built, which the callers below see
                // as null.
                return owner->read(conversationsRepositoryProvider);
            } catch (const std::exception&) {
                return nullptr; // nobody signed in
            }
        };
        auto links = std::make_shared<ChatScreenLinks>();
        links->lookup = [conversations](qint64 id) -> std::optional<ChatConversationInfo> {
            const auto repository = conversations();
            if (!repository)
                return std::nullopt;
            const std::optional<Conversation> found = repository->lookupIgnorandoFiltro(id);
            return found ? std::optional<ChatConversationInfo>(chatLinksInfo(*found)) : std::nullopt;
        };
        links->onConversationsChanged = [conversations](QObject* context, std::function<void()> changed) {
            const auto repository = conversations();
            if (!repository)
                return QMetaObject::Connection();
            // Connected before watch(), so a change emitted while the subscription starts is not
            // missed. The connection also ends when the context object is destroyed.
            auto connection = QObject::connect(repository.get(), &ConversationsRepository::conversationsChanged, context,
                                               [changed](const QList<Conversation>&) { changed(); });
            repository->watch(); // starts the list's subscription when nobody has yet
            return connection;
        };
        // A null repository is passed on as it is; the coroutine then finishes at once.
        links->markRead = [conversations](qint64 id) { return chatLinksMarkRead(conversations(), id); };
        links->activeConversationId = [owner] { return owner->read(wsEventRouterProvider)->activeConversationId(); };
        links->setActiveConversationId = [owner](qint64 id) {
            owner->read(wsEventRouterProvider)->setActiveConversationId(id);
        };
        links->startCall = [guarded = QPointer<ProviderContainer>(owner)](qint64 id, bool video, std::optional<QString> peer) {
            return chatLinksStartCall(guarded, id, video, std::move(peer));
        };
        return links;
    });
}
