/*
 * Builds one user's objects on first request and takes them down once. Each accessor creates its
 * object over the shared inputs, keeps it and returns the same one to later callers. Calling the
 * accessors in turn is how open builds the set, after which it hands a snapshot of some of them to
 * the event router and the full sync. The way down starts with the guard, then the snapshot, then
 * the objects that run on. m_closed links the two halves: an engine, sidebar or contacts
 * repository first requested after the close is stopped as soon as it is built.
 */
#include "services/session/session_scope.h"

#include "core/async/detached.h"
#include "core/logger/app_logger.h"
#include "core/time/clock.h"
#include "data/http/api_client.h"
#include "features/calls/data/calls_api.h"
#include "features/calls/data/calls_repository.h"
#include "features/chat/data/interrupted_sends_claim.h"
#include "features/chat/data/messages_api.h"
#include "features/contacts/data/contacts_api.h"
#include "features/contacts/data/contacts_repository.h"
#include "features/conversations/data/conversations_api.h"
#include "features/conversations/data/conversations_repository.h"
#include "features/conversations/data/unread_mention_conversation_ids.h"
#include "features/groups/data/create_group_draft_notifier.h"
#include "features/groups/data/groups_api.h"
#include "features/groups/data/groups_repository.h"
#include "services/session/open_session.h"

// Members initialise in declaration order and this list relies on it: the name comes from m_inputs
// because the parameter has been moved from, and m_http needs both the name and the guard. With no
// user, or no HTTP client given, m_http is the input pointer itself.
SessionScope::SessionScope(Inputs inputs)
    : m_inputs(std::move(inputs))
    , m_username(m_inputs.username)
    , m_guard(std::make_shared<SessionGuard>(m_inputs.generation))
    , m_http(isSignedIn() && m_inputs.http ? ApiClient::forSession(m_inputs.http, m_guard->requests()) : m_inputs.http)
{
}

SessionScope::~SessionScope()
{
    // A scope dropped without an explicit close still ends its session here; after an earlier
    // close this does nothing.
    close();
}

void SessionScope::open()
{
    // The engine first: it subscribes to the live events before anything that reads what
    // it stores.
    messages();
    sidebar();
    unreadMentions();
    contacts();
    calls();
    callEngine();
    groups();
    groupDraft();
    // A repeated open, as when start-up and the sign-in sync both call it, finds the objects built
    // and the snapshot already handed over, and stops here.
    if (m_closed || m_handedOver || !m_inputs.handOver)
        return;
    m_handedOver = std::make_shared<const SessionObjects>(SessionObjects{m_username, m_messages, m_sidebar, m_callEngine});
    m_inputs.handOver->hold(m_handedOver);
}

const std::shared_ptr<MessagesRepository>& SessionScope::messages()
{
    if (!m_messages) {
        MessagesRepository::Options options = m_inputs.engine;
        options.session = m_guard;
        // The closed check comes before the claim, so an engine that is built only to be stopped
        // does not take the run's one recovery.
        options.recoverInterruptedSends = m_inputs.recovery && !m_closed && m_inputs.recovery->claim(m_username);
        m_messages = MessagesRepository::create(std::make_shared<MessagesApi>(m_http), m_username, m_inputs.database,
                                                m_inputs.events, std::move(options));
        if (m_closed)
            stopMessages();
    }
    return m_messages;
}

const std::shared_ptr<ConversationsRepository>& SessionScope::sidebar()
{
    if (!m_sidebar) {
        m_sidebar = std::make_shared<ConversationsRepository>(std::make_shared<ConversationsApi>(m_http), m_username,
                                                              m_inputs.database);
        // The exchange leaves null in m_inputs, so the scope keeps no hold on the page once the
        // sidebar has it.
        m_sidebar->setFirstPageReadAhead(std::exchange(m_inputs.sidebarFirstPage, nullptr));
        if (m_closed)
            stopSidebar();
    }
    return m_sidebar;
}

const std::shared_ptr<UnreadMentionConversationIds>& SessionScope::unreadMentions()
{
    if (!m_unreadMentions)
        m_unreadMentions = std::make_shared<UnreadMentionConversationIds>(m_inputs.database, m_username);
    return m_unreadMentions;
}

const std::shared_ptr<ContactsRepository>& SessionScope::contacts()
{
    if (!m_contacts) {
        m_contacts = std::make_shared<ContactsRepository>(std::make_shared<ContactsApi>(m_http), m_inputs.database);
        if (m_closed)
            stopContacts();
    }
    return m_contacts;
}

const std::shared_ptr<CallsRepository>& SessionScope::calls()
{
    if (!m_calls)
        m_calls = std::make_shared<CallsRepository>(std::make_shared<CallsApi>(m_http));
    return m_calls;
}

const std::shared_ptr<MeshWebrtcCallService>& SessionScope::callEngine()
{
    if (!m_callEngine)
        m_callEngine = std::make_shared<MeshWebrtcCallService>(m_inputs.calls);
    return m_callEngine;
}

const std::shared_ptr<GroupsRepository>& SessionScope::groups()
{
    // The system clock stands in when the inputs bring none. The engine options can still be read
    // here because messages() moves from a copy of them.
    if (!m_groups)
        m_groups = std::make_shared<GroupsRepository>(
            std::make_shared<GroupsApi>(m_http), m_inputs.database,
            m_inputs.engine.clock ? m_inputs.engine.clock : std::make_shared<SystemClock>(), m_guard);
    return m_groups;
}

const std::shared_ptr<CreateGroupDraftNotifier>& SessionScope::groupDraft()
{
    if (!m_groupDraft)
        m_groupDraft = std::make_shared<CreateGroupDraftNotifier>();
    return m_groupDraft;
}

void SessionScope::close()
{
    if (m_closed)
        return;
    // Set before anything is stopped, so a nested call to close returns at once and the accessors
    // already see a closed scope.
    m_closed = true;
    if (isSignedIn())
        appLog().i(QStringLiteral("[session] closing the session of ") + m_username);
    m_guard->end();
    // A snapshot exists only if open had a handOver to give it to, so that pointer needs no check
    // of its own.
    if (m_handedOver)
        m_inputs.handOver->release(m_handedOver.get());
    // The reverse of the construction order (the draft, the groups, the calls repository and
    // the mention set hold nothing that runs on; the groups write nothing once the guard ended).
    stopCallEngine();
    stopContacts();
    stopSidebar();
    stopMessages();
}

// Hanging up is asynchronous and close does not wait for it, so the other objects are stopped
// while the hang-up may still be under way.
void SessionScope::stopCallEngine()
{
    // A call of this user ends with the session; the task keeps the engine until it is done.
    if (m_callEngine)
        detached([engine = m_callEngine] { return engine->hangup(); }, QStringLiteral("[session] hanging up the call"));
}

void SessionScope::stopContacts()
{
    if (!m_contacts)
        return;
    m_contacts->clearSessionData();
    m_contacts->dispose();
}

void SessionScope::stopSidebar()
{
    if (m_sidebar)
        m_sidebar->dispose();
}

void SessionScope::stopMessages()
{
    if (m_messages)
        m_messages->dispose();
}
