#pragma once

#include "features/conversations/domain/add_items_result.h"
#include "features/conversations/domain/custom_list.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ConversationsApi;
class SidebarCustomLists;

/// The user's changes to custom lists: create, delete, add conversations. Each one asks the
/// server, then fetches the sidebar again so that the kept lists follow.
class CustomListRequests {
public:
    /// Its collaborators; each outlives it and its operations.
    struct Parts {
        std::shared_ptr<ConversationsApi> api;
        const SidebarCustomLists* lists = nullptr;
        /// Fetches the whole sidebar again (which replaces the kept lists).
        std::function<QCoro::Task<>()> refresh;
        /// No list narrows the sidebar any more.
        std::function<void()> clearActive;
    };

    explicit CustomListRequests(Parts parts);

    /// Creates a list (title trimmed) and gives it as the server returns it after a refresh;
    /// absent when that refresh fails or shows no new list. A refused creation is passed on.
    QCoro::Task<std::optional<CustomList>> create(QString title);
    /// Deletes a list; an active list that is deleted stops being active. Fails with the
    /// request's failure (nothing changes then) or with the refresh's.
    QCoro::Task<> remove(qint64 listId);
    /// Adds the conversations one request at a time, then refreshes once. Never fails:
    /// each refused key is reported in the result.
    QCoro::Task<AddItemsResult> addItems(qint64 listId, QStringList targetKeys);

private:
    Parts m_parts;
};
