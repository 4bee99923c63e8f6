#pragma once

#include "features/chat/domain/message.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ChatController;
class ChatPeopleNames;
class ProviderContainer;
class TimelineModel;

/// What the history's reply quotes and the composer's reply bar show of a replied-to
/// message: taken from the loaded history, else read by id from the cache once per screen
/// (with the title of the conversation it came from, for a reply from another one).
class ChatReplyQuotes : public QObject {
    Q_OBJECT
    QML_UNCREATABLE("Given by ChatScreenViewModel")

    /// Grows whenever a quote may show something else (pass it to `quoteFor`).
    Q_PROPERTY(int quotesRevision READ quotesRevision NOTIFY quotesChanged)
    /// "em <conversation>" of the composer's reply bar: the title of the conversation the
    /// reply target belongs to when that is another one (a private reply from a group).
    Q_PROPERTY(QString replyOrigin READ replyOrigin NOTIFY replyOriginChanged)

public:
    ChatReplyQuotes(const TimelineModel& timeline, const ChatPeopleNames& names, QObject* parent = nullptr);

    void attach(ProviderContainer* container) { m_container = container; }
    /// The conversation shown and its controller (whose reply target the bar shows).
    void setConversation(qint64 conversationId, std::shared_ptr<ChatController> controller);
    /// The reply target may have changed: its conversation's title is read if needed.
    void followReplyTarget();

    int quotesRevision() const { return m_quotesRevision; }
    QString replyOrigin() const;

    /// What a reply quote shows: {"title", "text", "origin", "imageUrl"}.
    Q_INVOKABLE QVariantMap quoteFor(double replyToId, bool replyMissing, double replySourceConversationId,
                                     int revision = 0);

signals:
    void quotesChanged();
    void replyOriginChanged();

private:
    /// The names quotes show changed.
    void namesChanged();
    void load(qint64 id, qint64 sourceConversationId);
    QCoro::Task<> runLoad(qint64 id, qint64 sourceConversationId);

    const TimelineModel& m_timeline;
    const ChatPeopleNames& m_names;
    QPointer<ProviderContainer> m_container;
    qint64 m_conversationId = 0;
    std::shared_ptr<ChatController> m_controller;
    QHash<qint64, std::optional<Message>> m_cached;
    QHash<qint64, QString> m_cachedTitles;
    QSet<qint64> m_loads;
    int m_quotesRevision = 0;
};
