/*
 * Merges names from several sources into lookup tables and rebuilds them whole when a source
 * changes. attach supplies the container and the contact names, then follow picks the conversation
 * and holds a lease on its group; changes in either the contact names or the leased group run
 * rebuild. Senders are looked up in a lower-cased table, while the mention tables keep the user
 * name as the group writes it.
 */
#include "screens/chat/screen/chat_people_names.h"

#include "core/text/sanitize.h"
#include "features/contacts/data/contact_names.h"
#include "services/session/session_providers.h"

ChatPeopleNames::ChatPeopleNames(QObject* parent)
    : QObject(parent)
{
}

void ChatPeopleNames::attach(ProviderContainer& container, const QString& me)
{
    m_container = &container;
    m_me = me;
    m_contactNames = contactNamesFor(container, this);
    // The tables are rebuilt before contactsChanged goes out, so its listeners read the new names.
    connect(m_contactNames, &ContactNames::changed, this, [this] {
        rebuild();
        emit contactsChanged();
    });
}

void ChatPeopleNames::follow(qint64 conversationId, const std::optional<ChatConversationInfo>& conversation)
{
    m_conversation = conversation;
    const qint64 group = conversation && conversation->kind == ChatConversationKind::group ? conversationId : 0;
    // The lease changes only with the group id, where 0 stands for no group. The id is recorded
    // even without a container, so attach must come before follow for the group to be leased.
    if (group != m_groupLeaseId) {
        disconnect(m_groupConnection);
        m_groupLease = {};
        m_groupLeaseId = group;
        if (group != 0 && m_container) {
            m_groupLease = m_container->lease(groupProvider(group));
            if (const std::shared_ptr<AsyncValue<Group>> value = m_groupLease.get())
                m_groupConnection = connect(value.get(), &AsyncValueBase::changed, this, &ChatPeopleNames::rebuild);
        }
    }
    rebuild();
}

void ChatPeopleNames::rebuild()
{
    const QHash<QString, QString> namesBefore = std::exchange(
        m_names, m_contactNames ? m_contactNames->knownNames() : QHash<QString, QString>());
    m_mentionCandidates.clear();
    m_memberNames.clear();
    if (m_conversation && m_conversation->kind == ChatConversationKind::direct && m_conversation->peer) {
        const QString peer = m_conversation->peer->trimmed().toLower();
        const QString title = m_conversation->title.trimmed();
        // Sources are filled in order of precedence and a later one only fills a gap: a peer
        // already known as "Ana" keeps that name though the title says "Ana Lima".
        if (!peer.isEmpty() && !title.isEmpty() && !m_names.contains(peer))
            m_names.insert(peer, title);
    }
    const std::shared_ptr<AsyncValue<Group>> group = m_groupLease.get();
    if (group && group->value()) {
        for (const Member& member : group->value()->members) {
            const QString user = member.userName.trimmed();
            if (member.isPending || user.isEmpty())
                continue;
            const QString serverName = member.displayName.trimmed();
            const std::optional<QString> nickname = m_contactNames ? m_contactNames->nickname(user) : std::nullopt;
            const QString display = nickname ? *nickname : (serverName.isEmpty() ? user : serverName);
            if (!m_names.contains(user.toLower()) && !serverName.isEmpty())
                m_names.insert(user.toLower(), serverName);
            if (display != user)
                m_memberNames.insert(user, display);
            if (m_me.isEmpty() || user != m_me)
                m_mentionCandidates.append(
                    QVariantMap{{QStringLiteral("username"), user}, {QStringLiteral("displayName"), display}});
        }
    }
    if (m_names != namesBefore) { // rows ask again only when a name changed
        m_senderNames.clear();
        for (auto it = m_names.cbegin(); it != m_names.cend(); ++it)
            m_senderNames.insert(it.key(), it.value());
        ++m_namesRevision;
        emit senderNamesChanged();
    }
    // Sent even when no sender name changed, since the candidates and member names were rebuilt
    // regardless.
    emit namesChanged();
}

// The unnamed argument does not affect the result; it lets a QML binding depend on namesRevision.
// A sender without an entry is shown by the name passed in, sanitized.
QString ChatPeopleNames::senderName(const QString& sender, int) const
{
    return sanitizeForText(m_names.value(sender.toLower(), sender));
}
