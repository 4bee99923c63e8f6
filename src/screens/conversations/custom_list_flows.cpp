/*
 * Runs the create, delete and add-to-list requests for custom lists as coroutines against the
 * repository read from m_sources. Create and delete check their input, then start a coroutine that
 * reports through notice and leaves the busy flag alone. Adding takes two calls: beginAddToList
 * raises busy and hands out the candidates, and finishAddToList must follow whenever a non-empty
 * map came back, since it or the runAdd it starts lowers the flag. Each coroutine holds the
 * repository by shared_ptr and this object by QPointer, because either could otherwise be gone
 * when the answer arrives.
 */
#include "screens/conversations/custom_list_flows.h"

#include "core/logger/app_logger.h"
#include "core/text/sanitize.h"
#include "features/conversations/data/conversations_repository.h"
#include "screens/conversations/conversation_list_rules.h"
#include "screens/conversations/conversation_list_sources.h"

#include <QPointer>

CustomListFlows::CustomListFlows(const ConversationListSources& sources, QObject* parent)
    : QObject(parent)
    , m_sources(sources)
{
}

void CustomListFlows::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    // The flag changes before the signal, so a handler that reads busy() sees the new value.
    m_busy = busy;
    emit busyChanged();
}

QString CustomListFlows::labelOf(const Conversation& c) const
{
    // The override counts only for a conversation with a non-empty peer; a group for which one
    // exists still goes by its title.
    const std::optional<QString> override = m_sources.displayOverrideOf(c);
    return (c.peer && !c.peer->isEmpty() && override) ? *override : c.title;
}

void CustomListFlows::createList(const QString& name)
{
    // A name that newListName turns down ends here, with no request and no notice.
    const std::optional<QString> title = conversation_list::newListName(name);
    if (!title || !m_sources.repository())
        return;
    runCreate(*title);
}

// The name is taken by value: the caller's string is gone once createList returns, which happens
// while the request is still waiting.
QCoro::Task<> CustomListFlows::runCreate(QString name)
{
    QPointer<CustomListFlows> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_sources.repository();
    // The success text is prepared first and replaced in the catch block, so both outcomes leave
    // through the one notice below.
    QString text = conversation_list::listCreatedMessage(name);
    try {
        auto creating = repository->createCustomList(name);
        co_await creating;
    } catch (...) {
        text = QStringLiteral("Não foi possível criar: ") + conversation_list::failureText(std::current_exception());
    }
    // The object may have been deleted during the wait; from there on only self and the
    // coroutine's own locals may be touched.
    if (self)
        emit self->notice(text);
}

void CustomListFlows::deleteList(qint64 listId)
{
    if (m_sources.repository())
        runDelete(listId);
}

QCoro::Task<> CustomListFlows::runDelete(qint64 listId)
{
    QPointer<CustomListFlows> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_sources.repository();
    // Stays empty on success, and that is what keeps a successful delete silent.
    QString failure;
    try {
        auto deleting = repository->deleteCustomList(listId);
        co_await deleting;
    } catch (...) {
        failure = QStringLiteral("Não foi possível apagar: ") + conversation_list::failureText(std::current_exception());
    }
    if (self && !failure.isEmpty())
        emit self->notice(failure);
}

QVariantMap CustomListFlows::beginAddToList(qint64 listId)
{
    const std::shared_ptr<ConversationsRepository>& repository = m_sources.repository();
    if (m_busy || !repository)
        return {};
    setBusy(true);
    const std::optional<CustomList> list = m_sources.listById(listId);
    if (!list) {
        // The flow ends here for an unknown list, so busy must drop again or no later add could
        // start.
        setBusy(false);
        return {};
    }
    QVariantList candidates;
    for (const Conversation& c : repository->allConversations()) {
        const QString key = c.targetKey();
        // Membership is decided by targetKey, the same key that is later sent back and added to
        // the list.
        if (list->items().contains(key))
            continue;
        candidates.append(QVariantMap{{QStringLiteral("key"), key},
                                      {QStringLiteral("label"), sanitizeForText(labelOf(c))},
                                      {QStringLiteral("peer"), c.peer.value_or(QString())},
                                      {QStringLiteral("title"), sanitizeForText(c.title)},
                                      {QStringLiteral("avatarUrl"), c.avatarUrl.value_or(QString())}});
    }
    // Busy stays raised on this return, even when no candidate was found.
    return {{QStringLiteral("listId"), listId},
            {QStringLiteral("title"), sanitizeForText(list->title())},
            {QStringLiteral("candidates"), candidates}};
}

void CustomListFlows::finishAddToList(qint64 listId, const QStringList& keys)
{
    const std::optional<CustomList> list = m_sources.listById(listId);
    const std::shared_ptr<ConversationsRepository>& repository = m_sources.repository();
    if (keys.isEmpty() || !list || !repository) {
        // A cancelled choice, a list deleted meanwhile and a lost repository all end here, and
        // each has to release the flag raised by beginAddToList.
        setBusy(false);
        return;
    }
    // Names are collected before the request, so the result message can name conversations by key
    // whatever the repository holds by then.
    QHash<QString, QString> labels;
    for (const Conversation& c : repository->allConversations())
        labels.insert(c.targetKey(), labelOf(c));
    runAdd(listId, list->title(), keys, labels);
}

QCoro::Task<> CustomListFlows::runAdd(qint64 listId, QString title, QStringList keys, QHash<QString, QString> labels)
{
    QPointer<CustomListFlows> self(this);
    const std::shared_ptr<ConversationsRepository> repository = m_sources.repository();
    try {
        auto adding = repository->addItemsToCustomList(listId, keys);
        const AddItemsResult result = co_await adding;
        if (!self)
            co_return;
        emit self->notice(conversation_list::addResultMessage(result, title, labels));
    } catch (...) {
        // The repository reports every refused key in its result; anything else ends the
        // flow without a message.
        appLog().w(QStringLiteral("[conversas] adicionar conversas à lista falhou"), std::current_exception());
    }
    // Reached after success and failure alike, so an error cannot leave the flow locked. self is
    // tested again because a notice handler may have deleted the object.
    if (self)
        self->setBusy(false);
}
