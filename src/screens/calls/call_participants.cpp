/*
 * Merges the call's own data with what the engine reports into the names, roster and tiles the
 * screen shows. The follow method copies the engine's lists and refreshes them on its signals,
 * while noteInvited and noteDeclined edit the local list of invited users. Nothing derived is
 * stored: the title, roster, candidates and tiles are worked out from those lists at each call,
 * which is why every change to a list ends in changed.
 */
#include "screens/calls/call_participants.h"

#include "core/text/sanitize.h"
#include "core/user/avatar_address.h"
#include "data/http/server_base_url.h"
#include "features/calls/data/mesh_webrtc_call_service.h"
#include "features/contacts/data/contact_names.h"
#include "screens/calls/call_screen_rules.h"

CallParticipants::CallParticipants(std::shared_ptr<MeshWebrtcCallService> engine, ContactNames* names, Call call,
                                   QString me, QString peer, QObject* parent)
    : QObject(parent)
    , m_engine(std::move(engine))
    , m_names(names)
    , m_call(std::move(call))
    , m_me(std::move(me))
    , m_peer(std::move(peer))
{
}

void CallParticipants::follow()
{
    MeshWebrtcCallService* engine = m_engine.get();
    // Subscribing comes before the first read of each list, so a change signalled after that read
    // still arrives. The first read emits nothing.
    connect(engine, &MeshWebrtcCallService::remoteStreamsChanged, this, [this] {
        m_remoteOrder = m_engine->remoteStreamOrder();
        emit changed();
    });
    connect(engine, &MeshWebrtcCallService::activePeersChanged, this, &CallParticipants::onActivePeersChanged);
    m_activePeers = engine->activePeers();
    connect(engine, &MeshWebrtcCallService::departedPeersChanged, this, [this] {
        m_departed = m_engine->departedPeers();
        emit changed();
    });
    m_departed = engine->departedPeers();
    m_remoteOrder = engine->remoteStreamOrder();
}

void CallParticipants::onActivePeersChanged()
{
    m_activePeers = m_engine->activePeers();
    // Lower-cased once, so that an invited "Ana" matches an active "ana" below.
    QSet<QString> active;
    for (const QString& p : std::as_const(m_activePeers))
        active.insert(p.toLower());
    // An invited user who became active stays in the roster through the active list, so the
    // invited entry is no longer needed. Keeping it could show the same person twice under two
    // spellings.
    m_invited.removeIf([&active](const QString& name) { return active.contains(name.toLower()); });
    emit changed();
}

void CallParticipants::noteInvited(const QString& username)
{
    if (!m_invited.contains(username))
        m_invited << username;
    emit changed();
}

void CallParticipants::noteDeclined(const QString& username)
{
    // The decline may spell the name differently from the invitation, so case is ignored.
    m_invited.removeIf([&username](const QString& name) { return name.compare(username, Qt::CaseInsensitive) == 0; });
    emit changed();
}

QString CallParticipants::displayPeer() const
{
    // With exactly one remote stream its owner is the other side, even if the call was opened with
    // someone else: opened with "ana" while only "bia" sends media, the title shows "bia". With
    // none or several, the main peer stands.
    return m_remoteOrder.size() == 1 ? m_remoteOrder.first() : m_peer;
}

QString CallParticipants::shownName(const QString& username) const
{
    return sanitizeForText(m_names ? m_names->nameOrUsername(username) : username);
}

QString CallParticipants::title() const
{
    // Names are tried from the most personal to the plainest: the contact's name, the caller's
    // name carried by the call, the user name, then a fixed text when there is no peer.
    const QString peer = displayPeer();
    if (!peer.isEmpty() && m_names)
        if (const auto name = m_names->nameOf(peer))
            return sanitizeForText(*name);
    // The call carries a display name for its initiator only, so it is used just when the shown
    // peer is that user.
    if (!peer.isEmpty() && m_call.initiatedBy && peer == *m_call.initiatedBy) {
        const QString name = m_call.initiatedByName.value_or(QString()).trimmed();
        if (!name.isEmpty())
            return sanitizeForText(name);
    }
    return sanitizeForText(peer.isEmpty() ? QStringLiteral("Em chamada") : peer);
}

QString CallParticipants::peerAvatarUrl() const
{
    const QString peer = displayPeer();
    if (peer.isEmpty())
        return {};
    return avatarAddress(serverBaseUrl().toString(), peer).value_or(QString());
}

QStringList CallParticipants::rosterNames() const
{
    return CallScreenRules::roster(m_call, m_me, m_activePeers, m_invited, m_departed);
}

QVariantList CallParticipants::roster() const
{
    QVariantList list;
    for (const QString& name : rosterNames())
        list << QVariantMap{{QStringLiteral("username"), name}, {QStringLiteral("name"), shownName(name)}};
    return list;
}

bool CallParticipants::showsRoster() const
{
    // Streams and names are counted separately: two others in the roster show it even before
    // either sends media.
    return isGroup() || rosterNames().size() > 1;
}

bool CallParticipants::canAddParticipant() const
{
    return CallScreenRules::canAddParticipant(rosterNames().size());
}

QVariantList CallParticipants::inviteCandidates(const QList<Contact>& contacts) const
{
    QStringList names;
    for (const Contact& contact : contacts)
        names << contact.contactName;
    // The rule works on user names alone, so the second pass goes back to the contacts to fetch
    // the name to display for each accepted one.
    const QStringList candidates = CallScreenRules::inviteCandidates(names, m_me, rosterNames(), m_remoteOrder);
    QVariantList list;
    for (const Contact& contact : contacts)
        if (candidates.contains(contact.contactName))
            list << QVariantMap{{QStringLiteral("username"), contact.contactName},
                                {QStringLiteral("name"), sanitizeForText(contact.effectiveName())}};
    return list;
}

QVariantList CallParticipants::groupTiles(bool ownCameraSends) const
{
    QVariantList tiles;
    const QHash<QString, std::shared_ptr<RtcMediaStream>> streams = m_engine->remoteStreams();
    // Tiles follow the ordered list because a QHash has no stable order. A name without a stream
    // in the hash still gets a tile, with hasVideo false.
    for (const QString& name : m_remoteOrder)
        tiles << QVariantMap{{QStringLiteral("key"), QStringLiteral("peer:") + name},
                             {QStringLiteral("username"), name},
                             {QStringLiteral("name"), shownName(name)},
                             {QStringLiteral("hasVideo"), streams.value(name) != nullptr},
                             {QStringLiteral("mirrored"), false}};
    if (ownCameraSends)
        tiles << QVariantMap{{QStringLiteral("key"), QStringLiteral("local")},
                             {QStringLiteral("username"), m_me},
                             {QStringLiteral("name"), QStringLiteral("Você")},
                             {QStringLiteral("hasVideo"), true},
                             {QStringLiteral("mirrored"), true}};
    return tiles;
}
