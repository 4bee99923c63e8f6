#pragma once

#include "screens/chat/screen/chat_screen_rules.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ChatController;
class Clock;
class MessagesRepository;
class ClockTimer;
class ProviderContainer;

/// What the chat screen fetches from the server into the cache: the conversation once
/// when it opens (by peer or by id, `ChatScreenRules::decidirHidratacao`), then every
/// 20 s while the application is in the foreground; and "Tentar de novo" of the history's
/// error state.
class ChatHistoryFetch : public QObject {
    Q_OBJECT
    QML_UNCREATABLE("Given by ChatScreenViewModel")

    /// The fetch at opening runs (the empty history shows a busy ring meanwhile).
    Q_PROPERTY(bool hydrating READ hydrating NOTIFY hydratingChanged)

public:
    static constexpr int kRefreshIntervalMs = 20000;

    explicit ChatHistoryFetch(QObject* parent = nullptr);
    ~ChatHistoryFetch() override;

    /// Starts the periodic refresh on the container's clock.
    void attach(ProviderContainer* container, const std::shared_ptr<Clock>& clock);
    /// Another conversation: its fetch at opening is decided afresh.
    void setConversation(qint64 conversationId, std::shared_ptr<ChatController> controller);
    /// The fetch at opening, once what is known of the conversation decides one.
    void decide(const std::optional<ChatConversationInfo>& conversation, const QString& routePeer);
    /// The periodic refresh waits while the application is in the background.
    void setPaused(bool paused) { m_paused = paused; }
    /// Fetches the conversation's newest messages now.
    void refreshNow();

    bool hydrating() const { return m_hydrating; }
    /// "Tentar de novo" of the history's error state.
    Q_INVOKABLE void reloadHistory();

signals:
    void hydratingChanged();

private:
    QCoro::Task<> runHydration(PlanoHidratacao plan);

    /// The signed-in user's messages engine, taken at attach.
    std::shared_ptr<MessagesRepository> m_engine;
    std::unique_ptr<ClockTimer> m_refreshTimer;
    qint64 m_conversationId = 0;
    std::shared_ptr<ChatController> m_controller;
    bool m_decided = false;
    bool m_hydrating = false;
    bool m_paused = false;
};
