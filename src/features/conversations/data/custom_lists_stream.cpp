/*
 * Relays the repository's custom lists to views, starting from what the repository gives at
 * construction. A stream made on a disposed repository starts closed.
 */
#include "features/conversations/data/custom_lists_stream.h"

#include "features/conversations/data/conversations_repository.h"

CustomListsStream::CustomListsStream(std::shared_ptr<ConversationsRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_lists(m_repository->watchCustomLists())
    , m_closed(m_repository->isDisposed())
{
    // The copy is replaced before the signal, so a slot that calls lists() sees the new lists.
    connect(m_repository.get(), &ConversationsRepository::customListsChanged, this, [this](const QList<CustomList>& lists) {
        m_lists = lists;
        emit listsChanged(m_lists);
    });
    connect(m_repository.get(), &ConversationsRepository::closed, this, [this] {
        m_closed = true;
        emit closed();
    });
}

CustomListsStream::~CustomListsStream() = default;
