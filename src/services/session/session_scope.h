#pragma once

#include "data/session/session_guard.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "features/chat/data/messages_repository.h"

#include <QString>

#include <memory>

class ApiClient;
class AppDatabase;
class CallsRepository;
class ContactsRepository;
class ConversationsRepository;
class CreateGroupDraftNotifier;
class GroupsRepository;
class InterruptedSendsClaim;
class OpenSession;
class SessionGeneration;
struct SessionObjects;
class SidebarFirstPage;
class UnreadMentionConversationIds;
class WsClientPresence;

/// Everything that belongs to one signed-in user: the messages engine, the sidebar, the
/// unread-mention set, the contacts, the calls, the groups and the create-group draft. One scope per
/// user (a scope with an empty user name stands for "nobody signed in"); `open` builds its
/// objects in that order when the user signs in or their saved session is restored, and
/// each is also built on first use (in tests that need only one of them). `close` takes
/// what was built down in the reverse order; sign-out and expiry both end here (see
/// sessionScopeProvider).
///
/// What the whole application shares (the cache handle, the WebSocket client, the HTTP
/// client, the platform services) comes in through `Inputs` and outlives the scope.
///
/// The scope's SessionGuard (`guard`) goes to the writers it builds (the messages engine and
/// the groups; the sidebar and the contacts check their own stop, which `close` sets in the
/// same turn). A signed-in user's scope makes its own HTTP client over the sessionless one,
/// bound to the guard's request token (`http`, see ApiClient::forSession), and builds the
/// server APIs of its objects over it: every request they make belongs to this session,
/// whenever it leaves. `close` ends the guard first, which abandons the requests in flight
/// and refuses any later one, and a reply that arrives after that (or once another session
/// began) writes nothing.
class SessionScope {
public:
    struct Inputs {
        /// The signed-in user; "" when nobody is.
        QString username;
        std::shared_ptr<AppDatabase> database;
        /// The run's session generation: the scope's guard belongs to the one current when
        /// the scope is built. None: the guard ends only when the scope closes.
        std::shared_ptr<const SessionGeneration> generation;
        std::shared_ptr<WsClientPresence> events;
        /// The sessionless HTTP client, over which the scope makes its own.
        std::shared_ptr<ApiClient> http;
        /// The engine's downloader, network monitor and clocks (the groups use the clock too).
        MessagesRepository::Options engine;
        /// This run's one recovery of the sends an earlier run left half-done, claimed
        /// when the engine is built; none: the engine recovers nothing.
        std::shared_ptr<InterruptedSendsClaim> recovery;
        /// The call engine's collaborators.
        MeshWebrtcCallService::Dependencies calls;
        /// The sidebar's first rows read ahead at start-up; none: the sidebar reads them.
        std::shared_ptr<SidebarFirstPage> sidebarFirstPage;
        /// Where `open` hands the event router and the full sync the objects they act on,
        /// and `close` takes them back; none: they are handed nowhere.
        std::shared_ptr<OpenSession> handOver;
    };

    explicit SessionScope(Inputs inputs);
    ~SessionScope();

    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;

    const QString& username() const { return m_username; }
    bool isSignedIn() const { return !m_username.isEmpty(); }
    bool isClosed() const { return m_closed; }
    /// Current while the session the scope was built in lasts and the scope is open.
    const std::shared_ptr<SessionGuard>& guard() const { return m_guard; }
    /// The HTTP client of this session's requests: for a signed-in user, one that gives them
    /// up when the scope closes and sends none after; with nobody signed in, the sessionless one.
    const std::shared_ptr<ApiClient>& http() const { return m_http; }

    /// Builds every object that is not built yet, in the order below, and hands the event
    /// router and the full sync the ones they act on (`Inputs::handOver`). Nothing is
    /// handed once the scope is closed.
    void open();

    const std::shared_ptr<MessagesRepository>& messages();
    const std::shared_ptr<ConversationsRepository>& sidebar();
    const std::shared_ptr<UnreadMentionConversationIds>& unreadMentions();
    const std::shared_ptr<ContactsRepository>& contacts();
    const std::shared_ptr<CallsRepository>& calls();
    const std::shared_ptr<MeshWebrtcCallService>& callEngine();
    const std::shared_ptr<GroupsRepository>& groups();
    const std::shared_ptr<CreateGroupDraftNotifier>& groupDraft();

    /// Ends the user's objects: the guard first (the requests in flight are abandoned, and no
    /// late reply writes), the objects handed at `open` are taken back, then newest first: a running call is hung up, the contacts, the
    /// sidebar and the messages engine stop and write nothing more. The objects stay
    /// readable (a holder sees them stopped; one first asked for after the end is built
    /// stopped); the outbox, being rows of the cache, outlives them. Runs once; later
    /// calls do nothing.
    void close();

private:
    void stopCallEngine();
    void stopContacts();
    void stopSidebar();
    void stopMessages();

    Inputs m_inputs;
    QString m_username;
    bool m_closed = false;
    std::shared_ptr<SessionGuard> m_guard;
    std::shared_ptr<ApiClient> m_http;
    /// What `open` handed over; none before.
    std::shared_ptr<const SessionObjects> m_handedOver;
    // In construction order; `close` walks it backwards.
    std::shared_ptr<MessagesRepository> m_messages;
    std::shared_ptr<ConversationsRepository> m_sidebar;
    std::shared_ptr<UnreadMentionConversationIds> m_unreadMentions;
    std::shared_ptr<ContactsRepository> m_contacts;
    std::shared_ptr<CallsRepository> m_calls;
    std::shared_ptr<MeshWebrtcCallService> m_callEngine;
    std::shared_ptr<GroupsRepository> m_groups;
    std::shared_ptr<CreateGroupDraftNotifier> m_groupDraft;
};
