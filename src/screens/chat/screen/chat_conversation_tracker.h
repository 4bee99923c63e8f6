#pragma once

#include "screens/chat/screen/chat_screen_rules.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <optional>

class ProviderContainer;

/// The chat screen's conversation as the conversation list last published it.
///
/// The list (`ConversationsRepository`) follows the signed-in user, so it is read at each
/// use; with nobody signed in the conversation is unknown and nothing is marked read.
/// `published` tells that the list published again (the conversation may have changed or
/// become known): the owner then calls `lookUp`.
class ChatConversationTracker : public QObject {
    Q_OBJECT
public:
    explicit ChatConversationTracker(QObject* parent = nullptr);
    ~ChatConversationTracker() override;

    /// Follows the list's publications (starting its subscription when nobody has yet).
    void attach(ProviderContainer* container);
    void setConversationId(qint64 id) { m_conversationId = id; }
    qint64 conversationId() const { return m_conversationId; }

    /// Reads the conversation again from the last published list.
    void lookUp();
    /// True when the conversation was unknown and the list knows it now.
    bool becameKnown() const;
    const std::optional<ChatConversationInfo>& info() const { return m_info; }

    /// Marks the conversation read, locally and at the server, in the background.
    void markRead();

signals:
    void published();

private:
    std::optional<ChatConversationInfo> find() const;

    QPointer<ProviderContainer> m_container;
    QMetaObject::Connection m_publications;
    qint64 m_conversationId = 0;
    std::optional<ChatConversationInfo> m_info;
};
