#pragma once

#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversations_delta.h"

#include <QList>
#include <QObject>

#include <memory>
#include <optional>

class ConversationsRepository;

/// The live sidebar for views: the repository's `watch`, current value first, then every
/// change. Each new listener of `conversationsChanged` or `conversationsUpdated` starts a
/// refresh of the sidebar (its failure is ignored), so opening a screen that shows the list
/// fetches it again. The stream has a value once the cache was read (an empty list too),
/// whatever the network does; when the cache cannot be read it fails (`failed`), and a new
/// stream (the provider invalidated) reads it again.
class ConversationsStream : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<Conversation> conversations READ conversations NOTIFY conversationsChanged)
public:
    explicit ConversationsStream(std::shared_ptr<ConversationsRepository> repository, QObject* parent = nullptr);
    ~ConversationsStream() override;

    const QList<Conversation>& conversations() const { return m_conversations; }
    /// True once the repository was disposed: no further value comes.
    bool isClosed() const { return m_closed; }
    /// True once the sidebar was read, an empty one too.
    bool hasValue() const;
    /// The failure's text form while the sidebar could not be read; none otherwise.
    std::optional<QString> failure() const;

signals:
    /// A new list with what changed (see ConversationsDelta); `conversationsChanged` follows.
    void conversationsUpdated(const QList<Conversation>& conversations, const ConversationsDelta& delta);
    void conversationsChanged(const QList<Conversation>& conversations);
    /// The sidebar could not be read (the failure's text form); no value came before.
    void failed(const QString& failure);
    void closed();

protected:
    void connectNotify(const QMetaMethod& signal) override;

private:
    std::shared_ptr<ConversationsRepository> m_repository;
    QList<Conversation> m_conversations;
    bool m_closed = false;
};
