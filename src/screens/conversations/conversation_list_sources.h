#pragma once

#include "features/conversations/domain/conversation.h"
#include "features/conversations/domain/conversations_delta.h"
#include "features/conversations/domain/custom_list.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <memory>
#include <optional>

class ActiveCustomListIdStream;
class Clock;
class ContactNames;
class ConversationsRepository;
class ConversationsStream;
class CustomListsStream;
class ProviderContainer;
class UnreadMentionConversationIds;

/// What the conversation list shows, as the sidebar's providers give it: the published
/// conversations, the custom lists, the active list, the unread mentions and the nicknames,
/// followed live and read again (on the next turn) whenever one of those providers is
/// rebuilt. Keeps the last values while unbound, and the conversations shown until a
/// rebuilt stream's first read of the cache. Loading lasts until the sidebar's first read
/// of the cache; a stream that cannot read the cache leaves its failure's text.
class ConversationListSources : public QObject {
    Q_OBJECT
public:
    explicit ConversationListSources(QObject* parent = nullptr);
    ~ConversationListSources() override;

    /// Follows the container's sidebar providers; none: follows nothing.
    void attach(ProviderContainer* container);
    /// Builds the sidebar's stream again, which reads the cache again.
    void retry();

    /// The repository of the current session; null while unbound.
    const std::shared_ptr<ConversationsRepository>& repository() const { return m_repository; }
    const std::shared_ptr<Clock>& clock() const { return m_clock; }
    const QList<Conversation>& conversations() const { return m_conversations; }
    const QList<CustomList>& lists() const { return m_lists; }
    std::optional<qint64> activeListId() const { return m_activeListId; }
    bool loading() const { return m_loading; }
    /// The failure's text, made safe for plain text.
    const std::optional<QString>& failure() const { return m_failure; }

    std::optional<Conversation> conversationById(qint64 id) const;
    std::optional<CustomList> listById(qint64 id) const;
    /// Whether any nickname is known (rows are then matched and named by them).
    bool hasNicknames() const;
    /// The nickname given to a direct conversation's peer; "" when none.
    QString nicknameOf(const Conversation& c) const;
    /// The name a nickname puts in place of a direct conversation's title, when one does.
    std::optional<QString> displayOverrideOf(const Conversation& c) const;
    bool hasUnreadMention(qint64 conversationId) const;

signals:
    /// Every value was read again (bound to new providers).
    void bound();
    /// The published list changed by `delta`.
    void conversationsUpdated(const ConversationsDelta& delta);
    /// The mentions or the nicknames changed: every row may read differently.
    void rowsStale();
    void listsChanged();
    void activeListChanged();
    void loadingChanged();
    void failureChanged();

private:
    void bind();
    void unbind();
    void setLoading(bool loading);
    void setFailure(std::optional<QString> failure);

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<ConversationsRepository> m_repository;
    std::shared_ptr<ConversationsStream> m_stream;
    std::shared_ptr<CustomListsStream> m_listsStream;
    std::shared_ptr<ActiveCustomListIdStream> m_activeStream;
    std::shared_ptr<UnreadMentionConversationIds> m_mentions;
    std::unique_ptr<ContactNames> m_names;
    std::shared_ptr<Clock> m_clock;
    QList<QMetaObject::Connection> m_connections;
    QMetaObject::Connection m_invalidations;
    bool m_rebindQueued = false;

    QList<Conversation> m_conversations;
    QList<CustomList> m_lists;
    std::optional<qint64> m_activeListId;
    QSet<qint64> m_mentionIds; // the mention set the rows were last built with
    bool m_awaitingFirstRead = false; // the conversations shown are an earlier stream's
    bool m_loading = true;
    std::optional<QString> m_failure;
};
