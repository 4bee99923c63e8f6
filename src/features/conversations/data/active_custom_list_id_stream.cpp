#include "features/conversations/data/active_custom_list_id_stream.h"

#include "features/conversations/data/conversations_repository.h"

ActiveCustomListIdStream::ActiveCustomListIdStream(std::shared_ptr<ConversationsRepository> repository, QObject* parent)
    : QObject(parent)
    , m_repository(std::move(repository))
    , m_value(m_repository->watchActiveCustomListId())
    , m_closed(m_repository->isDisposed())
{
    connect(m_repository.get(), &ConversationsRepository::activeCustomListIdChanged, this, [this](std::optional<qint64> id) {
        m_value = id;
        emit valueChanged(id);
    });
    connect(m_repository.get(), &ConversationsRepository::closed, this, [this] {
        m_closed = true;
        emit closed();
    });
}

ActiveCustomListIdStream::~ActiveCustomListIdStream() = default;
