/*
 * Reads one cached message by its bubble key, works out the action tiles it offers, and runs the
 * command behind each tile. A load goes through two awaited database reads, and its result is
 * published in one step, so the properties QML binds to change together. The commands then work on
 * that stored copy of the message, which only another load replaces. The services come from a
 * provider container, and a command whose service is absent does nothing. Reactions, favorites,
 * resends and discards run detached, while replies go to a chat controller.
 */
#include "screens/chat/actions/message_actions_view_model.h"

#include "core/async/detached.h"
#include "core/conversation/dm_conversation_id.h"
#include "core/logger/app_logger.h"
#include "core/providers/provider_container.h"
#include "core/providers/qml_services.h"
#include "data/local/app_database.h"
#include "data/local/app_database_provider.h"
#include "features/chat/data/message_cache_map.h"
#include "features/chat/data/messages_repository.h"
#include "features/chat/data/messages_repository_provider.h"
#include "features/chat/data/temp_id_for_nonce.h"
#include "screens/chat/actions/message_action_rules.h"
#include "screens/chat/bubble_keys.h"
#include "screens/chat/controller/chat_controller.h"
#include "screens/chat/controller/chat_controller_provider.h"
#include "screens/chat/screen/message_resend.h"
#include "platform/media/clipboard.h"
#include "platform/media/media_platform_providers.h"
#include "services/session/session_providers.h"

namespace {

const QString kActionsNonceKey = QStringLiteral("msg-nonce-");

// The cache id of a bubble key: the server id, or the temporary id of a nonce.
std::optional<qint64> actionsCacheIdOfKey(const QString& key)
{
    if (key.startsWith(QStringLiteral("msg-id-")))
        return BubbleKeys::serverIdOfKey(key);
    // The prefix has 10 characters, so "msg-nonce-abc" looks up the temporary id of "abc". The
    // size test turns away a bare "msg-nonce-", which would otherwise ask for the id of an empty
    // nonce.
    if (key.startsWith(kActionsNonceKey) && key.size() > kActionsNonceKey.size())
        return tempIdForNonce(QStringView(key).mid(kActionsNonceKey.size()));
    return std::nullopt;
}

} // namespace

MessageActionsViewModel::MessageActionsViewModel(QObject* parent)
    : QObject(parent)
{
}

MessageActionsViewModel::~MessageActionsViewModel() = default;

void MessageActionsViewModel::attach(ProviderContainer* container)
{
    m_container = container;
    takeCollaborators();
}

void MessageActionsViewModel::componentComplete()
{
    if (!m_container) {
        m_container = QmlServices::container(this);
        takeCollaborators();
    }
}

void MessageActionsViewModel::takeCollaborators()
{
    if (!m_container)
        return;
    // The reads run in order and the first throw ends them, so the members after it keep their
    // former value, null at first. Each user checks for itself: without the cache, for instance, a
    // load ends in notFound.
    try {
        m_engine = m_container->read(messagesRepositoryProvider);
        m_db = m_container->read(appDatabaseProvider);
        m_clipboard = m_container->read(clipboardProvider);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[acoes] cache indisponível"), error);
    }
}

void MessageActionsViewModel::setController(QObject* controller)
{
    if (controller == m_controllerObject)
        return;
    m_controllerObject = controller;
    // The held controller was read for the former object's conversation. Dropping it makes the
    // next reply resolve one for the new object.
    m_heldController.reset();
    emit controllerChanged();
}

qint64 MessageActionsViewModel::conversationId() const
{
    if (const auto* chat = qobject_cast<const ChatController*>(m_controllerObject.data()))
        return chat->conversationId();
    // An object of another type is asked for its property by name. No object, or one without that
    // property, gives 0, which resolvedController takes as no conversation.
    return m_controllerObject ? m_controllerObject->property("conversationId").toLongLong() : 0;
}

ChatController* MessageActionsViewModel::resolvedController()
{
    if (auto* chat = qobject_cast<ChatController*>(m_controllerObject.data()))
        return chat;
    const qint64 id = conversationId();
    if (id == 0 || !m_container)
        return nullptr;
    // The id is compared on each call because the object's conversationId property can change
    // without setController being called. Holding the shared_ptr in a member keeps the returned
    // raw pointer valid until the held controller is replaced or reset.
    if (!m_heldController || m_heldController->conversationId() != id) {
        try {
            m_heldController = m_container->read(chatControllerProvider(id));
        } catch (const std::exception& error) {
            appLog().w(QStringLiteral("[acoes] controlador da conversa indisponível"), error);
            return nullptr;
        }
    }
    return m_heldController.get();
}

qint64 MessageActionsViewModel::messageId() const
{
    return m_message && m_message->id ? *m_message->id : 0;
}

QString MessageActionsViewModel::myReaction() const
{
    return m_message ? m_message->myReaction.value_or(QString()) : QString();
}

bool MessageActionsViewModel::isFavorite() const
{
    return m_message && m_message->isFavorite;
}

QStringList MessageActionsViewModel::quickReactions() const
{
    return MessageActionRules::quickReactions();
}

QVariantMap MessageActionsViewModel::placement(qreal pointerX, qreal pointerY, qreal windowWidth, qreal windowHeight,
                                               qreal topInset) const
{
    const MessageActionRules::PopoverPlacement place =
        MessageActionRules::placePopover({pointerX, pointerY}, {windowWidth, windowHeight}, topInset);
    return {{QStringLiteral("x"), place.topLeft.x()},
            {QStringLiteral("y"), place.topLeft.y()},
            {QStringLiteral("maxHeight"), place.maxHeight}};
}

void MessageActionsViewModel::load(const QString& key)
{
    // Each load takes the next number, and one that resumes to find a newer number stops without a
    // signal. With load A at 1 and load B at 2, A sees 1 against 2 and emits neither loaded nor
    // notFound.
    const int generation = ++m_generation;
    detached(loadMessage(key, generation), QStringLiteral("[acoes] leitura da mensagem"));
}

// The key is taken by value because the coroutine still uses it after suspending, when a reference
// to the caller's string could dangle.
QCoro::Task<> MessageActionsViewModel::loadMessage(QString key, int generation)
{
    QPointer<MessageActionsViewModel> self(this);
    const std::optional<qint64> cacheId = actionsCacheIdOfKey(key);
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<MessagesRepository> repository;
    if (cacheId) {
        db = m_db;
        repository = m_engine;
    }
    // One test covers both an unknown key form and a missing cache, since db is only filled when
    // the key gave an id.
    if (!db) {
        emit notFound(key);
        co_return;
    }
    auto reading = db->messageById(*cacheId);
    const std::optional<MessageCacheRow> row = co_await reading;
    // The object may be destroyed during the read, so self is tested before m_generation, which is
    // a member.
    if (!self || generation != m_generation)
        co_return;
    if (!row) {
        emit notFound(key);
        co_return;
    }
    const Message message = MessageCacheMap::_rowToDomain(*row);
    auto readingConversation = db->conversationById(message.conversationId);
    const std::optional<ConversationCacheRow> conversation = co_await readingConversation;
    if (!self || generation != m_generation)
        co_return;
    MessageActionRules::Context context;
    context.isGroup = conversation && conversation->type == QStringLiteral("group");
    context.me = repository ? repository->me() : QString();
    m_key = key;
    m_message = message;
    m_tiles.clear();
    for (const MessageActionRules::Tile tile : MessageActionRules::tilesFor(message, context))
        m_tiles.append(QVariantMap{{QStringLiteral("key"), MessageActionRules::tileKey(tile)},
                                   {QStringLiteral("label"), MessageActionRules::tileLabel(tile, message.isFavorite)}});
    // The members are all set before changed, and changed goes out before loaded, so a panel
    // opened on loaded finds the new tiles.
    emit changed();
    emit loaded(key);
}

void MessageActionsViewModel::react(const QString& emoji)
{
    const qint64 id = messageId();
    if (id <= 0 || emoji.isEmpty() || !m_engine)
        return;
    detached(
        [repository = m_engine, id, emoji]() -> QCoro::Task<> { co_await repository->react(id, emoji); },
        QStringLiteral("[acoes] reação"));
}

void MessageActionsViewModel::retry()
{
    // Unlike react, this asks only that the id exists, not that it is above 0, so a message under
    // a temporary id can be resent whatever its sign. discard follows the same rule.
    if (!m_message || !m_message->id)
        return;
    detached(runRetry(*m_message->id), QStringLiteral("[acoes] reenvio"));
}

QCoro::Task<> MessageActionsViewModel::runRetry(qint64 id)
{
    QPointer<MessageActionsViewModel> self(this);
    if (!m_engine)
        co_return;
    auto resending = resendMessage(m_engine, id);
    const std::optional<QString> failure = co_await resending;
    if (self && failure)
        emit self->notice(*failure);
}

void MessageActionsViewModel::discard()
{
    if (!m_message || !m_message->id || !m_engine)
        return;
    const qint64 id = *m_message->id;
    detached(
        [repository = m_engine, id]() -> QCoro::Task<> { co_await repository->discard(id); },
        QStringLiteral("[acoes] descarte"));
}

void MessageActionsViewModel::reply()
{
    // A positive messageId also proves that m_message is set, which the dereference below relies
    // on.
    if (messageId() <= 0)
        return;
    ChatController* controller = resolvedController();
    if (!controller)
        return;
    controller->setReplyTo(*m_message);
    emit replyStarted(m_key);
}

void MessageActionsViewModel::replyPrivately()
{
    if (!m_message || !m_container)
        return;
    const QString sender = m_message->sender.trimmed();
    if (sender.isEmpty())
        return;
    const qint64 dm = dmConversationId(sender);
    try {
        const std::shared_ptr<ChatController> direct = m_container->read(chatControllerProvider(dm));
        // The reply target goes in before openChatRequested, so it is already set when the chat is
        // asked to open. If the controller cannot be read, the chat is not opened at all.
        direct->setReplyTo(*m_message);
    } catch (const std::exception& error) {
        appLog().w(QStringLiteral("[acoes] conversa direta indisponível"), error);
        return;
    }
    emit openChatRequested(dm);
}

void MessageActionsViewModel::copy()
{
    if (!m_message || !m_clipboard)
        return;
    const std::optional<QString> text = MessageActionRules::copyableTextForMessage(*m_message);
    if (!text)
        return;
    m_clipboard->setText(*text);
    emit notice(QStringLiteral("Texto copiado"));
}

void MessageActionsViewModel::toggleFavorite()
{
    const qint64 id = messageId();
    if (id <= 0 || !m_engine)
        return;
    // The value sent is the opposite of the loaded one, fixed here before the coroutine starts.
    const bool favorite = !m_message->isFavorite;
    detached(
        [repository = m_engine, id, favorite]() -> QCoro::Task<> { co_await repository->setFavorite(id, favorite); },
        QStringLiteral("[acoes] favorito"));
}
