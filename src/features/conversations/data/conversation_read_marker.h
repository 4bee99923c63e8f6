#pragma once

#include <QCoro/QCoroTask>

#include <memory>

class AppDatabase;
class ConversationsApi;
class SidebarFlagOverrides;
class SidebarListPublisher;
class SidebarPeers;
class SidebarRowsModel;

/// Marks a conversation read, when its chat is opened and while new messages arrive in the
/// open chat: the sidebar shows no unread count and no manual unread mark at once (kept
/// even when the server refuses), the cache's count becomes 0 and the server is told.
class ConversationReadMarker {
public:
    /// Its collaborators; each outlives it and its operations.
    struct Parts {
        std::shared_ptr<ConversationsApi> api;
        std::shared_ptr<AppDatabase> db;
        SidebarFlagOverrides* overrides = nullptr;
        const SidebarRowsModel* rows = nullptr;
        SidebarPeers* peers = nullptr;
        SidebarListPublisher* list = nullptr;
    };

    explicit ConversationReadMarker(Parts parts);

    /// Never fails: a refusal of the server is logged.
    QCoro::Task<> markRead(qint64 conversationId);

private:
    Parts m_parts;
};
