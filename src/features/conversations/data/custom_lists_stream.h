#pragma once

#include "features/conversations/domain/custom_list.h"

#include <QList>
#include <QObject>

#include <memory>

class ConversationsRepository;

/// The user's custom lists for views: the lists as fetched first (every count 0), then
/// each publication with the number of the list's non-archived conversations.
class CustomListsStream : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<CustomList> lists READ lists NOTIFY listsChanged)
public:
    explicit CustomListsStream(std::shared_ptr<ConversationsRepository> repository, QObject* parent = nullptr);
    ~CustomListsStream() override;

    const QList<CustomList>& lists() const { return m_lists; }
    bool isClosed() const { return m_closed; }

signals:
    void listsChanged(const QList<CustomList>& lists);
    void closed();

private:
    std::shared_ptr<ConversationsRepository> m_repository;
    QList<CustomList> m_lists;
    bool m_closed = false;
};
