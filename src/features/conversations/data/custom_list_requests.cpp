/*
 * Sends each change to the server first, then calls the refresh, which replaces the kept lists;
 * nothing here edits those lists itself. A refused create or delete leaves through the task, while
 * addItems turns each failure into an entry of its result. Each coroutine holds its own share of
 * the API until it ends.
 */
#include "features/conversations/data/custom_list_requests.h"

#include "core/logger/app_logger.h"
#include "core/text/ecma_text.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/sidebar_custom_lists.h"
#include "features/conversations/domain/sidebar_action_exception.h"

#include <QSet>

#include <exception>

CustomListRequests::CustomListRequests(Parts parts)
    : m_parts(std::move(parts))
{
}

QCoro::Task<std::optional<CustomList>> CustomListRequests::create(QString title)
{
    std::shared_ptr<ConversationsApi> api = m_parts.api;
    QSet<qint64> before;
    // The ids must be noted before the refresh: with 3 and 5 here and 3, 5 and 8 afterwards, 8 is
    // the created list.
    for (const CustomList& list : m_parts.lists->lists())
        before.insert(list.id());

    auto creating = api->createCustomList(EcmaText::trim(title));
    co_await creating;
    // The list already exists on the server by now, so a failed refresh gives an absent result
    // instead of looking like a refused creation.
    try {
        auto again = m_parts.refresh();
        co_await again;
    } catch (...) {
        appLog().w(QStringLiteral("refresh() falhou após createCustomList(%1) (POST já confirmado)").arg(title),
                   std::current_exception());
        co_return std::nullopt;
    }
    for (const CustomList& list : m_parts.lists->lists())
        if (!before.contains(list.id()))
            co_return list;
    co_return std::nullopt;
}

QCoro::Task<> CustomListRequests::remove(qint64 listId)
{
    std::shared_ptr<ConversationsApi> api = m_parts.api;
    auto removing = api->deleteCustomList(listId);
    co_await removing;
    // Runs only once the deletion succeeded and before the refresh, so the filter is cleared even
    // when the refresh then fails.
    if (m_parts.lists->activeId() == listId)
        m_parts.clearActive();
    auto again = m_parts.refresh();
    co_await again;
}

QCoro::Task<AddItemsResult> CustomListRequests::addItems(qint64 listId, QStringList targetKeys)
{
    std::shared_ptr<ConversationsApi> api = m_parts.api;
    AddItemsResult result;
    if (targetKeys.isEmpty())
        co_return result;
    for (const QString& target : targetKeys) {
        const QString failureLine = QStringLiteral("Falha ao adicionar %1 na pasta %2").arg(target, QString::number(listId));
        // A failure stays with its key and the loop goes on: with three keys and the second
        // refused, added is 2 and failures holds one entry.
        try {
            auto adding = api->addCustomListItem(listId, target);
            co_await adding;
            ++result.added;
        } catch (const SidebarActionException& e) {
            appLog().w(failureLine, e);
            result.failures.append({target, e.message()});
        } catch (...) {
            appLog().w(failureLine, std::current_exception());
            result.failures.append({target, QStringLiteral("Falha de conexão.")});
        }
    }
    // The outcome of the additions is already known, so a failed refresh does not alter it.
    try {
        auto again = m_parts.refresh();
        co_await again;
    } catch (...) {
    }
    co_return result;
}
