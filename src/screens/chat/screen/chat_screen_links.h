#pragma once

#include "core/providers/provider_container.h"
#include "screens/chat/screen/chat_screen_rules.h"

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

/// A conversation as the chat screen needs it from the conversation list.
struct ChatConversationInfo {
    qint64 id = 0;
    ChatConversationKind kind = ChatConversationKind::unknown;
    QString title;
    std::optional<QString> peer;
    QString avatarUrl;
    qint64 unreadCount = 0;
};

/// A call the chat screen started: the page to open with its argument, or why it failed.
struct ChatCallStart {
    QString route;
    QVariant extra;
    QString error;
};

/// What the chat screen reaches above the chat: the conversation list (which reads the
/// chat's messages, so it cannot be below it), the real-time event router and the calls
/// (whose screens send messages). Start-up
/// installs the real links (an override of chatScreenLinksProvider); without them the
/// screen knows no conversation, marks nothing read and tells no router what is open.
struct ChatScreenLinks {
    /// The conversation with this id as the list last published it, whatever its filter.
    std::function<std::optional<ChatConversationInfo>(qint64 id)> lookup;
    /// Calls `changed` (in `context`) whenever the conversation list publishes.
    std::function<QMetaObject::Connection(QObject* context, std::function<void()> changed)> onConversationsChanged;
    /// Marks the conversation read, locally and at the server; never fails to its caller.
    std::function<QCoro::Task<>(qint64 id)> markRead;
    /// The conversation the event router treats as open (-1: none).
    std::function<qint64()> activeConversationId;
    std::function<void(qint64 id)> setActiveConversationId;
    /// Rings the conversation (the peer of a direct one) for a voice or video call.
    std::function<QCoro::Task<ChatCallStart>(qint64 id, bool video, std::optional<QString> peer)> startCall;
};

extern const Provider<ChatScreenLinks> chatScreenLinksProvider;
