/*
 * Finds the other person of a direct conversation, trying memory, then the database, then the
 * contact names. resolve stores what it finds through remember, so a later call answers from
 * memory. After forget nothing is stored any more, though a lookup already running still returns
 * its answer.
 */
#include "features/chat/data/dm_peer_directory.h"

#include "core/conversation/dm_conversation_id.h"
#include "data/local/app_database.h"

DmPeerDirectory::DmPeerDirectory(std::shared_ptr<AppDatabase> db, SignedInUser user)
    : m_db(std::move(db))
    , m_user(std::move(user))
{
}

void DmPeerDirectory::remember(qint64 conversationId, const QString& peer)
{
    if (!m_forgotten)
        m_peers.insert(conversationId, peer);
}

void DmPeerDirectory::forget()
{
    m_forgotten = true;
    m_peers.clear();
}

QCoro::Task<std::optional<QString>> DmPeerDirectory::resolve(qint64 conversationId)
{
    if (conversationId < 1)
        co_return std::nullopt;
    if (const QString peer = known(conversationId); !peer.isEmpty())
        co_return peer;
    const std::shared_ptr<AppDatabase> db = m_db;
    const QString me = m_user.name();
    auto readingSidebar = db->conversationById(conversationId);
    const std::optional<ConversationCacheRow> sidebar = co_await readingSidebar;
    // A sidebar row of another type settles it; without a row the search goes on.
    if (sidebar && sidebar->type != QLatin1String("dm"))
        co_return std::nullopt;
    auto askingCache = db->dmPeerForConversation(conversationId, me, sidebar.has_value());
    std::optional<QString> peer = co_await askingCache;
    if (!peer || peer->isEmpty()) {
        peer.reset();
        auto readingContacts = db->contactNames();
        const QStringList names = co_await readingContacts;
        // Each contact's name is turned into its conversation id until one matches the id asked
        // for.
        for (const QString& name : names) {
            if (dmConversationId(name) == conversationId) {
                peer = name;
                break;
            }
        }
    }
    if (!peer)
        co_return std::nullopt;
    remember(conversationId, *peer);
    co_return peer;
}
