#pragma once

#include "features/calls/domain/call.h"
#include "features/contacts/domain/contact.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class ContactNames;
class MeshWebrtcCallService;

/// Who is in the call of the call screen, as the screen shows them: the call's participants
/// with the engine's active peers, the users invited from the screen (until they are active
/// or decline) and without those who left; the other side's name and picture for the title
/// (the one remote participant sending media, else the main peer); the group grid's tiles;
/// and the contacts the invite sheet may offer. Names are the ones the user knows people by.
class CallParticipants : public QObject {
    Q_OBJECT
public:
    CallParticipants(std::shared_ptr<MeshWebrtcCallService> engine, ContactNames* names, Call call, QString me,
                     QString peer, QObject* parent = nullptr);

    /// Takes the engine's participants and follows them.
    void follow();

    /// More than one other participant sends media.
    bool isGroup() const { return m_remoteOrder.size() > 1; }
    QString title() const;
    QString peerAvatarUrl() const;
    /// The other participants shown (user names).
    QStringList rosterNames() const;
    /// [{username, name}] of `rosterNames`.
    QVariantList roster() const;
    bool showsRoster() const;
    bool canAddParticipant() const;
    /// [{username, name}] of the contacts that may be invited.
    QVariantList inviteCandidates(const QList<Contact>& contacts) const;
    /// [{key, username, name, hasVideo, mirrored}]: a "peer:<name>" tile per participant
    /// sending media, then "local" ("Você") when `ownCameraSends`.
    QVariantList groupTiles(bool ownCameraSends) const;

    /// The server invited the user: shown until the user is active or declines.
    void noteInvited(const QString& username);
    /// The user declined the call.
    void noteDeclined(const QString& username);

signals:
    void changed();

private:
    QString displayPeer() const;
    QString shownName(const QString& username) const;
    void onActivePeersChanged();

    std::shared_ptr<MeshWebrtcCallService> m_engine;
    ContactNames* m_names = nullptr;
    Call m_call;
    QString m_me;
    QString m_peer;
    QStringList m_remoteOrder;
    QStringList m_activePeers;
    QStringList m_invited;
    QSet<QString> m_departed;
};
