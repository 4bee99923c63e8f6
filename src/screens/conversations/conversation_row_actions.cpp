/*
 * Builds the menus of a single conversation row and runs the choices made in them. Each public
 * call looks the conversation up by id in the shared sources and gives an empty menu or does
 * nothing when it is not found. The operations then run as coroutines that hold their own copies
 * of what they need, because the list, the session or this object may change while they wait.
 * Their outcome reaches the user through notice.
 */
#include "screens/conversations/conversation_row_actions.h"

#include "features/conversations/data/conversations_repository.h"
#include "features/conversations/domain/sidebar_action_exception.h"
#include "screens/conversations/conversation_list_rules.h"
#include "screens/conversations/conversation_list_sources.h"

#include <QPointer>

// Only a reference is kept, so the sources must outlive this object.
ConversationRowActions::ConversationRowActions(const ConversationListSources& sources, QObject* parent)
    : QObject(parent)
    , m_sources(sources)
{
}

QVariantList ConversationRowActions::sheetEntries(qint64 conversationId) const
{
    const std::optional<Conversation> c = m_sources.conversationById(conversationId);
    QVariantList out;
    if (!c)
        return out;
    // The key is given twice, as key and as value, so the sheet can be read like the other menus,
    // whose entries carry their choice in value.
    for (const conversation_list::SheetEntry& e :
         conversation_list::sheetEntries(*c, m_sources.activeListId(), m_sources.lists()))
        out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("entry")},
                               {QStringLiteral("key"), e.key},
                               {QStringLiteral("value"), e.key},
                               {QStringLiteral("label"), e.label},
                               {QStringLiteral("icon"), e.icon}});
    return out;
}

void ConversationRowActions::runAction(qint64 conversationId, const QString& key)
{
    const std::optional<Conversation> c = m_sources.conversationById(conversationId);
    // Without a repository there is no session to act on. The test is made before the coroutine
    // starts, which then uses the pointer unchecked.
    if (!c || !m_sources.repository() || key == u"listas")
        return;
    runSidebarAction(*c, key, m_sources.activeListId());
}

// The parameters are taken by value because the coroutine outlives the call that started it;
// references to the caller's locals would dangle after the first suspension.
QCoro::Task<> ConversationRowActions::runSidebarAction(Conversation conversation, QString key,
                                                       std::optional<qint64> listId)
{
    // This object may be destroyed during the wait, so after co_await it is reached only through
    // this pointer, which turns null by then.
    QPointer<ConversationRowActions> self(this);
    // The shared copy keeps the repository alive until the action ends, even if the sources are
    // unbound or move to another one meanwhile.
    const std::shared_ptr<ConversationsRepository> repository = m_sources.repository();
    QString failure;
    try {
        auto action = repository->performSidebarAction(conversation, key, listId);
        co_await action;
    } catch (...) {
        failure = QStringLiteral("Não foi possível concluir: ") + conversation_list::failureText(std::current_exception());
    }
    // Success gives no notice here.
    if (self && !failure.isEmpty())
        emit self->notice(failure);
}

QVariantList ConversationRowActions::listsMenu(qint64 conversationId) const
{
    const std::optional<Conversation> c = m_sources.conversationById(conversationId);
    QVariantList out;
    if (!c)
        return out;
    for (const conversation_list::ListaMenuEntry& e : conversation_list::entradasDeListas(*c, m_sources.lists()))
        out.append(QVariantMap{{QStringLiteral("listId"), e.listId}, {QStringLiteral("title"), e.title},
                               {QStringLiteral("inList"), e.inList}});
    return out;
}

QVariantList ConversationRowActions::listsMenuPopup(qint64 conversationId) const
{
    const std::optional<Conversation> c = m_sources.conversationById(conversationId);
    QVariantList out;
    if (!c)
        return out;
    const QList<conversation_list::ListaMenuEntry> entries = conversation_list::entradasDeListas(*c, m_sources.lists());
    // With no lists the popup still has three lines: this note, the divider and the entry for a
    // new list.
    if (entries.isEmpty())
        out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("note")},
                               {QStringLiteral("label"), QStringLiteral("Você ainda não tem listas")}});
    // The value carries the list and its present state, so the choice can be handled without
    // another lookup: list 7 already holding the conversation gives "list:7:1", and otherwise
    // "list:7:0".
    for (const conversation_list::ListaMenuEntry& e : entries)
        out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("entry")},
                               {QStringLiteral("value"), QStringLiteral("list:%1:%2").arg(e.listId).arg(e.inList ? 1 : 0)},
                               {QStringLiteral("label"), e.title},
                               {QStringLiteral("checkbox"), true},
                               {QStringLiteral("checked"), e.inList}});
    out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("divider")}});
    out.append(QVariantMap{{QStringLiteral("kind"), QStringLiteral("entry")},
                           {QStringLiteral("value"), QStringLiteral("action:newList")},
                           {QStringLiteral("label"), QStringLiteral("Nova lista")},
                           {QStringLiteral("icon"), QStringLiteral("playlistAdd")}});
    return out;
}

void ConversationRowActions::toggleList(qint64 conversationId, qint64 listId, bool add)
{
    const std::optional<Conversation> c = m_sources.conversationById(conversationId);
    if (!c || !m_sources.repository())
        return;
    runToggle(*c, listId, add);
}

QCoro::Task<> ConversationRowActions::runToggle(Conversation conversation, qint64 listId, bool add)
{
    QPointer<ConversationRowActions> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_sources.repository();
    QString failure;
    // Adding and removing use different repository calls and report refusals differently, so each
    // branch turns its own errors into the one failure text.
    if (add) {
        try {
            auto adding = repository->addItemsToCustomList(listId, {conversation.targetKey()});
            const AddItemsResult result = co_await adding;
            // A refused item comes back as data in the result, not as an exception, so it has to
            // be checked apart from the catch. One conversation is sent, so the first failure is
            // enough.
            if (!result.failures.isEmpty())
                failure = result.failures.first().message;
        } catch (...) {
            failure = conversation_list::failureTextWithoutPrefix(std::current_exception());
        }
    } else {
        try {
            // The list id is that of the menu line chosen, which need not be the active list.
            auto removing = repository->performSidebarAction(conversation, QStringLiteral("custom_list_remove_item"), listId);
            // A refusal carries its own message for the user and must be caught before the general
            // handler, which would replace it with the connection text.
            co_await removing;
        } catch (const SidebarActionException& refused) {
            failure = refused.message();
        } catch (...) {
            failure = QStringLiteral("Falha de conexão.");
        }
    }
    if (self && !failure.isEmpty())
        emit self->notice(failure);
}

void ConversationRowActions::createListFor(qint64 conversationId, const QString& name)
{
    const std::optional<Conversation> c = m_sources.conversationById(conversationId);
    // No value means the typed name cannot be used for a list, and nothing is sent.
    const std::optional<QString> title = conversation_list::newListName(name);
    if (!c || !title || !m_sources.repository())
        return;
    runCreateFor(*c, *title);
}

QCoro::Task<> ConversationRowActions::runCreateFor(Conversation conversation, QString name)
{
    QPointer<ConversationRowActions> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_sources.repository();
    std::optional<CustomList> created;
    try {
        auto creating = repository->createCustomList(name);
        created = co_await creating;
    } catch (...) {
        const QString failure =
            QStringLiteral("Não foi possível criar: ") + conversation_list::failureText(std::current_exception());
        if (self)
            emit self->notice(failure);
        co_return;
    }
    // Without a returned list there is no id to add the conversation to, so the flow ends here and
    // the notice uses the name as requested.
    if (!created) {
        if (self)
            emit self->notice(conversation_list::listCreatedMessage(name));
        co_return;
    }
    const CustomList list = *created;
    auto adding = repository->addItemsToCustomList(list.id(), {conversation.targetKey()});
    const AddItemsResult result = co_await adding;
    // A second wait has passed since the last use of this object, so it is checked again before
    // either notice.
    if (!self)
        co_return;
    // The list exists by now even when the conversation was refused, so the failure text says
    // both.
    if (result.failures.isEmpty())
        emit self->notice(conversation_list::listCreatedMessage(list.title()));
    else
        emit self->notice(QStringLiteral("Lista \"") + list.title()
                          + QStringLiteral("\" criada, mas não foi possível adicionar esta conversa: ")
                          + result.failures.first().message);
}
